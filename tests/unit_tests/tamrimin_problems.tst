// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// tamrimin on published problems with bounds, linear inequalities,
// linear and nonlinear equalities and nonlinear inequalities: each
// reaches its optimum with exitflag 1; the outputs, their shapes, the
// placeholders [], extra parameters, and one call of each function per
// point.

global fun_calls con_calls
// Hock-Schittkowski 21: bounds and a linear inequality; optimum -99.96 at (2, 0).
function f = hs21(x)
    global fun_calls
    fun_calls = fun_calls + 1;
    f = 0.01 * x(1)^2 + x(2)^2 - 100;
endfunction
// Hock-Schittkowski 28: a linear equality; optimum 0 at (0.5, -0.5, 0.5).
function f = hs28(x)
    f = (x(1) + x(2))^2 + (x(2) + x(3))^2;
endfunction
// Hock-Schittkowski 35: lower bounds and a linear inequality; optimum 1/9.
function f = hs35(x)
    f = 9 - 8*x(1) - 6*x(2) - 4*x(3) + 2*x(1)^2 + 2*x(2)^2 + x(3)^2 + 2*x(1)*x(2) + 2*x(1)*x(3);
endfunction
// Hock-Schittkowski 71: bounds, a nonlinear inequality and equality; optimum 17.0140173.
function f = hs71(x)
    global fun_calls
    fun_calls = fun_calls + 1;
    f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
endfunction
function [c, ceq] = hs71_con(x)
    global con_calls
    con_calls = con_calls + 1;
    c = 25 - x(1) * x(2) * x(3) * x(4);
    ceq = sum(x.^2) - 40;
endfunction
// Hock-Schittkowski 43 (Rosen-Suzuki): three nonlinear inequalities, as
// [c, ceq] with ceq = [] and as a function with one output.
function f = hs43(x)
    f = x(1)^2 + x(2)^2 + 2*x(3)^2 + x(4)^2 - 5*x(1) - 5*x(2) - 21*x(3) + 7*x(4);
endfunction
function c = hs43_con(x)
    c = -[8 - x(1)^2 - x(2)^2 - x(3)^2 - x(4)^2 - x(1) + x(2) - x(3) + x(4);
          10 - x(1)^2 - 2*x(2)^2 - x(3)^2 - 2*x(4)^2 + x(1) + x(4);
          5 - 2*x(1)^2 - x(2)^2 - x(3)^2 - 2*x(1) + x(2) + x(4)];
endfunction
function [c, ceq] = hs43_con2(x)
    c = hs43_con(x);
    ceq = [];
endfunction

opts = optimset("TolX", 1e-8);
fun_calls = 0;
[x, fval, exitflag, output] = tamrimin(hs21, [-1 -1], [-10 1], -10, [], [], [2 -50], [50 50], [], opts);
assert_checkequal(exitflag, 1);
// TolX holds in the variables scaled by their bounds: x2's scale is 128.
assert_checkalmostequal(x, [2 0], [], 128 * 1e-8);
assert_checkalmostequal(fval, -99.96, 1e-10);
assert_checkequal(size(x), [1 2]);               // shaped like x0
assert_checkequal(fval, hs21(x));                // the objective at x, as evaluated
assert_checkequal(output.funcCount, fun_calls - 1);  // one call per point
assert_checkequal(output.constrviolation, 0);
assert_checkequal(output.message, "The trust-region radius reached its final value and the point satisfies every constraint within the tolerance.");
assert_checkequal(output.algorithm, "COBYLA: constrained optimization by linear approximations");

[x, fval, exitflag] = tamrimin(hs28, [-4; 1; 1], [], [], [1 2 3], 1, [], [], [], opts);
assert_checkequal(exitflag, 1);
assert_checkequal(size(x), [3 1]);
assert_checkalmostequal(x, [0.5; -0.5; 0.5], [], 1e-6);
assert_checktrue(abs(fval) < 1e-10);

[x, fval, exitflag, output] = tamrimin(hs35, [0.5 0.5 0.5], [1 1 2], 3, [], [], [0 0 0], [], [], opts);
assert_checkequal(exitflag, 1);
assert_checkalmostequal(x, [4/3 7/9 4/9], [], 1e-6);
assert_checkalmostequal(fval, 1/9, 1e-8);
assert_checktrue(output.constrviolation <= 1e-6);

fun_calls = 0;
con_calls = 0;
[x, fval, exitflag, output] = tamrimin(hs71, [1 5 5 1], [], [], [], [], ones(1, 4), 5 * ones(1, 4), hs71_con, opts);
assert_checkequal(exitflag, 1);
assert_checkalmostequal(x, [1 4.7429994 3.8211503 1.3794082], 1e-6);
assert_checkalmostequal(fval, 17.0140173, 1e-8);
assert_checktrue(output.constrviolation <= 1e-6);
// Each point costs one call of fun and one of nonlcon.
assert_checkequal([fun_calls con_calls], output.funcCount * [1 1]);

