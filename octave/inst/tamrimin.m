## Copyright (C) 2026 The tamri developers
## SPDX-License-Identifier: BSD-3-Clause

## -*- texinfo -*-
## @deftypefn  {} {@var{x} =} tamrimin (@var{fun}, @var{x0})
## @deftypefnx {} {@var{x} =} tamrimin (@var{fun}, @var{x0}, @var{A}, @var{b})
## @deftypefnx {} {@var{x} =} tamrimin (@var{fun}, @var{x0}, @var{A}, @var{b}, @var{Aeq}, @var{beq})
## @deftypefnx {} {@var{x} =} tamrimin (@var{fun}, @var{x0}, @var{A}, @var{b}, @var{Aeq}, @var{beq}, @var{lb}, @var{ub})
## @deftypefnx {} {@var{x} =} tamrimin (@var{fun}, @var{x0}, @var{A}, @var{b}, @var{Aeq}, @var{beq}, @var{lb}, @var{ub}, @var{nonlcon})
## @deftypefnx {} {@var{x} =} tamrimin (@var{fun}, @var{x0}, @var{A}, @var{b}, @var{Aeq}, @var{beq}, @var{lb}, @var{ub}, @var{nonlcon}, @var{options})
## @deftypefnx {} {[@var{x}, @var{fval}, @var{exitflag}, @var{output}] =} tamrimin (@dots{})
## @deftypefnx {} {[@var{x}, @var{fval}, @var{exitflag}, @var{output}, @var{lambda}] =} tamrimin (@dots{})
## @deftypefnx {} {[@dots{}] =} tamrimin (@var{problem})
## @deftypefnx {} {@var{options} =} tamrimin ("defaults")
## Minimise @code{@var{fun} (@var{x})} subject to bounds, linear and nonlinear
## constraints, without derivatives.
##
## @code{tamrimin} finds a local minimum of @var{fun} subject to
##
## @example
## A*x <= b,   Aeq*x = beq,   lb <= x <= ub,   c(x) <= 0,   ceq(x) = 0
## @end example
##
## @noindent
## using only values of the objective and of the constraints, never
## derivatives, by the method of Constrained Optimization BY Linear
## Approximations (COBYLA): a simplex of n+1 evaluated points carries linear
## models of the objective and of every constraint, and each step solves a
## linear program inside a trust region whose radius shrinks from
## @code{InitTrustRegionRadius} to @code{TolX}.  It suits objectives that are
## costly, come from a simulation or have no usable derivatives, with up to a
## few dozen variables.  The start may violate the constraints.
##
## The conventions are those of @code{fminsearch} and @code{optimset}:
## @code{[]} stands for an absent argument anywhere after @var{x0}; extra
## parameters reach @var{fun} through an anonymous function, as in
## @code{@@(x) fun (x, p)}.
##
## @table @var
## @item fun
## the objective: a function handle (or the name of a function)
## @code{f = fun (x)} returning a real scalar, @var{x} shaped like @var{x0}.
##
## @item x0
## the start: a non-empty real array of finite values; its n entries are the
## variables.  Every point handed to @var{fun} and @var{nonlcon}, and
## @var{x}, have its shape.  It is evaluated first: held within the bounds
## (with @code{AlwaysHonorConstraints} "bounds", the default, its projection
## on them, where the run starts), exactly as given with "none".
##
## @item A, b
## linear inequalities @code{A*x(:) <= b}: @var{A} a finite real matrix of n
## columns, @var{b} one finite value per row of @var{A}.
##
## @item Aeq, beq
## linear equalities @code{Aeq*x(:) = beq}, in the same form.
##
## @item lb, ub
## bounds @code{lb <= x(:) <= ub}: @code{[]} or n values each; @code{-Inf} in
## @var{lb} and @code{Inf} in @var{ub} mean no bound.
##
## @item nonlcon
## the nonlinear constraints: a function @code{[c, ceq] = nonlcon (x)} (or one
## with the single output @var{c}); @code{c(x) <= 0} and @code{ceq(x) = 0}
## entry by entry, either may be @code{[]}.  Their numbers of entries are set
## by the first evaluation and must stay the same.
##
## @item options
## a struct from @code{optimset}, or @code{[]}; see below.
##
## @item problem
## fmincon's problem structure: the fields @code{objective} (@var{fun}),
## @code{x0}, @code{Aineq} and @code{bineq} (@var{A} and @var{b}), @code{Aeq},
## @code{beq}, @code{lb}, @code{ub}, @code{nonlcon} and @code{options}, and
## optionally @code{solver} (@qcode{"fmincon"} or @qcode{"tamrimin"}): the same
## run as the long call.  @code{objective} and @code{x0} are required; an
## absent field is an absent argument; any other field is an error.
## @end table
##
## The outputs:
##
## @table @var
## @item x
## an evaluated point, shaped like @var{x0}: the method's last point when it
## converged there within @code{TolCon} (exitflag 1 or 2), as accurate as
## @code{TolX} makes it, which a point evaluated on the way may beat by a
## violation up to @code{TolCon}; otherwise the best point evaluated: among
## the points feasible within @code{TolCon} the one of least objective, else
## the one of least violation (the point an output function was last shown,
## when it stopped the run).
##
## @item fval
## @var{fun} at @var{x}, as evaluated during the run (no extra call).
##
## @item exitflag
## @table @asis
## @item 1
## The trust-region radius reached @code{TolX} and @var{x} satisfies every
## constraint within @code{TolCon}.
## @item 2
## Rounding errors ended the run and @var{x} satisfies every constraint.
## @item 0
## @code{MaxFunEvals} evaluations were made.
## @item -1
## An output or plot function stopped the run.
## @item -2
## No feasible point was found.
## @item -3
## @var{x} satisfies every constraint within @code{TolCon} and reached
## @code{ObjectiveLimit}: the first such point evaluated ends the run.
## @item -5
## Values were not finite (NaN or Inf) where the method ended; @var{x} is the
## best point evaluated with finite values.
## @item 6
## Progress came down to the noise in the values, at a feasible point:
## @var{x} is as good as the values can tell.  The test is cautious: it reads
## the spread of @var{fun} at a feasible point with the constraints
## satisfied exactly, so many noisy runs end 1 instead, and some spend
## @code{MaxFunEvals}; option @code{NoiseStop} false runs on to @code{TolX}.
## @item -6
## @var{x} is held at the edge of the region where @var{fun} or @var{nonlcon}
## fail (NaN, Inf or complex values, @code{FunValCheck} @qcode{"off"}) and is
## not known to be a minimum there.  With @code{Algorithm} @qcode{"cobyla"} a
## smooth edge (a line, a curve) is learned and followed to its optimum,
## exitflag 1, to about 1e-4 in @var{x} (the edge is known only to the
## brackets' width); expect -6 where the edge turns a corner or is rough.
## @qcode{"quadratic"} does not learn the edge: failures in its last steps
## give -6.  A constraint in @var{nonlcon} that keeps the
## run from where the functions fail, or another @var{x0}, may settle it.
## @item -7
## The trust region ended far below a variable's size while a step of a
## thousandth of that size still lowered @var{fun}: @var{x} is not a minimum;
## give @code{TypicalX}.
## @end table
##
## @item output
## a struct with the fields @code{iterations} (the method's iterations: an iteration is a step of the method that may move the point (a trust-region or a geometry step, each evaluating one point), so there are never more iterations than evaluations; the first simplex of n + 1 evaluations is iteration 0), @code{funcCount} (evaluations, each one call of
## @var{fun} and one of @var{nonlcon}), @code{constrviolation} (the largest
## violation of the constraints at @var{x}, 0 when it satisfies them all),
## @code{message} (one sentence on how the run ended), @code{algorithm},
## @code{journalCount} and @code{computedCount} (evaluations served from the
## journal and computed), @code{nonfiniteCount} (failed evaluations: those
## with NaN, infinite or complex values, which never enter the method's
## models).
##
## @item lambda
## estimates of the Lagrange multipliers at @var{x}, in fmincon's form: a
## struct of column vectors @code{lower} and @code{upper} (n entries each),
## @code{ineqlin} (one per row of @var{A}), @code{eqlin} (one per row of
## @var{Aeq}), @code{ineqnonlin} (one per entry of c) and @code{eqnonlin} (one
## per entry of ceq), with which the gradient of
## @code{f + lower'*(lb - x) + upper'*(x - ub) + ineqlin'*(A*x - b) + eqlin'*(Aeq*x - beq) + ineqnonlin'*c + eqnonlin'*ceq}
## vanishes at @var{x}.  Those of bounds and inequalities are >= 0, and 0
## where the constraint is inactive or absent; those of equalities have either
## sign.  Each is the price of its constraint: how fast the optimal f would
## fall if its limit moved by a unit.  They are estimates from what the method
## knows at its end, the slopes of its linear models on its last simplex (exact
## ones for bounds and linear rows), about as accurate as @code{TolX} makes the
## models; all NaN when the run ended before its first simplex was whole, and
## NaN for the bounds of a variable with @code{lb == ub} under
## @code{AlwaysHonorConstraints} @qcode{"bounds"}, across which nothing is
## evaluated.
## @end table
##
## Options (@code{optimset}, names in any case; @code{optimset ("tamrimin")}
## lists them with their defaults, but for the names that extend another, such
## as TolConSQP beside TolCon, which would make optimset's completion of a
## name's beginning ambiguous).  Every option name of fmincon is accepted,
## in optimset's spelling and in the newer one (given in parentheses below):
## those with a meaning here are honoured under either name (both names of one
## option set at once are an error), those without one (the last item) are
## accepted and ignored, and Display @qcode{"iter"} names them once.  Any other
## name is an error that names the option it is nearest, if any
## (@samp{options.StepTolerence is not an option of tamrimin: did you mean
## StepTolerance?}), and lists the known ones.
##
## @table @code
## @item Display
## @qcode{"off"} (or @qcode{"none"}), @qcode{"notify"} (default: a summary when
## the run did not reach a feasible optimum), @qcode{"final"} (a summary),
## @qcode{"iter"} (a table of the best point with the iteration and the
## trust-region radius, a line at the start, at each new radius and every 100
## evaluations, and the summary); MATLAB's @qcode{"notify-detailed"},
## @qcode{"final-detailed"} and @qcode{"iter-detailed"} are their plain forms.
## @item MaxFunEvals (MaxFunctionEvaluations)
## a positive integer, @code{Inf}, or @qcode{"N*numberOfVariables"}; default
## @code{1000*n}.
## @item MaxIter (MaxIterations)
## a positive integer, @code{Inf} (default: no limit) or
## @qcode{"N*numberOfVariables"}: the run ends after
## that many of the method's iterations (as @code{output.iterations} counts
## them), exitflag 0.
## @item TolX (StepTolerance)
## the final trust-region radius, the accuracy wanted in @var{x}, at least
## 1e-150; default 1e-8.
## @item InitTrustRegionRadius
## the first radius, about a tenth of the distance to the solution, at least
## 1e-150; default 0.5.
## @item TolCon (ConstraintTolerance)
## a point is feasible when its violation is at most this; default 1e-6.
## @item ObjectiveLimit
## a target value of @var{fun}: the first evaluated point feasible within
## @code{TolCon} with @code{@var{fun} <= ObjectiveLimit} ends the run there,
## exitflag -3; default @code{-Inf} (none).
## @item FunValCheck
## @qcode{"on"}: a NaN, Inf or complex value is an error naming the
## evaluation; @qcode{"off"} (default): such an evaluation has failed.  Its
## values never enter the method's models: the method tries a shorter step
## there, or a smaller trust region, and goes on from the best point it has,
## so a run ends at the best point of the region where the functions
## succeed.  @var{fun} or @var{nonlcon} may return NaN on purpose to say
## that a point cannot be evaluated (a simulation that fails there).
## @item OutputFcn, PlotFcns (PlotFcn)
## a function handle or a cell array of them, called as
## @code{stop = f (x, optimValues, state)} with @var{state} @qcode{"init"},
## @qcode{"iter"} or @qcode{"done"}, @var{x} the best point so far and
## @var{optimValues} the fields @code{funccount}, @code{fval},
## @code{iteration} (as @code{output.iterations} counts them), @code{constrviolation}, @code{stepsize} and
## @code{trustregionradius}; a true
## @var{stop} ends the run.  A plot function need not return anything.
## @item TypicalX
## @code{[]} or n finite nonzero magnitudes of the variables: the method then
## works on @code{x ./ s}, s the power of two nearest @code{TypicalX}.
## @item ScaleProblem
## @qcode{"obj-and-constr"} (default): scale each variable with finite,
## distinct bounds by @code{ub - lb} (unless @code{ub - lb} exceeds ten times
## @code{max (1, abs (x0))}, x0 held within the bounds: such bounds only fence
## the variable in), and the objective and each constraint
## by its size at the start; @qcode{"bounds"}: the variables only;
## @qcode{"none"}; true and false stand for @qcode{"obj-and-constr"} and
## @qcode{"none"}.  @code{TolCon} applies to the raw values, in your units.
## @item AlwaysHonorConstraints (HonorBounds, true or false)
## @qcode{"bounds"} (default): @var{fun} and @var{nonlcon} are never called
## outside [@var{lb}, @var{ub}]: the run starts from @var{x0} held within
## them and every step of the method stays inside, so the point evaluated is
## the point the method models (a variable with @code{lb == ub} is evaluated
## at that value); @qcode{"none"}: the bounds are constraints like the
## others, which the points on the way may violate.
## @item NoiseStop
## true (default): end the run once its progress is down to the noise in the
## values of @var{fun} (over several reductions of the trust region its
## changes behave as noise, not as a smooth function, at a feasible point),
## exitflag 6; false: run on to @code{TolX}, smaller steps then only sampling
## the noise.
## @item Journal
## the path of a file that keeps every evaluation, so that a run killed,
## crashed or interrupted with Ctrl-C resumes exactly where it stopped when
## the same call is made again (@code{[]}: none; an empty string is
## refused). A journal of another problem is refused before any evaluation;
## one written with another @var{fun} or @var{nonlcon} is refused when their
## values at the start differ from the journal's, bit for bit. A function
## that changed only away from the start cannot be detected: after such a
## change remove the journal or name another one.
## @item Algorithm
## the method: @qcode{"cobyla"} (default), linear models on n + 1 points,
## the fewest evaluations to start with and steady on kinks and noise;
## @qcode{"quadratic"}, quadratic models on 2n + 1 points and trust-region
## SQP steps, often far fewer evaluations on smooth curved problems, at more
## work of its own per evaluation (dense algebra of order n^3: for up to a
## few dozen variables).  fmincon's @qcode{"interior-point"},
## @qcode{"sqp"}, @qcode{"sqp-legacy"}, @qcode{"active-set"} and
## @qcode{"trust-region-reflective"} need derivatives: they run the
## default.  A journal records the method; a resume with the other one is
## refused.
## @item TolFun, UseParallel, @dots{}
## accepted and not used: TolFun (FunctionTolerance,
## OptimalityTolerance), UseParallel, GradObj
## (SpecifyObjectiveGradient), GradConstr (SpecifyConstraintGradient),
## DerivativeCheck (CheckGradients), Diagnostics, LargeScale, FinDiffType
## (FiniteDifferenceType), FinDiffRelStep (FiniteDifferenceStepSize),
## DiffMaxChange, DiffMinChange, Hessian (HessianApproximation), HessFcn
## (HessianFcn), HessMult (HessianMultiplyFcn), HessPattern, InitBarrierParam,
## BarrierParamUpdate, EnableFeasibilityMode, MaxPCGIter, MaxProjCGIter,
## MaxSQPIter, PrecondBandWidth, RelLineSrchBnd, RelLineSrchBndDuration,
## SubproblemAlgorithm, TolConSQP, TolPCG, TolProjCG (ProjectionCGTolerance),
## TolProjCGAbs (ProjectionCGAbsTolerance).  A method without derivatives has
## no gradients, Hessians or finite differences, and the
## run ends on @code{TolX}, @code{MaxFunEvals} and @code{MaxIter}, not on a
## test on f.  One run is one sequence of evaluations: runs
## from many starts in worker sessions are @code{tamrimultistart}'s
## @code{ms.UseParallel}.
## @end table
##
## Ctrl-C interrupts a run and returns to the prompt, saying how far the run
## had come.  An error in @var{fun} or @var{nonlcon} comes back as
## @samp{tamrimin: FUN failed at evaluation N: } followed by its own message,
## with its own identifier and stack, so that @code{try}/@code{catch} finds
## it.
##
## Example: the distance from the origin to the parabola
## @code{x(2) = x(1)^2 - 1}, inside the box [-2, 2]^2:
##
## @example
## @group
## nonlcon = @@(x) deal ([], x(2) - x(1)^2 + 1);
## [x, fval, exitflag] = tamrimin (@@(x) x(1)^2 + x(2)^2, [1; 1], ...
##                                 [], [], [], [], [-2; -2], [2; 2], nonlcon)
## @end group
## @end example
##
## @noindent
## gives @code{x = [0.7071; -0.5000]}, @code{fval = 0.7500} and
## @code{exitflag = 1}.
##
## @seealso{fminsearch, optimset, sqp}
## @end deftypefn

