## fmincon code runs as written: every option name of fmincon in
## optimset's and in the newer spelling (the honoured ones under either
## name, the ones without a meaning here accepted, ignored and named once
## by Display "iter"), MATLAB's Display values, the multipliers as a fifth
## output, and fmincon's problem structure.
1;

## Hock and Schittkowski's problem 71: bounds, a nonlinear inequality and
## a nonlinear equality.
function f = hs71 (x)
  global outside
  if (any (x < 1 | x > 5))
    outside += 1;
  endif
  f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
endfunction
function [c, ceq] = hs71_con (x)
  c = 25 - prod (x);
  ceq = sum (x.^2) - 40;
endfunction
function r = run71 (o, x0)
  if (nargin < 2)
    x0 = [1; 5; 5; 1];
  endif
  [x, fval, exitflag, output] = tamrimin (@hs71, x0, [], [], [], [], ones (4, 1), ...
                                          5 * ones (4, 1), @hs71_con, o);
  r = {x, fval, exitflag, output.funcCount};
endfunction
function stop = count_plots (x, optimValues, state)
  global plot_calls
  plot_calls += 1;
  stop = false;
endfunction

global outside plot_calls
outside = 0;
plot_calls = 0;
bad = 0;
function check (ok, what)
  if (! ok)
    printf ("failed: %s\n", what);
    evalin ("base", "bad += 1;");
  endif
endfunction

## ---- The honoured options under either name ----------------------------
## Each row: the older name, the newer one, a value, other options; both
## runs agree to the bit and differ from the run without the option.
## (TolCon decides which point is best, seen at a limit of evaluations.)
pairs = {
  "TolX",        "StepTolerance",          1e-9, struct()
  "MaxFunEvals", "MaxFunctionEvaluations", 30,   struct()
  "MaxIter",     "MaxIterations",          5,    struct()
  "TolCon",      "ConstraintTolerance",    0.5,  struct("MaxFunEvals", 30)
};
for k = 1:rows (pairs)
  o = pairs{k, 4};
  o.(pairs{k, 1}) = pairs{k, 3};
  by_older = run71 (o);
  o = pairs{k, 4};
  o.(pairs{k, 2}) = pairs{k, 3};
  by_newer = run71 (o);
  unset = run71 (pairs{k, 4});
  check (isequal (by_newer, by_older), [pairs{k, 2} " as " pairs{k, 1}]);
  check (! isequal (by_older, unset), [pairs{k, 1} " taken into account"]);
endfor
check (run71 (struct ("MaxFunctionEvaluations", 30)){4} == 30, "MaxFunctionEvaluations");
## MaxIter ends the run after that many iterations, a limit (exitflag 0);
## Inf is no limit.
[x, fval, exitflag, output] = tamrimin (@hs71, [1; 5; 5; 1], [], [], [], [], ones (4, 1), ...
                                        5 * ones (4, 1), @hs71_con, struct ("MaxIter", 5));
check (exitflag == 0 && output.iterations == 5, "MaxIter 5");
check (isequal (run71 (struct ("MaxIter", Inf)), run71 (struct ())), "MaxIter Inf");

## ObjectiveLimit: the first feasible point at or below it ends the run,
## exitflag -3; -Inf is no target.
[x, fval, exitflag, output] = tamrimin (@hs71, [1; 5; 5; 1], [], [], [], [], ones (4, 1), ...
                                        5 * ones (4, 1), @hs71_con, struct ("ObjectiveLimit", 17.5));
check (exitflag == -3 && fval <= 17.5 && output.constrviolation <= 1e-6
       && output.funcCount < run71 (struct ()){4}, "ObjectiveLimit");
check (isequal (run71 (struct ("ObjectiveLimit", -Inf)), run71 (struct ())), "ObjectiveLimit -Inf");

## HonorBounds takes true or false where AlwaysHonorConstraints takes words.
words = {"none", "bounds"};
for honoured = [true false]
  outside = 0;
  older = run71 (struct ("AlwaysHonorConstraints", words{honoured + 1}), [0; 5; 5; 0]);
  outside_older = outside;
  outside = 0;
  newer = run71 (struct ("HonorBounds", honoured), [0; 5; 5; 0]);
  check (isequal (newer, older) && outside == outside_older, "HonorBounds");
  check ((outside == 0) == honoured, "HonorBounds keeps the calls within the bounds");
endfor

## PlotFcn is PlotFcns; ScaleProblem takes true and false for its two ends.
plot_calls = 0;
run71 (struct ("PlotFcn", @count_plots));
calls_newer = plot_calls;
plot_calls = 0;
run71 (struct ("PlotFcns", @count_plots));
check (calls_newer == plot_calls && plot_calls > 0, "PlotFcn");
check (isequal (run71 (struct ("ScaleProblem", false)), run71 (struct ("ScaleProblem", "none"))),
       "ScaleProblem false");
