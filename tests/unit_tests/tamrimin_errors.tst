// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// tamrimin's errors: every bad argument or option is refused in the
// standard form before any evaluation; a failing or misbehaving fun or
// nonlcon ends the run with an error carrying its message and the
// evaluation number; nothing is left behind in the session.

global calls
function f = counted(x)
    global calls
    calls = calls + 1;
    f = sum(x.^2);
endfunction
function [c, ceq] = no_constraints(x)
    c = [];
    ceq = [];
endfunction

// Each row: the arguments after fun (as Scilab text), and the message.
o_unknown = optimset(); o_unknown.Foo = 1;
o_typ = optimset(); o_typ.TypicalX = [1 0];
o_rho = optimset(); o_rho.InitTrustRegionRadius = 0;
o_tolcon = optimset(); o_tolcon.TolCon = %nan;
o_scale = optimset(); o_scale.ScaleProblem = "yes";
o_algorithm = struct("Algorithm", "bfgs");
o_honor = optimset(); o_honor.AlwaysHonorConstraints = "all";
o_journal = optimset(); o_journal.Journal = ["a", "b"];
o_big = optimset(); o_big.InitTrustRegionRadius = 2;
o_typ_big = optimset(); o_typ_big.TypicalX = 1e300;
o_bounds = optimset(); o_bounds.ScaleProblem = "bounds"; o_bounds.InitTrustRegionRadius = 0.25;
o_honored = optimset(); o_honored.AlwaysHonorConstraints = "bounds";
cases = [
  "[1 %nan]",                       "Wrong value for input argument #2: Finite values expected."
  "[1 %inf]",                       "Wrong value for input argument #2: Finite values expected."
  "[1 %i]",                         "Wrong type for input argument #2: A real matrix expected."
  "[]",                             "Wrong size for input argument #2: A non-empty matrix expected."
  "ones(2, 2, 2)",                  "Wrong size for input argument #2: A vector or a matrix expected, not an array of 3 dimensions."
  """ab""",                         "Wrong type for input argument #2: A real matrix expected."
  "[1 1], [1 2 3], 1",              "Wrong size for input argument #3: A matrix of 2 columns expected (one per variable)."
  "[1 1], [1 2], [1 2]",            "Wrong size for input argument #4: 1 entry expected (one per row of argument #3)."
  "[1 1], [], 1",                   "Wrong size for input argument #4: 0 entries expected (one per row of argument #3)."
  "[1 1], [1 %nan], 1",             "Wrong value for input argument #3: Finite values expected."
  "[1 1], [1 1], %inf",             "Wrong value for input argument #4: Finite values expected."
  "[1 1], [], [], [1; 1], 1",       "Wrong size for input argument #5: A matrix of 2 columns expected (one per variable)."
  "[1 1], [], [], [1 1], [1 2]",    "Wrong size for input argument #6: 1 entry expected (one per row of argument #5)."
  "[1 1], [], [], ""a"", 1",        "Wrong type for input argument #5: A real matrix expected."
  "[1 1], [], [], [], [], [0 0 0]", "Wrong size for input argument #7: [] or 2 entries expected (one per variable)."
  "1, [], [], [], [], [0 0]",       "Wrong size for input argument #7: [] or 1 entry expected (one per variable)."
  "[1 1], [], [], [], [], [0 %nan]", "Wrong value for input argument #7: entry 2 is Nan."
  "[1 1], [], [], [], [], [%inf 0]", "Wrong value for input argument #7: entry 1 is Inf."
  "[1 1], [], [], [], [], [], [-%inf 0]", "Wrong value for input argument #8: entry 1 is -Inf."
  "[1 1], [], [], [], [], [], %t",  "Wrong type for input argument #8: A real vector expected."
  "[1 1], [], [], [], [], [0 3], [1 2]", "Wrong value for input arguments #7 and #8: lb(2) = 3 exceeds ub(2) = 2."
  "[1 1], [], [], [], [], [], [], 3", "Wrong type for input argument #9: A function or a list starting with a function expected."
  "[1 1], [], [], [], [], [], [], list(1)", "Wrong type for input argument #9: A function or a list starting with a function expected."
  "[1 1], [], [], [], [], [], [], [], 1", "Wrong type for input argument #10: A struct (from optimset) expected."
  "[1 1], [], [], [], [], [], [], [], o_unknown", "Wrong value for input argument #10: unknown option ""Foo"" (known: Display, FunValCheck, MaxFunEvals, MaxIter, TolX, InitTrustRegionRadius, TolCon, ObjectiveLimit, TypicalX, ScaleProblem, AlwaysHonorConstraints, OutputFcn, PlotFcns, Journal, NoiseStop, Algorithm, MaxFunctionEvaluations, MaxIterations, StepTolerance, ConstraintTolerance, HonorBounds, PlotFcn, TolFun, FunctionTolerance, OptimalityTolerance, UseParallel, GradObj, SpecifyObjectiveGradient, GradConstr, SpecifyConstraintGradient, DerivativeCheck, CheckGradients, Diagnostics, LargeScale, FinDiffType, FiniteDifferenceType, FinDiffRelStep, FiniteDifferenceStepSize, DiffMaxChange, DiffMinChange, Hessian, HessianApproximation, HessFcn, HessianFcn, HessMult, HessianMultiplyFcn, HessPattern, InitBarrierParam, BarrierParamUpdate, EnableFeasibilityMode, MaxPCGIter, MaxProjCGIter, MaxSQPIter, PrecondBandWidth, RelLineSrchBnd, RelLineSrchBndDuration, SubproblemAlgorithm, TolConSQP, TolPCG, TolProjCG, TolProjCGAbs, ProjectionCGTolerance, ProjectionCGAbsTolerance)."
  "[1 1], [], [], [], [], [], [], [], optimset(""Display"", ""loud"")", ""
  "[1 1], [], [], [], [], [], [], [], struct(""Display"", ""loud"")", "Wrong value for input argument #10: options.Display must be ""off"", ""none"", ""notify"", ""final"" or ""iter"" (or ""notify-detailed"", ""final-detailed"", ""iter-detailed"")."
  "[1 1], [], [], [], [], [], [], [], struct(""Display"", ""off-detailed"")", "Wrong value for input argument #10: options.Display must be ""off"", ""none"", ""notify"", ""final"" or ""iter"" (or ""notify-detailed"", ""final-detailed"", ""iter-detailed"")."
  "[1 1], [], [], [], [], [], [], [], struct(""StepTolerance"", 0)", "Wrong value for input argument #10: options.StepTolerance must be a finite real >= 1e-150 (no smaller trust-region radius can be reached)."
  "[1 1], [], [], [], [], [], [], [], struct(""MaxFunctionEvaluations"", 0)", "Wrong value for input argument #10: options.MaxFunctionEvaluations must be a positive integer, %inf or ""N*numberofvariables""."
  "[1 1], [], [], [], [], [], [], [], struct(""ConstraintTolerance"", -1)", "Wrong value for input argument #10: options.ConstraintTolerance must be a finite real >= 0."
  "[1 1], [], [], [], [], [], [], [], struct(""HonorBounds"", ""yes"")", "Wrong value for input argument #10: options.HonorBounds must be %t or %f."
  "[1 1], [], [], [], [], [], [], [], struct(""ObjectiveLimit"", %nan)", "Wrong value for input argument #10: options.ObjectiveLimit must be a real or -%inf."
  "[1 1], [], [], [], [], [], [], [], struct(""ObjectiveLimit"", %inf)", "Wrong value for input argument #10: options.ObjectiveLimit must be a real or -%inf."
  "[1 1], [], [], [], [], [], [], [], struct(""ObjectiveLimit"", ""low"")", "Wrong value for input argument #10: options.ObjectiveLimit must be a real or -%inf."
  "[1 1], [], [], [], [], [], [], [], struct(""PlotFcn"", 3)", "Wrong value for input argument #10: options.PlotFcn must be a function or a list of functions."
  "[1 1], [], [], [], [], [], [], [], struct(""TolX"", 1e-8, ""StepTolerance"", 1e-8)", "Wrong value for input argument #10: options.TolX and options.StepTolerance are the same option, set twice."
  "[1 1], [], [], [], [], [], [], [], struct(""StepTolerence"", 1e-8)", ""
  "[1 1], [], [], [], [], [], [], [], struct(""FunValCheck"", 1)", "Wrong value for input argument #10: options.FunValCheck must be ""on"" or ""off""."
  "[1 1], [], [], [], [], [], [], [], optimset(""MaxFunEvals"", 0)", "Wrong value for input argument #10: options.MaxFunEvals must be a positive integer, %inf or ""N*numberofvariables""."
  "[1 1], [], [], [], [], [], [], [], optimset(""MaxFunEvals"", 2.5)", "Wrong value for input argument #10: options.MaxFunEvals must be a positive integer, %inf or ""N*numberofvariables""."
  "[1 1], [], [], [], [], [], [], [], optimset(""MaxFunEvals"", %nan)", "Wrong value for input argument #10: options.MaxFunEvals must be a positive integer, %inf or ""N*numberofvariables""."
  "[1 1], [], [], [], [], [], [], [], optimset(""MaxFunEvals"", ""many"")", "Wrong value for input argument #10: options.MaxFunEvals must be a positive integer, %inf or ""N*numberofvariables""."
  "[1 1], [], [], [], [], [], [], [], optimset(""TolX"", -1)", "Wrong value for input argument #10: options.TolX must be a finite real >= 1e-150 (no smaller trust-region radius can be reached)."
  "[1 1], [], [], [], [], [], [], [], optimset(""TolX"", %inf)", "Wrong value for input argument #10: options.TolX must be a finite real >= 1e-150 (no smaller trust-region radius can be reached)."
  "[1 1], [], [], [], [], [], [], [], optimset(""TolX"", 0)", "Wrong value for input argument #10: options.TolX must be a finite real >= 1e-150 (no smaller trust-region radius can be reached)."
  "[1 1], [], [], [], [], [], [], [], optimset(""TolX"", 1e-200)", "Wrong value for input argument #10: options.TolX must be a finite real >= 1e-150 (no smaller trust-region radius can be reached)."
  "[1 1], [], [], [], [], [], [], [], o_rho", "Wrong value for input argument #10: options.InitTrustRegionRadius must be a finite real >= 1e-150 (no smaller trust-region radius can be reached)."
  "[1 1], [], [], [], [], [], [], [], o_tolcon", "Wrong value for input argument #10: options.TolCon must be a finite real >= 0."
  "[1 1], [], [], [], [], [], [], [], o_typ", "Wrong value for input argument #10: options.TypicalX must be [] or 2 finite nonzero reals."
  "[1 1], [], [], [], [], [], [], [], o_scale", "Wrong value for input argument #10: options.ScaleProblem must be ""none"", ""bounds"" or ""obj-and-constr""."
  "[1 1], [], [], [], [], [], [], [], o_algorithm", "Wrong value for input argument #10: options.Algorithm must be ""cobyla"" or ""quadratic"" (or fmincon''s ""interior-point"", ""sqp"", ""sqp-legacy"", ""active-set"", ""trust-region-reflective"", which mean ""cobyla"")."
  "[1 1], [], [], [], [], [], [], [], o_honor", "Wrong value for input argument #10: options.AlwaysHonorConstraints must be ""bounds"" or ""none""."
  "[1 1], [], [], [], [], [], [], [], o_journal", "Wrong value for input argument #10: options.Journal must be the path of a file (a string that is not empty)."
  "[1 1], [], [], [], [], [], [], [], optimset(""OutputFcn"", 3)", "Wrong value for input argument #10: options.OutputFcn must be a function or a list of functions."
  "[1 1], [], [], [], [], [], [], [], optimset(""PlotFcns"", list(counted, 2))", "Wrong value for input argument #10: options.PlotFcns must be a function or a list of functions."
  "[1 1e300]",                      "the initial trust-region radius 0.5 (the default of options.InitTrustRegionRadius) cannot move x0(2) = 1e+300: set InitTrustRegionRadius or TypicalX."
  "[1 1e300], [], [], [], [], [], [], [], o_big", "Wrong value for input argument #10: options.InitTrustRegionRadius = 2 cannot move x0(2) = 1e+300; give a larger radius or TypicalX."
  "1e300, [], [], [], [], [], [], [], o_typ_big", "the initial trust-region radius 0.5 (the default of options.InitTrustRegionRadius), measured in units of each variable''s scale, cannot move x0(1) = 1e+300: its scale 1.34078e+154, from options.TypicalX(1) = 1e+300 (a power of two, at most 2^512), leaves it at 7.45834e+145 units. Set a larger InitTrustRegionRadius."
  "[0 1], [], [], [], [], [1e300 0], [], [], o_honored", "the initial trust-region radius 0.5 (the default of options.InitTrustRegionRadius) cannot move x0(1) = 1e+300: set InitTrustRegionRadius or TypicalX."
  "[1e170 1], [], [], [], [], [0 0], [2e170 4], [], o_bounds", "options.InitTrustRegionRadius = 0.25, measured in units of each variable''s scale, cannot move x0(1) = 1e+170: its scale 1.34078e+154, from ub(1) - lb(1) (ScaleProblem ""bounds"") (a power of two, at most 2^512), leaves it at 7.45834e+15 units. Set a larger InitTrustRegionRadius."
];
for k = 1:size(cases, 1)
    calls = 0;
    instruction = "tamrimin(counted, " + cases(k, 1) + ")";
    try
        execstr(instruction);
        error("accepted: " + instruction);
    catch
        message = lasterror();
    end
    if cases(k, 2) <> "" then
        assert_checkequal(message, "tamrimin: " + cases(k, 2));
    end
    assert_checkequal(calls, 0);
