## Every bad input ends in an error that names tamrimin and what is wrong,
## in the user's terms, before any evaluation of a function that counts
## its calls. Each case: the arguments after fun (fun first when given as
## "FUN"), and a pattern of the message.
1;
function f = counted (x)
  global calls
  calls += 1;
  f = sum (x(:).^2);
endfunction

function no_stop_value (x, values, state)
endfunction

global calls
calls = 0;
f = @(x) counted (x);
o = @(varargin) struct (varargin{:});
cases = {
  ## the calling form
  {},                                        'Invalid call to tamrimin'
  {1, [], [], [], [], [], [], [], [], 1},    'called with too many inputs'
  ## fun and x0
  {"FUN", 3, 1},                             'FUN must be a function handle or the name of a function'
  {"FUN", {@sin}, 1},                        'FUN must be a function handle'
  {"FUN", @no_such_fun, 1},                  '^tamrimin: FUN is @no_such_fun, which names no function \(is it spelt right'
  {"FUN", "no_such_fun", 1},                 '^tamrimin: FUN is @no_such_fun, which names no function'
  {[1 1], [], [], [], [], [], [], @no_such_con}, '^tamrimin: NONLCON is @no_such_con, which names no function'
  {1, [], [], [], [], [], [], [], o("OutputFcn", {{@sin, @no_such_out}})}, '^tamrimin: options.OutputFcn\{2\} is @no_such_out, which names no function'
  {"a"},                                     'X0 must be a real array'
  {[1+2i 1]},                                'X0 must be a real array'
  {sparse([1 1])},                           'X0 must be a real array'
  {[]},                                      'X0 must not be empty'
  {[1 Inf]},                                 'X0 must be finite \(entry 2 is Inf\)'
  ## linear constraints
  {[1 1], [1 2 3], 1},                       'A must have 2 columns \(one per variable\), not 3'
  {[1 1], [1 2], [1 2]},                     'B must be a vector of 1 entry \(one per row of A\)'
  {[1 1], [1 2; 3 4], 1},                    'B must be a vector of 2 entries'
  {[1 1], [1 NaN], 1},                       'A must be finite'
  {[1 1], [1 2], Inf},                       'B must be finite'
  {[1 1], "ab", 1},                          'A must be a real matrix'
  {[1 1], [], [], [1 2 3], 1},               'AEQ must have 2 columns'
  {[1 1], [], [], [1 2], []},                'BEQ must be a vector of 1 entry \(one per row of AEQ\)'
  {[1 1], [], [], ones(2,2,2), [1; 1]},      'AEQ must be a real matrix'
  ## bounds
  {[1 1], [], [], [], [], 1},                'LB must be \[\] or a vector of 2 entries'
  {[1 1], [], [], [], [], [], [1 2 3]},      'UB must be \[\] or a vector of 2 entries'
  {[1 1], [], [], [], [], [0 NaN]},          'LB\(2\) must not be NaN'
  {[1 1], [], [], [], [], [0 Inf]},          'LB\(2\) must not be Inf'
  {[1 1], [], [], [], [], [], [-Inf 0]},     'UB\(1\) must not be -Inf'
  {[1 1], [], [], [], [], [0 3], [2 1]},     'LB\(2\) = 3 exceeds UB\(2\) = 1'
  {[1 1], [], [], [], [], "ab"},             'LB must be a real vector'
  ## nonlcon and options
  {[1 1], [], [], [], [], [], [], 5},        'NONLCON must be a function handle'
  {1, [], [], [], [], [], [], [], 5},        'OPTIONS must be a struct from optimset'
  {1, [], [], [], [], [], [], [], o("Display", "loud")},       'options.Display must be "off", "none", "notify", "final" or "iter" \(or "notify-detailed", "final-detailed", "iter-detailed"\)'
  {1, [], [], [], [], [], [], [], o("Display", "off-detailed")}, 'options.Display must be "off", "none"'
  {1, [], [], [], [], [], [], [], o("StepTolerance", 0)},      'options.StepTolerance must be a finite real >= 1e-150'
  {1, [], [], [], [], [], [], [], o("MaxFunctionEvaluations", 0)}, 'options.MaxFunctionEvaluations must be a positive integer'
  {1, [], [], [], [], [], [], [], o("ConstraintTolerance", -1)}, 'options.ConstraintTolerance must be a finite real >= 0'
  {1, [], [], [], [], [], [], [], o("HonorBounds", "bounds")}, 'options.HonorBounds must be true or false'
  {1, [], [], [], [], [], [], [], o("ObjectiveLimit", NaN)},   'options.ObjectiveLimit must be a real or -Inf'
  {1, [], [], [], [], [], [], [], o("ObjectiveLimit", "low")}, 'options.ObjectiveLimit must be a real or -Inf'
  {1, [], [], [], [], [], [], [], o("PlotFcn", 3)},            'options.PlotFcn must be a function handle or a cell array'
  {1, [], [], [], [], [], [], [], o("TolX", 1e-8, "StepTolerance", 1e-8)}, 'options.TolX and options.StepTolerance are the same option, set twice'
  {1, [], [], [], [], [], [], [], o("StepTolerence", 1e-8)},   'options.StepTolerence is not an option of tamrimin: did you mean StepTolerance\? \(known: Display.*StepTolerance.*Algorithm'
  {1, [], [], [], [], [], [], [], o("maxfuneval", 10)},       'options.maxfuneval is not an option of tamrimin: did you mean MaxFunEvals\? \(known: '
  {1, [], [], [], [], [], [], [], o("ConstrTol", 1e-8)},      'options.ConstrTol is not an option of tamrimin \(known: '
  ## fmincon's problem structure
  {"FUN", struct("x0", 1)},                                   'PROBLEM.objective is missing'
  {"FUN", struct("objective", @(x) x^2)},                     'PROBLEM.x0 is missing'
  {"FUN", struct("objective", @(x) x^2, "x0", 1, "solver", "fminsearch")}, 'PROBLEM.solver must be "fmincon" or "tamrimin"'
  {"FUN", struct("objective", @(x) x^2, "x0", 1, "A", 1)},    'PROBLEM.A is not a field of a problem structure \(known: objective, x0, Aineq, bineq, Aeq, beq, lb, ub, nonlcon, solver, options\)'
  {1, [], [], [], [], [], [], [], o("FunValCheck", 1)},        'options.FunValCheck must be "off", "on"'
  {1, [], [], [], [], [], [], [], o("MaxFunEvals", 0)},        'options.MaxFunEvals must be a positive integer'
  {1, [], [], [], [], [], [], [], o("MaxFunEvals", 2.5)},      'options.MaxFunEvals must be'
  {1, [], [], [], [], [], [], [], o("MaxFunEvals", "lots")},   'options.MaxFunEvals must be'
  {1, [], [], [], [], [], [], [], o("TolX", 0)},               'options.TolX must be a finite real >= 1e-150'
  {1, [], [], [], [], [], [], [], o("TolX", NaN)},             'options.TolX must be'
  {1, [], [], [], [], [], [], [], o("InitTrustRegionRadius", -1)}, 'options.InitTrustRegionRadius must be'
  {1e300, [], [], [], [], [], [], [], o("InitTrustRegionRadius", 1)}, 'InitTrustRegionRadius = 1 cannot move X0\(1\) = 1e\+300'
  {1e300},                                    'the initial trust-region radius 0.5 \(the default of options.InitTrustRegionRadius\) cannot move X0\(1\) = 1e\+300: set InitTrustRegionRadius or TypicalX'
  {0, [], [], [], [], 1e300, [], [], o("AlwaysHonorConstraints", "bounds")}, 'the initial trust-region radius 0.5 \(the default of options.InitTrustRegionRadius\) cannot move X0\(1\) = 1e\+300: set InitTrustRegionRadius or TypicalX'
  {1e170, [], [], [], [], [], [], [], o("TypicalX", 1e10)},     'measured in units of each variable.s scale, cannot move X0\(1\) = 1e\+170: its scale 8.58993e\+09, from options.TypicalX\(1\) = 1e\+10'
  {[1e200 1], [], [], [], [], [0 0], [5e200 1]},                'cannot move X0\(1\) = 1e\+200: its scale .*, from UB\(1\) - LB\(1\) \(ScaleProblem "bounds"\)'
  {1, [], [], [], [], [], [], [], o("TolCon", -1)},            'options.TolCon must be a finite real >= 0'
  {1, [], [], [], [], [], [], [], o("TypicalX", [1 2])},       'options.TypicalX must be \[\] or 1 finite nonzero reals'
  {1, [], [], [], [], [], [], [], o("TypicalX", 0)},           'options.TypicalX must be'
  {1, [], [], [], [], [], [], [], o("ScaleProblem", "all")},   'options.ScaleProblem must be "none", "bounds", "obj-and-constr"'
  {1, [], [], [], [], [], [], [], o("Algorithm", "bfgs")},      'options.Algorithm must be "cobyla", "quadratic" \(or fmincon.s "interior-point", .*which mean "cobyla"\)'
  {1, [], [], [], [], [], [], [], o("AlwaysHonorConstraints", "all")}, 'options.AlwaysHonorConstraints must be "none", "bounds"'
  {1, [], [], [], [], [], [], [], o("Journal", 3)},            'options.Journal must be the path of a file'
  {1, [], [], [], [], [], [], [], o("Journal", "")},           'options.Journal must be the path of a file \(a string that is not empty\)'
  {1, [], [], [], [], [], [], [], o("OutputFcn", 3)},          'options.OutputFcn must be a function handle or a cell array'
  {1, [], [], [], [], [], [], [], o("PlotFcns", {{@sin, 1}})},   'options.PlotFcns must be a function handle or a cell array'
  {1, [], [], [], [], [], [], [], o("Bogus", 1)},              'options.Bogus is not an option of tamrimin \(known: Display'
};
bad = 0;
for i = 1:rows (cases)
  args = cases{i, 1};
  if (! isempty (args) && ischar (args{1}) && strcmp (args{1}, "FUN"))
    args = args(2:end);
  elseif (! isempty (args) || i > 1)
    args = [{f}, args];
  endif
  message = "";
  identifier = "";
  try
    tamrimin (args{:});
  catch err
    message = err.message;
    identifier = err.identifier;
  end_try_catch
  ok = ! isempty (regexp (message, cases{i, 2}, "once")) && ! isempty (identifier) ...
       && calls == 0;
  if (! ok)
    printf ("case %d: expected /%s/, got \"%s\" (%s; %d calls)\n", i, cases{i, 2}, message, ...
            identifier, calls);
    bad += 1;
  endif
  calls = 0;