check (isequal (run71 (struct ("ScaleProblem", true)),
                run71 (struct ("ScaleProblem", "obj-and-constr"))), "ScaleProblem true");
## optimset knows the names (no warning) and keeps the newer spelling;
## the names it knows leave none ambiguous (optimset completes beginnings:
## TolCon beside TolConSQP, MaxIter beside MaxIterations would be).
lastwarn ("");
o = optimset ("StepTolerance", 1e-9, "Algorithm", "sqp");
check (isempty (lastwarn ()) && isequal (run71 (o), run71 (struct ("TolX", 1e-9))),
       "optimset with the newer names");
o = optimset ("TolCon", 0.5, "MaxIter", 10, "PlotFcns", [], "TolProjCG", 1, "Hessian", "bfgs",
              "RelLineSrchBnd", 1, "MaxFunEvals", 30);
check (o.TolCon == 0.5 && o.MaxIter == 10 && isequal (run71 (o), run71 (struct ("TolCon", 0.5, "MaxIter", 10, "MaxFunEvals", 30))),
       "optimset with names that others extend");
defaults = fieldnames (tamrimin ("defaults"));
for k = 1:numel (defaults)
  check (sum (strncmpi (defaults{k}, defaults, numel (defaults{k}))) == 1,
         ["no default extends " defaults{k}]);
endfor

## ---- The names without a meaning here ------------------------------------
## Set all at once (as code copied from MATLAB does): the same run as
## without them, nothing printed; Display "iter" names them once, before
## its table.
unused = {"TolFun", "FunctionTolerance", "OptimalityTolerance", "UseParallel", ...
          "GradObj", "SpecifyObjectiveGradient", "GradConstr", ...
          "SpecifyConstraintGradient", "DerivativeCheck", "CheckGradients", ...
          "Diagnostics", "LargeScale", "FinDiffType", "FiniteDifferenceType", ...
          "FinDiffRelStep", "FiniteDifferenceStepSize", "DiffMaxChange", ...
          "DiffMinChange", "Hessian", "HessianApproximation", "HessFcn", ...
          "HessianFcn", "HessMult", "HessianMultiplyFcn", "HessPattern", ...
          "InitBarrierParam", "BarrierParamUpdate", "EnableFeasibilityMode", ...
          "MaxPCGIter", "MaxProjCGIter", "MaxSQPIter", "PrecondBandWidth", ...
          "RelLineSrchBnd", "RelLineSrchBndDuration", "SubproblemAlgorithm", ...
          "TolConSQP", "TolPCG", "TolProjCG", "TolProjCGAbs", ...
          "ProjectionCGTolerance", "ProjectionCGAbsTolerance"};
o = struct ();
for k = 1:numel (unused)
  o.(unused{k}) = "whatever";
endfor
check (isequal (run71 (o), run71 (struct ())), "the unused names change nothing");
check (isempty (evalc ("run71 (o);")), "the unused names print nothing");
o.Display = "iter";
lines = strsplit (evalc ("run71 (o);"), "\n");
check (strcmp (lines{1}, ["tamrimin: options this method does not use, ignored: " ...
                          strjoin(unused, ", ") "."]), "Display iter names them");
check (sum (! cellfun (@isempty, strfind (lines, "ignored:"))) == 1, "named once");

## ---- Display: MATLAB's values ------------------------------------------------
## "none" prints as "off", each "-detailed" form as its plain one, on a run
## that converges and on one that stops at its limit (which "notify" tells).
for limit = [Inf 20]
  for pair = {{"none", "off"}, {"notify-detailed", "notify"}, {"final-detailed", "final"}, ...
              {"iter-detailed", "iter"}}
    base = evalc ("run71 (struct ('Display', pair{1}{2}, 'MaxFunEvals', limit));");
    same = evalc ("run71 (struct ('Display', pair{1}{1}, 'MaxFunEvals', limit));");
    check (strcmp (same, base), ["Display " pair{1}{1}]);
  endfor
endfor

## ---- output's optimality, last step and best feasible point -------------
## At HS71's optimum the Lagrangian's gradient nearly vanishes, the last
## step is about the final radius, and the best feasible point evaluated
## is no worse than the answer's objective within TolCon's slack, a point
## shaped as x0 (a row here); a run cut before any feasible point has none ([]).
[x, fval, exitflag, output] = tamrimin (@hs71, [1 5 5 1], [], [], [], [], ones (4, 1), ...
                                        5 * ones (4, 1), @hs71_con);
check (exitflag == 1 && output.firstorderopt >= 0 && output.firstorderopt < 1e-3,
       "firstorderopt at the optimum");
