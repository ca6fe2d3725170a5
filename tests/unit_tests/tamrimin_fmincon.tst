// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// fmincon code runs as written: every option name of fmincon in
// optimset's and in the newer spelling (the honoured ones under either
// name, the ones without a meaning here accepted, ignored and named once
// by Display "iter"), MATLAB's Display values, the multipliers as a
// fifth output, and fmincon's problem structure.

// Hock and Schittkowski's problem 71: bounds, a nonlinear inequality and
// a nonlinear equality.
function f = hs71(x)
    f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
endfunction
function [c, ceq] = hs71_con(x)
    c = 25 - prod(x);
    ceq = sum(x.^2) - 40;
endfunction
lb71 = ones(1, 4);
ub71 = 5 * ones(1, 4);
x071 = [1 5 5 1];

function r = run71(o)
    [x, fval, exitflag, output] = tamrimin(hs71, x071, [], [], [], [], lb71, ub71, hs71_con, o);
    r = list(x, fval, exitflag, output.funcCount);
endfunction

// The console lines of instruction, in a new file each.
function lines = printed(instruction)
    file = tempname();
    id = diary(file);
    execstr(instruction);
    diary(id, "close");
    lines = mgetl(file);
    deletefile(file);
endfunction

// ---- The honoured options under either name ---------------------------
// Each row: the older name, the newer one, a value; both runs agree to
// the bit and differ from the default run, so the value was used.
global outside plot_calls
outside = 0;
plot_calls = 0;
function f = counted_outside(x)
    global outside
    if or(x < lb71 | x > ub71) then
        outside = outside + 1;
    end
    f = hs71(x);
endfunction
function stop = count_plots(x, optimValues, state)
    global plot_calls
    plot_calls = plot_calls + 1;
    stop = %f;
endfunction
default = run71(struct());
// (TolCon decides which point is best, seen at a limit of evaluations.)
pairs = list( ..
    list("TolX", "StepTolerance", 1e-9, struct()), ..
    list("MaxFunEvals", "MaxFunctionEvaluations", 30, struct()), ..
    list("MaxIter", "MaxIterations", 5, struct()), ..
    list("TolCon", "ConstraintTolerance", 0.5, struct("MaxFunEvals", 30)));
for k = 1:size(pairs)
    older = pairs(k)(1); newer = pairs(k)(2); value = pairs(k)(3);
    base = pairs(k)(4);
    o = base; o(older) = value;
    by_older = run71(o);
    o = base; o(newer) = value;
    by_newer = run71(o);
    assert_checkequal(by_newer, by_older);
    unset = run71(base);
    assert_checkfalse(and(by_older(1) == unset(1)) & by_older(4) == unset(4));
end
assert_checkequal(run71(struct("MaxFunctionEvaluations", 30))(4), 30);
// MaxIter ends the run after that many iterations, a limit (exitflag 0);
// %inf is no limit.
[x, fval, exitflag, output] = tamrimin(hs71, x071, [], [], [], [], lb71, ub71, hs71_con, ..
                                       struct("MaxIter", 5));
assert_checkequal([exitflag, output.iterations], [0, 5]);
assert_checkequal(run71(struct("MaxIter", %inf)), default);

// ObjectiveLimit: the first feasible point at or below it ends the run,
// exitflag -3; -%inf is no target.
[x, fval, exitflag, output] = tamrimin(hs71, x071, [], [], [], [], lb71, ub71, hs71_con, ..
                                       struct("ObjectiveLimit", 17.5));
assert_checkequal(exitflag, -3);
assert_checktrue(fval <= 17.5 & output.constrviolation <= 1e-6);
assert_checktrue(output.funcCount < default(4));
assert_checkequal(run71(struct("ObjectiveLimit", -%inf)), default);

// HonorBounds takes %t or %f where AlwaysHonorConstraints takes words.
for honoured = [%t %f]
    words = ["none" "bounds"];
    outside = 0;
    [x1, f1] = tamrimin(counted_outside, [0 5 5 0], [], [], [], [], lb71, ub71, hs71_con, ..
                        struct("AlwaysHonorConstraints", words(bool2s(honoured) + 1)));
    outside_older = outside;
    outside = 0;
    [x2, f2] = tamrimin(counted_outside, [0 5 5 0], [], [], [], [], lb71, ub71, hs71_con, ..
                        struct("HonorBounds", honoured));
    assert_checkequal(list(x2, f2, outside), list(x1, f1, outside_older));
    assert_checkequal(outside == 0, honoured);
end

// PlotFcn is PlotFcns; ScaleProblem takes %t and %f for its two ends.
plot_calls = 0;
run71(struct("PlotFcn", count_plots));
calls_newer = plot_calls;
plot_calls = 0;
run71(struct("PlotFcns", count_plots));
assert_checkequal(calls_newer, plot_calls);
assert_checktrue(plot_calls > 0);
assert_checkequal(run71(struct("ScaleProblem", %f)), run71(struct("ScaleProblem", "none")));
assert_checkequal(run71(struct("ScaleProblem", %t)), run71(struct("ScaleProblem", "obj-and-constr")));