endfor

## What the user's functions return is checked at the evaluation that
## returns it.
runs = {
  {@(x) x, [1; 1]},                                             'FUN returned a 2x1 double array at evaluation 1, a real scalar expected'
  {@(x) "a", 1},                                                'FUN returned a value of type char at evaluation 1, a real scalar expected'
  {@(x) {1}, 1},                                                'FUN returned a value of type cell at evaluation 1'
  {@(x) struct ("f", 1), 1},                                    'FUN returned a value of type struct at evaluation 1'
  {@(x) 1i, 1, [], [], [], [], [], [], [], o("FunValCheck", "on")},  'FUN returned a complex value at evaluation 1 \(FunValCheck is "on"\)'
  {@(x) NaN, 1, [], [], [], [], [], [], [], o("FunValCheck", "on")}, 'evaluation 1: the objective is NaN \(FunValCheck is "on"\)'
  {@(x) x^2, 1, [], [], [], [], [], [], @(x) deal ([-1; Inf], []), o("FunValCheck", "on")}, 'evaluation 1: c\(2\) is \+Inf \(FunValCheck is "on"\)'
  {@(x) x^2, 1, [], [], [], [], [], [], @(x) deal ([], [0; NaN]), o("FunValCheck", "on")}, 'evaluation 1: ceq\(2\) is NaN \(FunValCheck is "on"\)'
  {@(x) x^2, 1, [], [], [], [], [], [], @(x) deal ("c", [])},  'NONLCON returned a value of type char as C at evaluation 1'
  {@(x) x^2, 1, [], [], [], [], [], [], @(x) deal (sparse (1), [])}, 'NONLCON returned a 1x1 sparse double matrix as C at evaluation 1, a real vector \(not sparse\) or \[\] expected'
  {@(x) sparse (x^2), 1},                                       'FUN returned a 1x1 sparse double matrix at evaluation 1, a real scalar expected'
  {@(x) x^2, 1, [], [], [], [], [], [], @(x) deal (ones (1 + (x != 1), 1), [])}, 'NONLCON returned 2 values of C at evaluation 2, 1 at the first evaluation'
  {@(x) x^2, 1, [], [], [], [], [], [], [], o("OutputFcn", @(x, v, s) "no")}, 'OutputFcn returned a value of type char at state "init" \(evaluation 1\)'
  {@(x) x^2, 1, [], [], [], [], [], [], [], o("OutputFcn", @no_stop_value)}, 'options.OutputFcn no_stop_value returns nothing: a stop value expected'
  {@(x) x^2, 1, [], [], [], [], [], [], [], o("Journal", "/nonexistent-dir/j")}, 'options.Journal'
};
for i = 1:rows (runs)
  message = "";
  try
    tamrimin (runs{i, 1}{:});
  catch err
    message = err.message;
  end_try_catch
  if (isempty (regexp (message, ['^tamrimin: .*' runs{i, 2}], "once")))
    printf ("run %d: expected /%s/, got \"%s\"\n", i, runs{i, 2}, message);
    bad += 1;
  endif