end

// So many variables that the default MaxFunEvals, 1000 per variable,
// passes what the method counts: capped as a given limit is, the run
// gets as far as its workspace, which memory refuses, as in Octave.
assert_checkerror("tamrimin(counted, zeros(1, 3e6))", "tamrimin: out of memory.");

// fun itself: not a function, and the number of arguments.
assert_checkerror("tamrimin(""counted"", [1 1])", ..
    "tamrimin: Wrong type for input argument #1: A function or a list starting with a function expected.");
assert_checkerror("tamrimin(list(), [1 1])", ..
    "tamrimin: Wrong type for input argument #1: A function or a list starting with a function expected.");
assert_checkerror("tamrimin(counted)", ..
    "tamrimin: Wrong number of input arguments: 2 to 10 expected.");
assert_checkerror("tamrimin(counted, 1, [], [], [], [], [], [], [], [], 11)", ..
    "tamrimin: Wrong number of input arguments: 2 to 10 expected.");
assert_checkerror("[a, b, c, d, e, f] = tamrimin(counted, 1)", ..
    "tamrimin: Wrong number of output arguments: 1 to 5 expected.");

// ---- A failing or misbehaving fun or nonlcon -------------------------
function f = fails_at(x, k, text)
    global calls
    calls = calls + 1;
    if calls == k then
        error(text);
    end
    f = sum(x.^2);