// ---- The names without a meaning here -----------------------------------
// Set all at once (as code copied from MATLAB does): the same run as
// without them, nothing printed; Display "iter" names them once, before
// its table. fmincon's algorithms run the default method, silently.
honoured = ["Display", "FunValCheck", "MaxFunEvals", "MaxIter", "TolX", "InitTrustRegionRadius", ..
            "TolCon", "ObjectiveLimit", "TypicalX", "ScaleProblem", "AlwaysHonorConstraints", ..
            "OutputFcn", "PlotFcns", "Journal", "NoiseStop", "Algorithm"];
newer = ["MaxFunctionEvaluations", "MaxIterations", "StepTolerance", "ConstraintTolerance", "HonorBounds", "PlotFcn"];
unused = ["TolFun", "FunctionTolerance", "OptimalityTolerance", ..
          "UseParallel", ..
          "GradObj", "SpecifyObjectiveGradient", "GradConstr", "SpecifyConstraintGradient", ..
          "DerivativeCheck", "CheckGradients", "Diagnostics", "LargeScale", ..
          "FinDiffType", "FiniteDifferenceType", "FinDiffRelStep", "FiniteDifferenceStepSize", ..
          "DiffMaxChange", "DiffMinChange", "Hessian", "HessianApproximation", ..
          "HessFcn", "HessianFcn", "HessMult", "HessianMultiplyFcn", "HessPattern", ..
          "InitBarrierParam", "BarrierParamUpdate", "EnableFeasibilityMode", ..
          "MaxPCGIter", "MaxProjCGIter", "MaxSQPIter", "PrecondBandWidth", ..
          "RelLineSrchBnd", "RelLineSrchBndDuration", "SubproblemAlgorithm", ..
          "TolConSQP", "TolPCG", "TolProjCG", "TolProjCGAbs", ..
          "ProjectionCGTolerance", "ProjectionCGAbsTolerance"];
o = struct("Algorithm", "sqp");
for name = unused
    o(name) = "whatever";
end
assert_checkequal(run71(o), default);
assert_checkequal(printed("run71(o);"), []);
o.Display = "iter";
lines = printed("run71(o);");
said = grep(lines, "ignored:");
assert_checkequal(size(said, "*"), 1);
assert_checkequal(said, 1);
assert_checkequal(lines(1), "tamrimin: options this method does not use, ignored: " + strcat(unused, ", ") + ".");
// A typo is still an error that lists the known names, led by the one
// meant when it is near one: a misspelling, or fmincon's name in another
// case (Scilab's fields are case-sensitive); a name near none has no guess.
typos = ["Algoritm", ": did you mean ""Algorithm""?"
         "StepTolerence", ": did you mean ""StepTolerance""?"
         "tolx", ": did you mean ""TolX""?"
         "maxfunevals", ": did you mean ""MaxFunEvals""?"
         "ConstrTol", ""];