function [x, fval, exitflag, output, lambda] = tamrimin (fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options)

  ## The call forms live here; everything else (the checks, the run, the
  ## messages) is the oct-file's, which reads the arguments as they are.
  if (nargin == 1 && ischar (fun) && strcmp (fun, "defaults"))
    ## The names come from the oct-file (whose PKG_ADD tells optimset):
    ## without it, none.
    if (exist ("__tamrimin_run__") == 3)
      x = __tamrimin_run__ ("defaults");
    else
      x = struct ();
    endif
    return;
  endif
  if ((nargin < 2 && ! (nargin == 1 && isstruct (fun))) || nargin > 10)
    print_usage ();
  endif
  if (nargin < 2), x0 = []; endif
  if (nargin < 3), A = []; endif
  if (nargin < 4), b = []; endif
  if (nargin < 5), Aeq = []; endif
  if (nargin < 6), beq = []; endif
  if (nargin < 7), lb = []; endif
  if (nargin < 8), ub = []; endif
  if (nargin < 9), nonlcon = []; endif
  if (nargin < 10), options = []; endif
  [x, fval, exitflag, output, lambda] = __tamrimin_run__ (nargout, nargin, fun, x0, A, b, ...
                                                          Aeq, beq, lb, ub, nonlcon, options);

