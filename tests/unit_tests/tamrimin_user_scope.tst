// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The user's functions see the session's variables, never those of the
// command that calls them: Scilab lets a function read its callers'
// variables, and tamrimin's macro has locals named fun, x0, n, options...

funcprot(0);

// ---- A constraint calling the session's own fun ------------------------
// min (x1-3)^2 + (x2-3)^2 s.t. fun(x) = x1 + x2 <= 1: (0.5, 0.5). Given
// tamrimin's fun instead, the constraint was the objective minus 1 and the
// run ended at (3, 3), breaking x1 + x2 <= 1 by 5.
function y = fun(x)
    y = x(1) + x(2);
endfunction
function f = obj(x)
    f = (x(1) - 3)^2 + (x(2) - 3)^2;
endfunction
function [c, ceq] = cons(x)
    c = fun(x) - 1;
    ceq = [];
endfunction
[x, fval, exitflag, output] = tamrimin(obj, [0 0], [], [], [], [], [], [], cons);
assert_checkalmostequal(x, [0.5 0.5], 1e-5);
assert_checkequal(exitflag, 1);
assert_checktrue(output.constrviolation <= 1e-6);

// ---- The session's variables named like the command's ------------------
// Each function reads a session variable that tamrimin also has as a
// local; it must get the session's value.
n = 3;
x0 = [4 4];
A = 5;
options = 6;
function f = far_from_n(x)
    f = sum((x - n).^2);
endfunction
function f = far_from_x0(x)
    f = sum((x - x0).^2);
endfunction
function [c, ceq] = below_A(x)
    c = x(1) - A;
    ceq = [];
endfunction
global seen_options
function stop = record_options(x, optimValues, state)
    global seen_options
    seen_options = options;
    stop = %f;
endfunction
x = tamrimin(far_from_n, [0 0]);
assert_checkalmostequal(x, [3 3], 1e-5);
x = tamrimin(far_from_x0, [0 0]);
assert_checkalmostequal(x, [4 4], 1e-5);
x = tamrimin(far_from_n, [0 0], [], [], [], [], [], [], below_A);
assert_checkalmostequal(x, [3 3], 1e-5);
o = struct("OutputFcn", record_options);
seen_options = [];
x = tamrimin(far_from_n, [0 0], [], [], [], [], [], [], [], o);
assert_checkequal(seen_options, 6);
assert_checkalmostequal(x, [3 3], 1e-5);
// The command's own variables are back once the run ends: the summary
// that Display asks for is printed from them.
o = struct("Display", "final");
x = tamrimin(far_from_n, [0 0], [], [], [], [], [], [], [], o);
assert_checkalmostequal(x, [3 3], 1e-5);

// ---- A function calling the session's fun ------------------------------
// fun2 given as fun used to call itself without end, until Scilab crashed.
function y = fun(x)
    y = sum((x - 2).^2);
endfunction
function y = fun2(x)
    y = fun(x) + 1;
endfunction
[x, fval] = tamrimin(fun2, [1 2]);
assert_checkalmostequal(x, [2 2], 1e-5);
assert_checkalmostequal(fval, 1, 1e-9);

// ---- Called from a function, tamrimin is as transparent ----------------
// The user's function sees the variables of the function that called
// tamrimin, as it would if that function had called it itself.
function x = solve_near(centre)
    function f = near(x)
        f = sum((x - centre).^2);
    endfunction
    x = tamrimin(near, [0 0]);
endfunction
assert_checkalmostequal(solve_near([7 -1]), [7 -1], 1e-5);

// A tamrimin inside the user's function: each run sees its own caller.
function f = inner_min(x)
    y = tamrimin(far_from_n, [0 0]);
    f = sum((x - y).^2);
endfunction
x = tamrimin(inner_min, [0 0], [], [], [], [], [], [], [], struct("MaxFunEvals", 40, "Display", "off"));
assert_checkalmostequal(n, 3);
assert_checktrue(norm(x - [3 3]) < 0.5);

// ---- The classic cobyla -----------------------------------------------
// A builtin called directly: its function sees the session's variables
// (here fun, and m named like its own argument).
m = 1;
function [f, c, stop] = classic_obj(x)
    f = obj(x);
    c = m - fun(x);
    stop = 0;
endfunction
function y = fun(x)
    y = x(1) + x(2);
endfunction
x = cobyla([0 0], classic_obj, 1, 0.5, 1e-7, 0, 2000);
assert_checkalmostequal(x, [0.5; 0.5], 1e-5);