check (output.stepsize >= 0 && output.stepsize < 1e-3, "stepsize at the end");
b = output.bestfeasible;
check (isequal (fieldnames (b)', {"x", "fval", "constrviolation"}) && isequal (size (b.x), [1 4])
       && b.fval == hs71 (b.x) && b.constrviolation <= 1e-6 && abs (b.fval - fval) < 1e-4,
       "bestfeasible");
[x, fval, exitflag, output] = tamrimin (@hs71, [1; 5; 5; 1], [], [], [], [], ones (4, 1), ...
                                        5 * ones (4, 1), @hs71_con, struct ("MaxFunEvals", 1));
check (isequal (output.bestfeasible, []) && output.stepsize == 0, "nothing feasible after one evaluation");

## ---- lambda ------------------------------------------------------------------
## HS71's multipliers (the bound x1 >= 1, the inequality and the equality
## active), and the gradient of the Lagrangian at x by central differences.
[x, fval, exitflag, output, lambda] = tamrimin (@hs71, [1; 5; 5; 1], [], [], [], [], ...
                                                ones (4, 1), 5 * ones (4, 1), @hs71_con,
                                                optimset ("TolX", 1e-8));
check (exitflag == 1, "HS71 converges");
check (isequal (fieldnames (lambda)', {"lower", "upper", "ineqlin", "eqlin", "ineqnonlin", "eqnonlin"}),
       "lambda's fields");
check (abs (lambda.lower - [1.087871; 0; 0; 0]) <= 1e-4, "lambda.lower");
check (isequal (lambda.upper, zeros (4, 1)) && isempty (lambda.ineqlin) && isempty (lambda.eqlin),
       "lambda's inactive and absent parts");
check (abs (lambda.ineqnonlin - 0.552294) <= 1e-4 && abs (lambda.eqnonlin - 0.161469) <= 1e-4,
       "lambda's nonlinear parts");
gradient = zeros (4, 1);
grad_f = zeros (4, 1);
for i = 1:4
  e = zeros (4, 1);
  e(i) = 1e-6;
  [cu, equ] = hs71_con (x + e);
  [cd, eqd] = hs71_con (x - e);
  grad_f(i) = (hs71 (x + e) - hs71 (x - e)) / 2e-6;
  gradient(i) = grad_f(i) + lambda.ineqnonlin * (cu - cd) / 2e-6 ...
                + lambda.eqnonlin * (equ - eqd) / 2e-6 - lambda.lower(i) + lambda.upper(i);
endfor
check (norm (gradient) <= 1e-4 * norm (grad_f), "the Lagrangian's gradient vanishes");
## Linear rows: x1 + x2 <= 1 active on the distance to (1, 1), price 1;
## the equality x1 = x2 holds there with price 0.
to_ones = @(x) (x(1) - 1)^2 + (x(2) - 1)^2;
[~, ~, ~, ~, lambda] = tamrimin (to_ones, [0 0], [1 1], 1, [1 -1], 0, [], [], [], ...
                                 optimset ("TolX", 1e-8));
check (abs (lambda.ineqlin - 1) <= 1e-5 && abs (lambda.eqlin) <= 1e-5
       && isequal (size (lambda.lower), [2 1]), "lambda of linear rows");
## A run that ends within its first simplex has no estimate: NaN.
[~, ~, ~, ~, lambda] = tamrimin (to_ones, [0 0], [1 1], 1, [], [], [], [], [], ...
                                 optimset ("MaxFunEvals", 2));
check (isnan (lambda.ineqlin), "NaN without models");

## ---- fmincon's problem structure ------------------------------------------------
long = cell (1, 5);
[long{:}] = tamrimin (@hs71, [1; 5; 5; 1], [], [], [], [], ones (4, 1), 5 * ones (4, 1), ...
                      @hs71_con, optimset ("TolX", 1e-8));
problem = struct ("objective", @hs71, "x0", [1; 5; 5; 1], "Aineq", [], "bineq", [], ...
                  "lb", ones (4, 1), "ub", 5 * ones (4, 1), "nonlcon", @hs71_con, ...
                  "solver", "fmincon", "options", optimset ("TolX", 1e-8));
short = cell (1, 5);
[short{:}] = tamrimin (problem);
check (isequal (short, long), "the problem structure gives the long call's answer");
p = struct ("objective", to_ones, "x0", [0 0], "Aineq", [1 1], "bineq", 1);
check (isequal (tamrimin (p), tamrimin (to_ones, [0 0], [1 1], 1)), "Aineq, bineq");
p = struct ("objective", to_ones, "x0", [0 0], "Aeq", [1 -1], "beq", 0.5, "solver", "tamrimin");
check (isequal (tamrimin (p), tamrimin (to_ones, [0 0], [], [], [1 -1], 0.5)), "Aeq, beq");

if (bad > 0)
  error ("%d checks failed", bad);
endif
disp ("fmincon forms: all checks passed");