endfunction

%!demo
%! ## Hock and Schittkowski's problem 71: bounds, a nonlinear inequality and
%! ## an equality; the best known objective is 17.0140173.
%! fun = @(x) x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
%! nonlcon = @(x) deal (25 - prod (x), sum (x.^2) - 40);
%! opts = optimset ("Display", "final", "TolX", 1e-8);
%! [x, fval] = tamrimin (fun, [1; 5; 5; 1], [], [], [], [], ones (4, 1), 5 * ones (4, 1), nonlcon, opts)

%!demo
%! ## The lowest point of the plane x + y on the unit disc, -sqrt(2) at
%! ## -[1; 1] / sqrt(2), with a line of the table at the start, at each new
%! ## trust-region radius and at the end.
%! opts = optimset ("Display", "iter", "TolX", 1e-5);
%! disc = @(x) deal (x(1)^2 + x(2)^2 - 1, []);
%! [x, fval] = tamrimin (@(x) x(1) + x(2), [0; 0], [], [], [], [], [], [], disc, opts)

%!demo
%! ## A linear program: maximise x + 2y with x + y <= 4, x + 3y <= 6, x, y >= 0.
%! [x, fval, exitflag] = tamrimin (@(x) -x(1) - 2 * x(2), [0; 0], [1 1; 1 3], [4; 6], ...
%!                                 [], [], [0; 0], [])

