// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// How tamrimin says a run ended: an infeasible problem gives -2 with
// its violation, the evaluation limit 0 (in every form of MaxFunEvals),
// an output or plot function that asks to stop -1, non-finite values -5
// (or an error with FunValCheck); and the output and plot functions'
// protocol, that of fminsearch.

quiet = optimset("Display", "off");
function f = sq(x)
    f = sum((x - [3 -1]).^2);
endfunction
function f = disc(x)
    f = x(1) * x(2);
endfunction
function [c, ceq] = unit(x)
    c = x(1)^2 + x(2)^2 - 1;
    ceq = [];
endfunction

// ---- Infeasible: x1 >= 1 and x1 <= 0 ------------------------------------
// The least violation is 0.5 at x1 = 0.5 with the bounds as constraints;
// with the bounds honored (the default) no point has x1 < 1, and the
// least is 1.
crossing = quiet;
crossing.AlwaysHonorConstraints = "none";
honoring = quiet;
infeasible = list(list(crossing, [0.5 -1], 0.5), list(honoring, [1 -1], 1));
for k = 1:size(infeasible)
    [x, fval, exitflag, output] = tamrimin(sq, [0 0], [1 0], 0, [], [], [1 -%inf], [], [], infeasible(k)(1));
    assert_checkequal(exitflag, -2);
    assert_checkalmostequal(x, infeasible(k)(2), [], 1e-6);
    assert_checkalmostequal(output.constrviolation, infeasible(k)(3), 1e-6);
    assert_checkequal(fval, sq(x));
    assert_checkequal(output.message, "No feasible point was found: the run ended at a point that violates a constraint by more than the tolerance.");
end
// A nonlinear equality that cannot hold: x1^2 + x2^2 = -1.
function [c, ceq] = impossible(x)
    c = [];
    ceq = x(1)^2 + x(2)^2 + 1;
endfunction
[x, fval, exitflag, output] = tamrimin(sq, [1 1], [], [], [], [], [], [], impossible, quiet);
assert_checkequal(exitflag, -2);
assert_checkalmostequal(output.constrviolation, 1, 1e-6);
// TolCon decides: the same point is feasible within a looser tolerance.
// (optimset does not know the field: it is added to its struct.)
loose = crossing;
loose.TolCon = 0.6;
[x, fval, exitflag] = tamrimin(sq, [0 0], [1 0], 0, [], [], [1 -%inf], [], [], loose);
assert_checkequal(exitflag, 1);

// ---- The evaluation limit ----------------------------------------------
for limit = list(1, 10, "3*numberofvariables", "3*numberOfVariables")
    o = optimset("Display", "off", "MaxFunEvals", limit);
    [x, fval, exitflag, output] = tamrimin(disc, [1 1], [], [], [], [], [], [], unit, o);
    assert_checkequal(exitflag, 0);
    if type(limit) == 10 then
        limit = 6;
    end
    assert_checkequal(output.funcCount, limit);
    assert_checkequal(fval, disc(x));
end
assert_checkequal(tamrimin(disc, [1 1], [], [], [], [], [], [], unit, optimset("MaxFunEvals", 1, "Display", "off")), [1 1]);
// %inf and limits beyond 32 bits mean no limit (never one evaluation).
for limit = [%inf 1e12 2^31]
    [x, fval, exitflag, output] = tamrimin(disc, [1 1], [], [], [], [], [], [], unit, ..
                                           optimset("MaxFunEvals", limit));
    assert_checkequal(exitflag, 1);
    assert_checkalmostequal(fval, -0.5, 1e-6);
end
// The default is 1000 per variable; fminsearch's default string works.
[x, fval, exitflag] = tamrimin(disc, [1 1], [], [], [], [], [], [], unit, optimset("fminsearch"));
assert_checkequal(exitflag, 1);

// ---- Output functions: the protocol, and a stop ------------------------
global seen
function stop = recorder(x, optimValues, state)
    global seen
    seen($ + 1) = struct("x", x, "state", state, "v", optimValues);
    stop = %f;
endfunction
seen = list();
[x, fval, exitflag, output] = tamrimin(disc, [1 1], [], [], [], [], [], [], unit, ..
                                       optimset("OutputFcn", recorder));