for k = 1:size(typos, 1)
    assert_checkerror("run71(struct(typos(k, 1), 1))", ..
        "tamrimin: Wrong value for input argument #10: unknown option """ + typos(k, 1) + """" + ..
        typos(k, 2) + " (known: " + strcat([honoured, newer, unused], ", ") + ").");
end

// ---- Display: MATLAB's values ----------------------------------------------
// "none" prints as "off", each "-detailed" form as its plain one, on a run
// that converges and on one that stops at its limit (which "notify" tells).
for limit = ["%inf" "20"]
    for pair = list(["none" "off"], ["notify-detailed" "notify"], ["final-detailed" "final"], ..
                    ["iter-detailed" "iter"])
        base = printed("run71(struct(""Display"", """ + pair(2) + """, ""MaxFunEvals"", " + limit + "));");
        assert_checkequal(printed("run71(struct(""Display"", """ + pair(1) + """, ""MaxFunEvals"", " + limit + "));"), base);
    end
end

// ---- output's optimality, last step and best feasible point ---------------
// At HS71's optimum the Lagrangian's gradient nearly vanishes, the last
// step is about the final radius, and the best feasible point evaluated
// is no worse than the answer's objective within TolCon's slack, a point
// shaped as x0; a run cut
// before any feasible point has none ([]).
[x, fval, exitflag, output] = tamrimin(hs71, x071, [], [], [], [], lb71, ub71, hs71_con);
assert_checkequal(exitflag, 1);
assert_checktrue(output.firstorderopt >= 0 & output.firstorderopt < 1e-3);
assert_checktrue(output.stepsize >= 0 & output.stepsize < 1e-3);
b = output.bestfeasible;
assert_checkequal(fieldnames(b)', ["x", "fval", "constrviolation"]);
assert_checkequal(size(b.x), size(x071));
assert_checkequal(b.fval, hs71(b.x));
assert_checktrue(b.constrviolation <= 1e-6 & abs(b.fval - fval) < 1e-4);
[x, fval, exitflag, output] = tamrimin(hs71, x071, [], [], [], [], lb71, ub71, hs71_con, ..
                                       struct("MaxFunEvals", 1));
assert_checkequal(output.bestfeasible, []);
assert_checkequal(output.stepsize, 0);

// ---- lambda ------------------------------------------------------------------
// HS71's multipliers (the bound x1 >= 1, the inequality and the
// equality active), and the gradient of the Lagrangian at x by central
// differences.
[x, fval, exitflag, output, lambda] = tamrimin(hs71, x071, [], [], [], [], lb71, ub71, hs71_con, ..
                                               struct("TolX", 1e-8));
assert_checkequal(exitflag, 1);
assert_checkequal(fieldnames(lambda)', ["lower", "upper", "ineqlin", "eqlin", "ineqnonlin", "eqnonlin"]);
assert_checkalmostequal(lambda.lower, [1.087871; 0; 0; 0], 1e-4, 1e-12);
assert_checkequal(lambda.upper, zeros(4, 1));
assert_checkequal(lambda.ineqlin, []);
assert_checkequal(lambda.eqlin, []);
assert_checkalmostequal(lambda.ineqnonlin, 0.552294, 1e-4);
assert_checkalmostequal(lambda.eqnonlin, 0.161469, 1e-4);
gradient = zeros(1, 4);
for i = 1:4
    h = 1e-6;
    e = zeros(1, 4);
    e(i) = h;
    [cu, equ] = hs71_con(x + e);
    [cd, eqd] = hs71_con(x - e);
    gradient(i) = (hs71(x + e) - hs71(x - e)) / (2 * h) + lambda.ineqnonlin * (cu - cd) / (2 * h) ..
                  + lambda.eqnonlin * (equ - eqd) / (2 * h) - lambda.lower(i) + lambda.upper(i);
end
assert_checktrue(norm(gradient) <= 1e-4 * norm(x(4) * (2 * x(1) + x(2) + x(3))));
// Linear rows: x1 + x2 <= 1 active on the distance to (1, 1), price 1;
// the equality x1 = x2 in a problem of its own, price 0 there.
function f = to_ones(x)
    f = (x(1) - 1)^2 + (x(2) - 1)^2;
endfunction
[x, fval, exitflag, output, lambda] = tamrimin(to_ones, [0 0], [1 1], 1, [1 -1], 0, [], [], [], ..
                                               struct("TolX", 1e-8));
assert_checkalmostequal(lambda.ineqlin, 1, 1e-5);
assert_checkequal(size(lambda.eqlin), [1 1]);
assert_checktrue(abs(lambda.eqlin) < 1e-5);
assert_checkequal(size(lambda.lower), [2 1]);
// A run that ends within its first simplex has no estimate: NaN.
[x, fval, exitflag, output, lambda] = tamrimin(to_ones, [0 0], [1 1], 1, [], [], [], [], [], ..
                                               struct("MaxFunEvals", 2));
assert_checktrue(isnan(lambda.ineqlin));

// ---- fmincon's problem structure ------------------------------------------------
[x1, f1, e1, o1, l1] = tamrimin(hs71, x071, [], [], [], [], lb71, ub71, hs71_con, ..
                               struct("TolX", 1e-8));
problem = struct("objective", hs71, "x0", x071, "Aineq", [], "bineq", [], "lb", lb71, ..
                 "ub", ub71, "nonlcon", hs71_con, "solver", "fmincon", ..
                 "options", struct("TolX", 1e-8));
[x2, f2, e2, o2, l2] = tamrimin(problem);
assert_checkequal(list(x2, f2, e2, o2, l2), list(x1, f1, e1, o1, l1));
// Absent fields are absent arguments; linear rows come through too.
p = struct("objective", to_ones, "x0", [0 0], "Aineq", [1 1], "bineq", 1);
assert_checkequal(tamrimin(p), tamrimin(to_ones, [0 0], [1 1], 1));
p = struct("objective", to_ones, "x0", [0 0], "Aeq", [1 -1], "beq", 0.5, "solver", "tamrimin");
assert_checkequal(tamrimin(p), tamrimin(to_ones, [0 0], [], [], [1 -1], 0.5));
refused = [
  "struct(""x0"", [0 0])", "problem.objective is missing."
  "struct(""objective"", to_ones)", "problem.x0 is missing."
  "struct(""objective"", to_ones, ""x0"", [0 0], ""solver"", ""fminsearch"")", "problem.solver must be ""fmincon"" or ""tamrimin""."
  "struct(""objective"", to_ones, ""x0"", [0 0], ""A"", [1 1])", "problem.A is not a field of a problem structure (known: objective, x0, Aineq, bineq, Aeq, beq, lb, ub, nonlcon, solver, options)."
];
for k = 1:size(refused, 1)
    assert_checkerror("tamrimin(" + refused(k, 1) + ")", ..
        "tamrimin: Wrong value for input argument #1: " + refused(k, 2));
end