%!test
%! ## Bounds only: the minimum of a shifted paraboloid clipped by the box.
%! [x, fval, exitflag] = tamrimin (@(x) (x(1) - 3)^2 + (x(2) + 1)^2, [0; 0], ...
%!                                 [], [], [], [], [-1; 0], [2; 2]);
%! assert (x, [2; 0], 1e-5);
%! assert (fval, 2, 1e-5);
%! assert (exitflag, 1);

%!test
%! ## Hock and Schittkowski's problem 71.
%! fun = @(x) x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
%! nonlcon = @(x) deal (25 - prod (x), sum (x.^2) - 40);
%! [x, fval, exitflag, output] = tamrimin (fun, [1; 5; 5; 1], [], [], [], [], ...
%!     ones (4, 1), 5 * ones (4, 1), nonlcon, optimset ("TolX", 1e-8));
%! assert (fval, 17.0140173, 1e-6);
%! assert (x, [1; 4.7429994; 3.8211503; 1.3794082], 1e-5);
%! assert (exitflag, 1);
%! assert (output.constrviolation <= 1e-6);
%! assert (output.funcCount, output.computedCount);

%!test
%! ## x keeps the shape of x0; a row start and linear equalities.
%! [x, fval] = tamrimin (@(x) sum (x.^2), [3 1 2], [], [], [1 1 1], 3);
%! assert (size (x), [1 3]);
%! assert (x, [1 1 1], 1e-5);