assert_checkequal(exitflag, 1);
// "init" after the first evaluation, "iter" after each further one, "done" once.
assert_checkequal(size(seen), output.funcCount + 1);
assert_checkequal(seen(1).state, "init");
assert_checkequal(seen(2).state, "iter");
assert_checkequal(seen($).state, "done");
assert_checkequal(seen(1).x, [1 1]);
assert_checkequal(seen(1).v.funccount, 1);
assert_checkequal(seen(1).v.iteration, 0);
assert_checkequal(seen(1).v.fval, 1);
assert_checkequal(seen(1).v.constrviolation, 1);
assert_checkequal(gsort(fieldnames(seen(1).v), "g", "i"), ..
                  ["constrviolation"; "firstorderopt"; "funccount"; "fval"; "iteration"; "stepsize"; "trustregionradius"]);
assert_checkequal(seen(1).v.firstorderopt, []);
for k = 2:output.funcCount
    assert_checkequal(seen(k).v.funccount, k);
    // One iteration per step of the method after the first simplex of
    // three points: never more than the evaluations.
    assert_checkequal(seen(k).v.iteration, max(0, k - 3));
    // The method's radius only comes down.
    assert_checktrue(seen(k).v.trustregionradius <= seen(k - 1).v.trustregionradius);
end
assert_checktrue(seen($).v.trustregionradius < seen(1).v.trustregionradius);
// x and fval are those of the best point so far: feasible first, then lowest f.
assert_checktrue(and(seen(output.funcCount).v.fval <= [seen(output.funcCount - 1).v.fval]) | ..
                 seen(output.funcCount - 1).v.constrviolation > 1e-6);
assert_checkequal(seen($).x, x);
assert_checkequal(seen($).v.fval, fval);
assert_checkequal(seen($).v.constrviolation, output.constrviolation);
assert_checkequal(seen($).v.funccount, output.funcCount);
assert_checkequal(seen($).v.iteration, output.iterations);
assert_checkequal(output.iterations, output.funcCount - 3);

// A list of output functions; the second stops after the fifth evaluation.
function stop = stop_at_5(x, optimValues, state)
    stop = optimValues.funccount == 5;
endfunction
seen = list();
[x, fval, exitflag, output] = tamrimin(disc, [1 1], [], [], [], [], [], [], unit, ..
                                       optimset("OutputFcn", list(recorder, stop_at_5), "Display", "off"));
assert_checkequal(exitflag, -1);
assert_checkequal(output.funcCount, 5);
assert_checkequal(output.message, "The run was stopped at the user''s request.");
assert_checkequal(size(seen), 6);
assert_checkequal(fval, disc(x));

// ---- Plot functions: called the same way; one may stop the run ---------
global plotted
function plot_recorder(x, optimValues, state)
    global plotted
    plotted($ + 1) = state;
endfunction
function stop = plot_stop(x, optimValues, state)
    stop = optimValues.funccount >= 3;
endfunction
plotted = [];
[x, fval, exitflag, output] = tamrimin(disc, [1 1], [], [], [], [], [], [], unit, ..
                                       optimset("PlotFcns", list(plot_recorder, plot_stop), "Display", "off"));
