// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Inside the bounds and around failed evaluations, at the default
// options: fun and nonlcon are never called outside [lb, ub]; a point
// where they give NaN or a complex value never enters the method's
// models, so a region where they fail holds the run only at its edge;
// FunValCheck "on" still makes such a value an error.

quiet = optimset("Display", "off");

// ---- Bounds that hold: the spring from the middle of its bounds and
// from ones, the pressure vessel; every evaluation counted in fun. -------
global outside
function f = spring_f(x)
    global outside
    outside = outside + or(x(:) < [0.05; 0.25; 2] | x(:) > [2; 1.3; 15]);
    f = (x(3) + 2) * x(2) * x(1)^2;
endfunction
function [c, ceq] = spring_c(x)
    d = x(1); D = x(2); N = x(3);
    c = [1 - D^3 * N / (71785 * d^4); ..
         (4 * D^2 - d * D) / (12566 * (D * d^3 - d^4)) + 1 / (5108 * d^2) - 1; ..
         1 - 140.45 * d / (D^2 * N); ..
         (D + d) / 1.5 - 1];
    ceq = [];
endfunction
function f = vessel_f(x)
    global outside
    outside = outside + or(x(:) < [0; 0; 10; 10] | x(:) > [99; 99; 200; 200]);
    f = 0.6224 * x(1) * x(3) * x(4) + 1.7781 * x(2) * x(3)^2 + ..
        3.1661 * x(1)^2 * x(4) + 19.84 * x(1)^2 * x(3);
endfunction
function [c, ceq] = vessel_c(x)
    c = -%pi * x(3)^2 * x(4) - 4 / 3 * %pi * x(3)^3 + 1296000;
    ceq = [];
endfunction
// name, fun, nonlcon, lb, ub, A, b, best known f
designs = list( ..
    list("spring", spring_f, spring_c, [0.05; 0.25; 2], [2; 1.3; 15], [], [], 0.012665233), ..
    list("pressure vessel", vessel_f, vessel_c, [0; 0; 10; 10], [99; 99; 200; 200], ..
         [-1 0 0.0193 0; 0 -1 0.00954 0; 0 0 0 1], [0; 0; 240], 5885.3327736));
for k = 1:size(designs)
    d = designs(k);
    lb = d(4); ub = d(5);
    starts = list((lb + ub) / 2, ones(lb));
    for s = 1:size(starts)
        outside = 0;
        [x, fval, exitflag, output] = tamrimin(d(2), starts(s), d(6), d(7), [], [], lb, ub, d(3), quiet);
        assert_checkequal(outside, 0);
        assert_checktrue(or(exitflag == [1 2]));
        assert_checktrue(abs(fval - d(8)) / max(1, abs(d(8))) <= 1e-6);
        assert_checktrue(output.constrviolation <= 1e-6);
        assert_checktrue(and(x >= lb & x <= ub));
    end
end
// "none" keeps the bounds as constraints, which the points on the way may
// cross: the spring from the middle of its bounds does.
none = quiet;
none.AlwaysHonorConstraints = "none";
outside = 0;
tamrimin(spring_f, [1.025; 0.775; 8.5], [], [], [], [], [0.05; 0.25; 2], [2; 1.3; 15], spring_c, none);
assert_checktrue(outside > 0);

// ---- A failure region whose edge holds the optimum ----------------------
// f = (x1 - 2)^2 + x2^2 where x1 <= 1.5, NaN beyond (in the objective, or
// in a constraint that holds everywhere else): the best point is (1.5, 0),
// f = 0.25.
function f = edge_f(x)
    if x(1) > 1.5 then
        f = %nan;
    else
        f = (x(1) - 2)^2 + x(2)^2;
    end
endfunction
function f = bowl_f(x)
    f = (x(1) - 2)^2 + x(2)^2;
endfunction
function [c, ceq] = edge_c(x)
    if x(1) > 1.5 then
        c = %nan;
    else
        c = x(2) - 10;
    end
    ceq = [];
endfunction
variants = list(list(edge_f, []), list(bowl_f, edge_c));
for k = 1:size(variants)
    [x, fval, exitflag, output] = tamrimin(variants(k)(1), [0; 1], [], [], [], [], [], [], ..
                                           variants(k)(2), quiet);
    assert_checkequal(exitflag, 1);
    assert_checkalmostequal(fval, 0.25, [], 1e-4);
    assert_checktrue(x(1) <= 1.5);
    assert_checktrue(output.nonfiniteCount > 0);
    assert_checktrue(strindex(output.message, "kept out of the method''s models") <> []);
end

// ---- Complex values are failed evaluations ------------------------------
// sqrt(1 - x1) is complex beyond x1 = 1: the best real point is (1, 0),
// f = 1 (the real part alone would lead to (2, 0), f = 0).
function f = root_f(x)
    f = (x(1) - 2)^2 + x(2)^2 + sqrt(1 - x(1));
endfunction
[x, fval, exitflag, output] = tamrimin(root_f, [0; 0], [], [], [], [], [], [], [], quiet);
assert_checkequal(exitflag, 1);
assert_checkalmostequal(x, [1; 0], [], 1e-5);
assert_checktrue(isreal(fval) & fval >= 1);
assert_checktrue(output.nonfiniteCount > 0);
// A complex ceq is never satisfied: no point has values.
function [c, ceq] = complex_ceq(x)
    c = [];
    ceq = x(1) - 0.5 + 3 * %i;
endfunction
[x, fval, exitflag, output] = tamrimin(bowl_f, [0; 0], [], [], [], [], [], [], complex_ceq, quiet);
assert_checkequal(exitflag, -5);
assert_checkequal(output.nonfiniteCount, output.funcCount);
assert_checktrue(isnan(output.constrviolation));
// FunValCheck "on": the first complex value is an error.
checking = quiet;
checking.FunValCheck = "on";
assert_checkfalse(execstr("tamrimin(root_f, [0; 0], [], [], [], [], [], [], [], checking)", "errcatch") == 0);
assert_checktrue(strindex(lasterror(), "fun returned a complex value at evaluation") <> []);