%!test
%! ## The names of options in any case; optimset knows them.
%! opts = optimset ("tolx", 1e-9, "maxfunevals", 7, "display", "off");
%! assert (isfield (opts, "TolX") && isfield (opts, "MaxFunEvals"));
%! [~, ~, exitflag, output] = tamrimin (@(x) sum (x.^2), [1; 1], [], [], [], [], [], [], [], opts);
%! assert (exitflag, 0);
%! assert (output.funcCount, 7);

%!function y = fun (x)
%!  y = x(1) + x(2);
%!endfunction
%!function [c, ceq] = sum_at_most_one (x)
%!  c = fun (x) - 1;
%!  ceq = [];
%!endfunction
%!function y = fun_plus_one (x)
%!  y = fun (x) + 1;
%!endfunction

%!test
%! ## The user's functions never see tamrimin's variables (its argument fun
%! ## among them): in Octave every function has a scope of its own. The
%! ## constraint calls the function fun, not tamrimin's argument.
%! [x, ~, exitflag, output] = tamrimin (@(x) (x(1) - 3)^2 + (x(2) - 3)^2, [0; 0], ...
%!     [], [], [], [], [], [], @sum_at_most_one);
%! assert (x, [0.5; 0.5], 1e-5);
%! assert (exitflag, 1);
%! assert (output.constrviolation <= 1e-6);
%! ## A function given as fun that calls fun: no recursion.
%! x = tamrimin (@fun_plus_one, [1; 2], [], [], [], [], [0; 0], [3; 3]);
%! assert (x, [0; 0], 1e-5);