assert_checkequal(exitflag, -1);
assert_checkequal(output.funcCount, 3);
assert_checkequal(plotted', ["init" "iter" "iter" "done"]);

// Scilab's own plot functions draw the progress where there is graphics.
if getscilabmode() <> "NWNI" then
    o = optimset("PlotFcns", list(optimplotfval, optimplotx, optimplotfunccount), "Display", "off");
    [x, fval, exitflag, output] = tamrimin(disc, [1 1], [], [], [], [], [], [], unit, o);
    assert_checkequal(exitflag, 1);
    // optimplotfval draws a point at "init", one per "iter" and one at "done".
    h = findobj("user_data", "optimplotfval");
    assert_checkequal(size(h.children.children.children.data, 1), output.funcCount + 1);
    assert_checkequal(h.children.children.children.data($, 2), fval);
    close(winsid());
end

// ---- Non-finite values -------------------------------------------------
function f = overflows(x)
    f = -x(1);
    if x(1) > 1.2 then
        f = -%inf;
    end
endfunction
// A non-finite value at some points does not end the run nor hold it:
// the evaluation has failed, the method steps back from it, x is
// the best point evaluated (finite values only), with its own values (no
// extra call), and output counts the evaluations that met one. Each row:
// the value where x(1) > 0.2, the start.
function f = bad_beyond(x, value)
    global n_calls n_bad
    n_calls = n_calls + 1;
    f = sum(x.^2);
    if x(1) > 0.2 then
        f = value;
        n_bad = n_bad + 1;
    end
endfunction
global n_calls n_bad
rows = list(list(%nan, [0 0]), list(-%inf, [0 0]), list(%inf, [0 0]));
for k = 1:size(rows)
    r = rows(k);
    n_calls = 0;
    n_bad = 0;
    [x, fval, exitflag, output] = tamrimin(list(bad_beyond, r(1)), r(2), [], [], [], [], [], [], [], quiet);
    assert_checkequal(exitflag, 1);
    assert_checkequal(output.funcCount, n_calls);
    assert_checktrue(x(1) <= 0.2);
    assert_checkalmostequal(x, [0 0], [], 1e-5);
    assert_checkequal(fval, sum(x.^2));
    assert_checktrue(n_bad > 0);
    assert_checkequal(output.nonfiniteCount, n_bad);
end
[x, fval, exitflag, output] = tamrimin(overflows, [1 1], [], [], [], [], [], [], [], quiet);
assert_checktrue(x(1) <= 1.2);
assert_checkequal(fval, overflows(x));
assert_checktrue(output.nonfiniteCount > 0);
// No point with finite values at all: said so.
n_bad = 0;
[x, fval, exitflag, output] = tamrimin(list(bad_beyond, %nan), [1 1], [], [], [], [], [], [], [], quiet);
assert_checkequal(exitflag, -5);
assert_checkequal(output.nonfiniteCount, output.funcCount);
assert_checkequal(fval, %nan);
assert_checkequal(output.message, "The function returned values that are not finite (NaN or Inf) at every point evaluated: no point with finite values was found.");
// With FunValCheck a NaN, an Inf or a complex value is an error naming the evaluation.
function f = bad_at_3(x, kind)
    global n_calls
    n_calls = n_calls + 1;
    f = sum(x.^2);
    if n_calls == 3 then
        f = kind;
    end
endfunction
global n_calls
check = optimset("FunValCheck", "on");
messages = ["tamrimin: evaluation 3: the objective is NaN (FunValCheck is ""on"").";
            "tamrimin: evaluation 3: the objective is -Inf (FunValCheck is ""on"").";
            "tamrimin: fun returned a complex value at evaluation 3 (FunValCheck is ""on"")."];
kinds = list(%nan, -%inf, 1 + 2*%i);
for k = 1:3
    n_calls = 0;
    assert_checkerror("tamrimin(list(bad_at_3, kinds(k)), [1 1], [], [], [], [], [], [], [], check)", messages(k));
    assert_checkequal(n_calls, 3);
end
// Constraint values are named as the user indexes them.
function [c, ceq] = bad_c_at_3(x)
    global n_calls
    n_calls = n_calls + 1;
    c = [x(1) - 5; -1];
    ceq = x(2) - x(1);
    if n_calls == 3 then
        c(2) = %inf;
        ceq = -%inf;
    end
endfunction
function [c, ceq] = bad_ceq_at_3(x)
    global n_calls
    n_calls = n_calls + 1;
    c = [];
    ceq = [x(2) - x(1); 0];
    if n_calls == 3 then
        ceq(2) = %nan;
    end
endfunction
constraint_cases = ["bad_c_at_3", "tamrimin: evaluation 3: c(2) is +Inf (FunValCheck is ""on"").";
                    "bad_ceq_at_3", "tamrimin: evaluation 3: ceq(2) is NaN (FunValCheck is ""on"")."];
for k = 1:2
    n_calls = 0;
    assert_checkerror("tamrimin(sq, [1 2], [], [], [], [], [], [], " + constraint_cases(k, 1) + ", check)", constraint_cases(k, 2));
end
// Without it a complex value counts by its real part.
n_calls = 0;
[x, fval, exitflag] = tamrimin(list(bad_at_3, 1 + 2*%i), [1 1], [], [], [], [], [], [], [], quiet);
assert_checkequal(exitflag, 1);