// A matrix start: x keeps its shape; nonlcon with one output.
[x, fval, exitflag] = tamrimin(hs43, zeros(2, 2), [], [], [], [], [], [], hs43_con, opts);
assert_checkequal(exitflag, 1);
assert_checkequal(size(x), [2 2]);
assert_checkalmostequal(x, [0 2; 1 -1], [], 1e-5);
assert_checkalmostequal(fval, -44, 1e-8);
// The same run with [c, ceq] and ceq = [].
[x2, fval2] = tamrimin(hs43, zeros(2, 2), [], [], [], [], [], [], hs43_con2, opts);
assert_checkequal([x2 fval2 * [1; 1]], [x fval * [1; 1]]);

// ---- Placeholders, fewer arguments, fewer outputs --------------------
// Trailing absent arguments and [] in their places give the same run.
x1 = tamrimin(hs28, [-4 1 1], [], [], [1 2 3], 1);
x2 = tamrimin(hs28, [-4 1 1], [], [], [1 2 3], 1, [], [], [], []);
x3 = tamrimin(hs28, [-4 1 1], [], [], [1 2 3], 1, [], [], [], struct());
assert_checkequal(x1, x2);
assert_checkequal(x1, x3);
// Without an assignment the point goes to ans.
clear ans;
tamrimin(hs28, [-4 1 1], [], [], [1 2 3], 1);
assert_checkequal(ans, x1);
// Infinite bounds mean none.
x4 = tamrimin(hs28, [-4 1 1], [], [], [1 2 3], 1, -%inf * ones(3, 1), %inf * ones(3, 1));
assert_checkequal(x4, x1);
// The caller's variables are untouched.
x0 = [-4 1 1];
x5 = tamrimin(hs28, x0, [], [], [1 2 3], 1);
assert_checkequal(x0, [-4 1 1]);

// ---- Extra parameters: list(fun, p1, p2, ...) ------------------------
function f = shifted(x, a, b)
    f = (x(1) - a)^2 + (x(2) - b)^2;
endfunction
function [c, ceq] = in_disc(x, r)
    c = x(1)^2 + x(2)^2 - r^2;
    ceq = [];
endfunction
[x, fval, exitflag] = tamrimin(list(shifted, 3, 4), [0 0], [], [], [], [], [], [], list(in_disc, 2.5), opts);
assert_checkequal(exitflag, 1);
assert_checkalmostequal(x, [1.5 2], [], 1e-6);   // (3, 4) scaled to radius 2.5
assert_checkalmostequal(fval, 6.25, 1e-7);

// ---- One simulation per point ----------------------------------------
// nonlcon is called right after fun at the same point, so fun may keep
// what its simulation computed and nonlcon read it back.
global sim_calls sim_x sim_out
function out = simulate(x)
    global sim_calls
    sim_calls = sim_calls + 1;
    out = [x(1) * x(2), 1 - x(1)^2 - x(2)^2];   // objective, and a margin >= 0
endfunction
function f = sim_objective(x)
    global sim_x sim_out
    sim_x = x;
    sim_out = simulate(x);
    f = sim_out(1);
endfunction
function [c, ceq] = sim_constraints(x)
    global sim_x sim_out
    if ~isequal(x, sim_x) then
        error("nonlcon called at another point than fun");
    end
    c = -sim_out(2);
    ceq = [];
endfunction
sim_calls = 0;
[x, fval, exitflag, output] = tamrimin(sim_objective, [1 1], [], [], [], [], [], [], sim_constraints);
assert_checkequal(exitflag, 1);
assert_checkalmostequal(fval, -0.5, 1e-6);
assert_checkequal(sim_calls, output.funcCount);

// ---- Nested runs -----------------------------------------------------
// fun may itself call tamrimin (and cobyla).
function f = inner_min(x)
    y = tamrimin(list(shifted, x(1), 0), [0 0], [], [], [], [], [], [], [], optimset("Display", "off"));
    f = (y(1) - 1)^2 + x(2)^2;
endfunction
[x, fval, exitflag] = tamrimin(inner_min, [3 1], [], [], [], [], [], [], [], optimset("TolX", 1e-4, "Display", "off"));
assert_checkequal(exitflag, 1);
assert_checkalmostequal(x, [1 0], [], 1e-3);

// ---- Integer and boolean values ----------------------------------------
// fun and nonlcon may return integers and booleans, read exactly as the
// doubles they hold: each run is the run of the same values as doubles.
global as_type c_type
function f = typed_f(x)
    global as_type
    f = as_type(round(100 * ((x(1) - 1)^2 + (x(2) - 2)^2)));
endfunction
function [c, ceq] = typed_c(x)
    global c_type
    c = x(1) + x(2) > 2.5;
    if c_type == "double" then
        c = bool2s(c);
        ceq = [];
    else
        ceq = int8([]);
    end
endfunction
o = optimset("Display", "off", "MaxFunEvals", 60);
as_type = double;
c_type = "double";
[x_ref, f_ref, flag_ref, out_ref] = tamrimin(typed_f, [0 0], [], [], [], [], [], [], typed_c, o);
c_type = "boolean";
for conv = list(double, int16, uint16, int32, uint32, int64, uint64)
    as_type = conv;
    [x, fval, exitflag, output] = tamrimin(typed_f, [0 0], [], [], [], [], [], [], typed_c, o);
    assert_checkequal(typeof(fval), "constant");
    assert_checkequal(list(x, fval, exitflag, output.funcCount, output.constrviolation), ..
                      list(x_ref, f_ref, flag_ref, out_ref.funcCount, out_ref.constrviolation));
end