endfunction
function [c, ceq] = con_fails_at(x, k)
    global calls
    if calls == k then
        error("constraint model diverged");
    end
    c = x(1) - 5;
    ceq = [];
endfunction
function f = returns(x, value)
    global calls
    calls = calls + 1;
    f = sum(x.^2);
    if calls == 2 then
        f = value;
    end
endfunction
function [c, ceq] = con_returns(x, c_value, ceq_value)
    global calls
    c = [];
    ceq = [];
    if calls == 2 then
        c = c_value;
        ceq = ceq_value;
    end
endfunction
function [c, ceq] = con_unassigned(x)
    c = [];
endfunction
calls = 0;
assert_checkerror("tamrimin(list(fails_at, 1, ""bad start""), [1 1])", ..
                  "tamrimin: fun failed at evaluation 1: bad start");
calls = 0;
assert_checkerror("tamrimin(list(fails_at, 4, ""diverged""), [1 1])", ..
                  "tamrimin: fun failed at evaluation 4: diverged");
assert_checkequal(calls, 4);
calls = 0;
assert_checkerror("tamrimin(counted, [1 1], [], [], [], [], [], [], list(con_fails_at, 3))", ..
                  "tamrimin: nonlcon failed at evaluation 3: constraint model diverged");
rows = list();
rows($ + 1) = list(list(returns, "x"), [], "fun returned a value of type string at evaluation 2, a real number expected.");
rows($ + 1) = list(list(returns, [1 2]), [], "fun returned a 1x2 matrix at evaluation 2, a real number expected.");
rows($ + 1) = list(list(returns, []), [], "fun returned a 0x0 matrix at evaluation 2, a real number expected.");
rows($ + 1) = list(counted, list(con_returns, [1 2], []), "nonlcon returned 2 values of c at evaluation 2, 0 at the first evaluation.");
rows($ + 1) = list(counted, list(con_returns, [], 1), "nonlcon returned 1 values of ceq at evaluation 2, 0 at the first evaluation.");
rows($ + 1) = list(counted, list(con_returns, "c", []), "nonlcon returned a value of type string as c at evaluation 2, a real vector or [] expected.");
// An array of more dimensions is read as its values, as in Octave.
rows($ + 1) = list(counted, list(con_returns, [], zeros(1, 1, 2)), "nonlcon returned 2 values of ceq at evaluation 2, 0 at the first evaluation.");
for k = 1:size(rows)
    calls = 0;
    f = rows(k)(1);
    nl = rows(k)(2);
    assert_checkerror("tamrimin(f, [1 1], [], [], [], [], [], [], nl)", "tamrimin: " + rows(k)(3));