endfor

## An error in the user's function reaches the user with its identifier
## and its stack, said to come from there and at which evaluation.
function f = diverges (x)
  if (x > 1.2)
    error ("Sim:diverged", "the simulation diverged at t = %g", 3.5);
  endif
  f = (x - 2)^2;
endfunction
function [c, ceq] = constraint_fails (x)
  error ("Sim:mesh", "no mesh");
endfunction
## Each: the call, the user's identifier, the message, the function whose
## frame the stack holds.
users = {
  {@diverges, 1},                                          'Sim:diverged', '^tamrimin: FUN failed at evaluation \d+: the simulation diverged at t = 3.5$', 'diverges'
  {@(x) x^2, 1, [], [], [], [], [], [], @constraint_fails}, 'Sim:mesh',     '^tamrimin: NONLCON failed at evaluation 1: no mesh$',                          'constraint_fails'
};
for i = 1:rows (users)
  through = struct ("message", "", "identifier", "", "stack", struct ("name", {}));
  try
    tamrimin (users{i, 1}{:});
  catch through
  end_try_catch
  if (! strcmp (through.identifier, users{i, 2})
      || isempty (regexp (through.message, users{i, 3}, "once"))
      || ! any (strcmp ({through.stack.name}, users{i, 4})))
    printf ("the user's error %d came through as \"%s\" (%s)\n", i, through.message, through.identifier);
    bad += 1;
  endif
endfor

if (bad > 0)
  error ("%d bad inputs not refused as expected", bad);
endif
disp ("every bad input and bad return refused with its message; the user's errors keep their identifiers and stacks");