%!function stop = watch_states (x, values, state)
%!  global tamrimin_states
%!  tamrimin_states{end+1} = state;
%!  stop = values.funccount >= 5;
%!endfunction

%!test
%! ## An output function stops the run; it sees init, iter and done.
%! global tamrimin_states
%! tamrimin_states = {};
%! [~, ~, exitflag, output] = tamrimin (@(x) sum (x.^2), [1; 1], [], [], [], [], [], [], [], ...
%!                                      optimset ("OutputFcn", @watch_states));
%! assert (exitflag, -1);
%! assert (output.funcCount, 5);
%! assert (tamrimin_states, {"init", "iter", "iter", "iter", "iter", "done"});
%! clear -global tamrimin_states

%!function draw_nothing (x, values, state)
%!  global tamrimin_drawn
%!  tamrimin_drawn(end+1) = values.funccount;
%!endfunction

%!test
%! ## A plot function need not return anything; it sees every evaluation.
%! global tamrimin_drawn
%! tamrimin_drawn = [];
%! [~, ~, ~, output] = tamrimin (@(x) sum (x.^2), [1; 1], [], [], [], [], [], [], [], ...
%!                               optimset ("PlotFcns", {@draw_nothing}, "MaxFunEvals", 6, "Display", "off"));
%! assert (tamrimin_drawn, [1:6, 6]);
%! clear -global tamrimin_drawn