end
calls = 0;
assert_checkerror("tamrimin(counted, [1 1], [], [], [], [], [], [], con_unassigned)", ..
                  "tamrimin: nonlcon failed at evaluation 1: Undefined variable ''ceq'' in function ''con_unassigned''.");
// An output function that fails.
function stop = out_fails(x, optimValues, state)
    if optimValues.funccount == 2 then
        error("plot window closed");
    end
    stop = %f;
endfunction
assert_checkerror("tamrimin(counted, [1 1], [], [], [], [], [], [], [], optimset(""OutputFcn"", out_fails))", ..
                  "tamrimin: OutputFcn failed at evaluation 2: plot window closed");
// Output and plot functions whose result is not a stop value (a boolean
// or a real scalar, as for fminsearch); a plot function may have no
// output at all, as Scilab's own have.
function stop = says_no(x, optimValues, state)
    stop = "no";
endfunction
function stop = pair_at_done(x, optimValues, state)
    stop = %f;
    if state == "done" then
        stop = [%f %f];
    end
endfunction
function returns_nothing(x, optimValues, state)
endfunction
stops = [
  "optimset(""OutputFcn"", says_no)",        "OutputFcn says_no returned a value of type string at state ""init"" (evaluation 1)"
  "optimset(""PlotFcns"", says_no)",         "PlotFcns says_no returned a value of type string at state ""init"" (evaluation 1)"
  "optimset(""OutputFcn"", pair_at_done)",   "OutputFcn pair_at_done returned a 1x2 boolean matrix at state ""done"" (evaluation 1)"
];
for k = 1:size(stops, 1)
    name = strsplit(stops(k, 2), " ")(2);
    assert_checkerror("tamrimin(counted, [1 1], [], [], [], [], [], [], [], " + ..
                      strsubst(stops(k, 1), ")", ", ""MaxFunEvals"", 1)") + ")", ..
                      "tamrimin: " + stops(k, 2) + ": a boolean or a real scalar expected, as in stop = " + ..
                      name + "(x, optimValues, state).");