%!test
%! ## Display "off" prints nothing; "final" one summary.
%! out = evalc ("tamrimin (@(x) x^2, 1, [], [], [], [], [], [], [], optimset ('Display', 'off'));");
%! assert (out, "");
%! out = evalc ("tamrimin (@(x) x^2, 1, [], [], [], [], [], [], [], optimset ('Display', 'final'));");
%! assert (! isempty (strfind (out, "tamrimin: The trust-region radius reached")));

%!test
%! ## The example of the help text.
%! nonlcon = @(x) deal ([], x(2) - x(1)^2 + 1);
%! [x, fval, exitflag] = tamrimin (@(x) x(1)^2 + x(2)^2, [1; 1], ...
%!                                 [], [], [], [], [-2; -2], [2; 2], nonlcon);
%! assert (x, [sqrt(0.5); -0.5], 1e-4);
%! assert (fval, 0.75, 1e-5);
%! assert (exitflag, 1);

%!test
%! ## fun by name, as fminsearch takes it.
%! [x, fval] = tamrimin ("sumsq", [1; 2], [], [], [], [], [], [], [], optimset ("Display", "off"));
%! assert (x, [0; 0], 1e-5);

%!test
%! ## Display "iter": a short table of the best point, whatever the length
%! ## of the run; its last line is the last evaluation's.
%! rosen = @(x) 100 * (x(2) - x(1)^2)^2 + (1 - x(1))^2;
%! cmd = "[~, ~, ~, o] = tamrimin (rosen, [-1; 2], [], [], [], [], [], [], [], optimset ('Display', 'iter', 'MaxFunEvals', 450, 'TolX', 1e-12));";
%! out = evalc (cmd);
%! lines = strsplit (strtrim (out), "\n");
%! assert (strtrim (lines{1}), "Iteration  Func-count     Best f(x)     Violation        Radius");
%! rows = regexp (out, '^ +(\d+) +(\d+)  ', 'tokens', 'lineanchors');
%! counts = cellfun (@(t) str2double (t{2}), rows);
%! assert (counts(1), 1);
%! assert (counts(end), 450);
%! assert (all (diff (counts) > 0) && numel (counts) < 60);
%! ## An iteration per step after the first simplex of three points, the
%! ## table's column included.
%! assert (o.iterations, o.funcCount - 3);
%! iters = cellfun (@(t) str2double (t{1}), rows);
%! assert (iters, max (counts - 3, 0));
%! assert (! isempty (strfind (out, "tamrimin: The limit on the number of evaluations was reached.")));

%!error <Invalid call to tamrimin> tamrimin (@(x) x)
%!error <FUN must be a function handle> tamrimin (3, 1)
%!error <X0 must be a real array> tamrimin (@(x) x, "a")
%!error <X0 must not be empty> tamrimin (@(x) x, [])
%!error <X0 must be finite> tamrimin (@(x) x, [1 NaN])
%!error <A must have 2 columns> tamrimin (@(x) x(1), [1 1], [1 2 3], 1)
%!error <B must be a vector of 1 entry> tamrimin (@(x) x(1), [1 1], [1 2], [1 2])
%!error <LB\(2\) = 3 exceeds UB\(2\) = 1> tamrimin (@(x) x(1), [1 1], [], [], [], [], [0 3], [2 1])
%!error <LB must be \[\] or a vector of 2 entries> tamrimin (@(x) x(1), [1 1], [], [], [], [], 1)
%!error <NONLCON must be a function handle> tamrimin (@(x) x(1), [1 1], [], [], [], [], [], [], 5)
%!error <OPTIONS must be a struct> tamrimin (@(x) x(1), 1, [], [], [], [], [], [], [], 5)
%!error <options.Display must be> tamrimin (@(x) x(1), 1, [], [], [], [], [], [], [], struct ("Display", "loud"))
%!error <options.Bogus is not an option> tamrimin (@(x) x(1), 1, [], [], [], [], [], [], [], struct ("Bogus", 1))
%!error <FUN returned a 2x1 double array at evaluation 1> tamrimin (@(x) x, [1; 1])
%!error <NONLCON returned 2 values of C at evaluation 2, 1 at the first> tamrimin (@(x) x, 1, [], [], [], [], [], [], @(x) deal (ones (1 + (x != 1), 1), []))