end
// An output function that declares no stop value is refused before any
// evaluation; a plot function needs none.
calls = 0;
assert_checkerror("tamrimin(counted, [1 1], [], [], [], [], [], [], [], optimset(""OutputFcn"", returns_nothing))", ..
                  "tamrimin: Wrong value for input argument #10: options.OutputFcn returns_nothing returns nothing: a stop value expected, as in stop = f(x, optimValues, state).");
assert_checkequal(calls, 0);
x = tamrimin(counted, [1 1], [], [], [], [], [], [], [], optimset("PlotFcns", returns_nothing, "Display", "off"));

// ---- Nothing left behind ----------------------------------------------
k = 0;
before = [];
before = gsort(who("local"));
for k = 1:20
    calls = 0;
    try
        tamrimin(list(fails_at, 3, "x"), [1 1]);
    catch
    end
end
after = gsort(who("local"));
assert_checkequal(size(setdiff(after, [before; "after"]), "*"), 0);
// And a run still works afterwards, with the same result as before.
calls = 0;
x1 = tamrimin(counted, [1 1], [], [], [], [], [], [], [], optimset("Display", "off"));
calls = 0;
x2 = tamrimin(counted, [1 1], [], [], [], [], [], [], [], optimset("Display", "off"));
assert_checkequal(x1, x2);

// ---- An error that nothing catches, inside fun ---------------------------
// Scilab's traceback shows fun, its line and its file, then the line of
// the macro tamrimin that ran it, then the callers, as if the macro had
// called fun itself.
exec(tamri_getpath() + "/tests/unit_tests/traceback.sce", -1);
mputl(["function f = failing(x)"
       "    f = x(1);"
       "    if f > 0 then"
       "    end"
       "    error(""my own failure"");"
       "endfunction"
       "function r = caller(direct)"
       "    if direct then, r = failing([1 1]); else, r = tamrimin(failing, [1 1]); end"
       "endfunction"], TMPDIR + "/tamri_failing.sci");
direct = tamri_traceback(TMPDIR + "/tamri_failing.sci", "caller(%t)");
through_tamrimin = tamri_traceback(TMPDIR + "/tamri_failing.sci", "caller(%f)");
assert_checkequal(size(direct, "*"), 3);
assert_checktrue(strindex(direct(1), "tamri_failing.sci line 5") <> []);
assert_checkequal(size(through_tamrimin, "*"), 4);
assert_checkequal(through_tamrimin(1), direct(1));
assert_checktrue(strindex(through_tamrimin(2), "of function tamrimin") <> []);
assert_checkequal(through_tamrimin(3:4), direct(2:3));
