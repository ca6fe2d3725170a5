// tamrimin: minimises fun(x) subject to bounds, linear and nonlinear
// constraints, without derivatives (COBYLA). See help tamrimin.
//
// This macro checks the arguments and the options, with the messages a
// user reads, and hands them to the builtin tamrimin_run, which runs the
// evaluation loop: nothing here runs per evaluation.

// varargin and varargout only take what is too many, so that the counts
// are refused with the command's name rather than by the interpreter.
function [x, fval, exitflag, output, lambda, varargout] = tamrimin(fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, varargin)
    fname = "tamrimin";
    [nout, nin] = argn();
    if nout > 5 then
        error(msprintf(_("%s: Wrong number of output arguments: %d to %d expected.\n"), fname, 1, 5));
    end
    // fmincon's problem structure: the same run as the long call.
    if nin == 1 & typeof(fun) == "st" then
        [fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options] = tamrimin_problem(fun, fname);
        nin = 10;
    end
    if nin < 2 | nin > 10 then
        error(msprintf(_("%s: Wrong number of input arguments: %d to %d expected.\n"), fname, 2, 10));
    end
    if nin < 3 then A = []; end
    if nin < 4 then b = []; end
    if nin < 5 then Aeq = []; end
    if nin < 6 then beq = []; end
    if nin < 7 then lb = []; end
    if nin < 8 then ub = []; end
    if nin < 9 then nonlcon = []; end
    if nin < 10 then options = []; end

    [fun, fun_args] = tamrimin_function(fun, 1, %f, fname);
    if type(x0) <> 1 | ~isreal(x0) then
        error(msprintf(_("%s: Wrong type for input argument #%d: A real matrix expected.\n"), fname, 2));
    end
    if size(x0, "*") == 0 then
        error(msprintf(_("%s: Wrong size for input argument #%d: A non-empty matrix expected.\n"), fname, 2));
    end
    if size(size(x0), "*") > 2 then
        error(msprintf(_("%s: Wrong size for input argument #%d: A vector or a matrix expected, not an array of %d dimensions.\n"), ..
                       fname, 2, size(size(x0), "*")));
    end
    if or(isnan(x0) | isinf(x0)) then
        error(msprintf(_("%s: Wrong value for input argument #%d: Finite values expected.\n"), fname, 2));
    end
    n = size(x0, "*");
    [A, b] = tamrimin_linear(A, b, 3, n, fname);
    [Aeq, beq] = tamrimin_linear(Aeq, beq, 5, n, fname);
    lb = tamrimin_bound(lb, 7, n, %inf, fname);
    ub = tamrimin_bound(ub, 8, n, -%inf, fname);
    if size(lb, "*") > 0 & size(ub, "*") > 0 then
        k = find(lb > ub);
        if k <> [] then
            error(msprintf(_("%s: Wrong value for input arguments #%d and #%d: lb(%d) = %s exceeds ub(%d) = %s.\n"), ..
                           fname, 7, 8, k(1), string(lb(k(1))), k(1), string(ub(k(1)))));
        end
    end
    [nonlcon, nonlcon_args] = tamrimin_function(nonlcon, 9, %t, fname);
    // Whether the first steps can move x0 at all is checked by the
    // builtin, which knows each variable's scale.
    [settings, typical_x, output_fcns, plot_fcns, display, journal, ignored] = tamrimin_options(options, n, fname);
    if display == "iter" & ignored <> [] then
        mprintf("%s: options this method does not use, ignored: %s.\n", fname, strcat(ignored, ", "));
    end

    if nout < 5 then
        [x, fval, exitflag, counts, message] = tamrimin_run(fun, fun_args, x0, lb, ub, A, b, ..
            Aeq, beq, nonlcon, nonlcon_args, settings, typical_x, output_fcns, plot_fcns, journal);
    else
        [x, fval, exitflag, counts, message, multipliers] = tamrimin_run(fun, fun_args, x0, lb, ub, A, b, ..
            Aeq, beq, nonlcon, nonlcon_args, settings, typical_x, output_fcns, plot_fcns, journal);
        lambda = struct("lower", multipliers(1), "upper", multipliers(2), ..
                        "ineqlin", multipliers(3), "eqlin", multipliers(4), ..
                        "ineqnonlin", multipliers(5), "eqnonlin", multipliers(6));
    end

    output = struct("iterations", counts(6), "funcCount", counts(1), ..
                    "constrviolation", counts(2), "message", message, ..
                    "algorithm", "COBYLA: constrained optimization by linear approximations", ..
                    "journalCount", counts(3), "computedCount", counts(4), ..
                    "nonfiniteCount", counts(5));
    // "notify" speaks when the run did not reach a feasible optimum on its
    // own (not after a stop that an output function asked for), or met
    // values that are not finite.
    if display == "iter" | display == "final" | (display == "notify" & (or(exitflag == [0 -2 -5]) | counts(5) > 0)) then
        // As fminsearch: a blank line after the "iter" table, none before
        // a summary on its own.
        if display == "iter" then
            mprintf("\n");
        end
        mprintf("%s: %s\n", fname, message);
        from_journal = "";
        if journal <> "" then
            from_journal = msprintf(" (%d from the journal)", counts(3));
        end
        // string() writes Nan and Inf as Scilab prints them.
        mprintf("  f(x) = %s, constraint violation %s, %s.\n", tamrimin_number(fval, 10), ..
                tamrimin_number(counts(2), 3), tamrimin_count(counts(1), "evaluation") + from_journal);
        // After a run that ended well the message says it already.
        if counts(5) > 0 & exitflag <= 0 then
            mprintf("  %s failed (NaN, infinite or complex values; output.nonfiniteCount), kept out of the models.\n", ..
                    tamrimin_count(counts(5), "evaluation"));
        end
    end
endfunction

// The arguments in fmincon's problem structure: objective and x0, the
// others optional ([] when absent), solver "fmincon" (or "tamrimin") when
// given.
function [fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options] = tamrimin_problem(p, fname)
    fields = ["objective", "x0", "Aineq", "bineq", "Aeq", "beq", "lb", "ub", "nonlcon", "solver", "options"];
    names = fieldnames(p);
    for i = 1:size(names, "*")
        if ~or(names(i) == fields) then
            error(msprintf(_("%s: Wrong value for input argument #%d: problem.%s is not a field of a problem structure (known: %s).\n"), ..
                           fname, 1, names(i), strcat(fields, ", ")));
        end
    end
    for f = ["objective", "x0"]
        if ~isfield(p, f) then
            error(msprintf(_("%s: Wrong value for input argument #%d: problem.%s is missing.\n"), fname, 1, f));
        end
    end
    if isfield(p, "solver") then
        s = p.solver;
        if type(s) <> 10 | size(s, "*") <> 1 then
            error(msprintf(_("%s: Wrong value for input argument #%d: problem.solver must be ""fmincon"" or ""tamrimin"".\n"), fname, 1));
        end
        if ~or(s == ["fmincon", "tamrimin"]) then
            error(msprintf(_("%s: Wrong value for input argument #%d: problem.solver must be ""fmincon"" or ""tamrimin"".\n"), fname, 1));
        end
    end
    fun = p.objective;
    x0 = p.x0;
    v = list([], [], [], [], [], [], [], []);
    rest = ["Aineq", "bineq", "Aeq", "beq", "lb", "ub", "nonlcon", "options"];
    for i = 1:8
        if isfield(p, rest(i)) then
            val = p(rest(i));
            // (Assigning [] to a list's entry would remove it.)
            if type(val) <> 1 | size(val, "*") > 0 then
                v(i) = val;
            end
        end
    end
    [A, b, Aeq, beq, lb, ub, nonlcon, options] = v(1:8);
endfunction

// v with `digits` significant digits (%g), Nan and Inf as Scilab writes them.
function t = tamrimin_number(v, digits)
    if isnan(v) | isinf(v) then
        t = string(v);
    else
        t = msprintf("%." + string(digits) + "g", v);
    end
endfunction

// "1 evaluation", "3 evaluations"; "1 entry", "2 entries".
function t = tamrimin_count(k, noun, plural)
    if argn(2) < 3 then
        plural = noun + "s";
    end
    if k == 1 then
        t = msprintf("%d %s", k, noun);
    else
        t = msprintf("%d %s", k, plural);
    end
endfunction

// fun or list(fun, p1, p2, ...): the function and its extra arguments.
// [] gives [] when it may be absent.
function [f, extra] = tamrimin_function(arg, k, optional, fname)
    extra = list();
    f = [];
    if optional & type(arg) == 1 then
        if size(arg, "*") == 0 then
            return
        end
    end
    if or(type(arg) == [13 130]) then
        f = arg;
        return
    end
    if type(arg) == 15 then
        if size(arg) >= 1 then
            if or(type(arg(1)) == [13 130]) then
                f = arg(1);
                for i = 2:size(arg)
                    extra($ + 1) = arg(i);
                end
                return
            end
        end
    end
    error(msprintf(_("%s: Wrong type for input argument #%d: A function or a list starting with a function expected.\n"), fname, k));
endfunction

// A (k) and b (k + 1): [] and [], or a finite real matrix of n columns and
// one finite right-hand side per row.
function [A, b] = tamrimin_linear(A, b, k, n, fname)
    if type(A) == 1 & type(b) == 1 then
        if size(A, "*") == 0 & size(b, "*") == 0 then
            A = [];
            b = [];
            return
        end
    end
    args = list(A, b);
    for i = 1:2
        v = args(i);
        j = k + i - 1;
        if type(v) <> 1 | ~isreal(v) then
            error(msprintf(_("%s: Wrong type for input argument #%d: A real matrix expected.\n"), fname, j));
        end
        if or(isnan(v) | isinf(v)) then
            error(msprintf(_("%s: Wrong value for input argument #%d: Finite values expected.\n"), fname, j));
        end
    end
    if size(A, "*") > 0 & size(A, 2) <> n then
        error(msprintf(_("%s: Wrong size for input argument #%d: A matrix of %d columns expected (one per variable).\n"), fname, k, n));
    end
    rows = size(A, 1);
    if size(A, "*") == 0 then
        rows = 0;
    end
    if size(b, "*") <> rows then
        error(msprintf(_("%s: Wrong size for input argument #%d: %s expected (one per row of argument #%d).\n"), ..
                       fname, k + 1, tamrimin_count(rows, "entry", "entries"), k));
    end
    b = matrix(b, -1, 1);
endfunction

// lb (k = 7) or ub (k = 8): [] or n entries, none NaN nor `refused`.
function v = tamrimin_bound(v, k, n, refused, fname)
    if type(v) <> 1 then
        error(msprintf(_("%s: Wrong type for input argument #%d: A real vector expected.\n"), fname, k));
    end
    if size(v, "*") == 0 then
        v = [];
        return
    end
    if ~isreal(v) then
        error(msprintf(_("%s: Wrong type for input argument #%d: A real vector expected.\n"), fname, k));
    end
    if size(v, "*") <> n then
        error(msprintf(_("%s: Wrong size for input argument #%d: [] or %s expected (one per variable).\n"), fname, k, tamrimin_count(n, "entry", "entries")));
    end
    i = find(isnan(v) | v == refused);
    if i <> [] then
        error(msprintf(_("%s: Wrong value for input argument #%d: entry %d is %s.\n"), fname, k, i(1), string(v(i(1)))));
    end
    v = matrix(v, -1, 1);
endfunction

// The options struct (from optimset or as fmincon takes it, with the
// fields of this method added): settings = [rho_initial, rho_final, max_evals, tol_con, check,
// display code, scaling (0 none, 1 bounds, 2 obj-and-constr), radius
// given, bounds honored] for the builtin, and the
// rest as it needs them (journal: the path of the evaluation journal, ""
// for none; ignored: the names set that this method does not use). One pass over the fields that are set: every call pays for
// this, so it stays short.
function [settings, typical_x, output_fcns, plot_fcns, display, journal, ignored] = tamrimin_options(options, n, fname)
    display = "notify";
    ignored = [];  // options set that mean nothing to this method
    radius_set = %f;
    scales = ["none", "bounds", "obj-and-constr"];
    journal = "";
    check = "off";
    // The method counts evaluations in 32 bits, as for a given limit.
    max_evals = min(1000 * n, 2^31 - 1);
    // The final radius two decades below TolCon: at a constrained optimum
    // f is only as accurate as x, to first order (doc/performance.md).
    rho_final = 1e-8;
    rho_initial = 0.5;
    tol_con = 1e-6;
    target = -%inf;  // no target value of fun
    typical_x = [];
    // The defaults, decided on published problems from two sets of
    // starts (doc/performance.md): the variables scaled by their bounds
    // and the values by their sizes at the start; the bounds honored, the
    // method's own steps staying inside them, so that fun and nonlcon are
    // never called outside [lb, ub].
    scale = "obj-and-constr";
    honor = "bounds";
    output_fcns = list();
    plot_fcns = list();
    if type(options) == 1 then
        if size(options, "*") == 0 then
            settings = [rho_initial, rho_final, max_evals, tol_con, 0, 1, ..
                        find(scales == scale) - 1, 0, bool2s(honor == "bounds"), target];
            return
        end
    end
    if typeof(options) <> "st" then
        error(msprintf(_("%s: Wrong type for input argument #%d: A struct (from optimset) expected.\n"), fname, 10));
    end
    [honoured, newer, older, unused] = tamrimin_option_names();
    names = fieldnames(options);
    given = [];  // the honoured names set, as this method's spelling
    for i = 1:size(names, "*")
        name = names(i);
        v = options(name);
        if type(v) == 1 then
            if size(v, "*") == 0 then
                continue
            end
        end
        // The newer spelling of a name stands for the older one; both set
        // to different values is a contradiction, not a choice.
        key = name;
        k = find(newer == name);
        if k <> [] then
            key = older(k);
        end
        if or(key == honoured) then
            if or(given == key) then
                error(msprintf(_("%s: Wrong value for input argument #%d: options.%s and options.%s are the same option, set twice.\n"), ..
                               fname, 10, key, newer(find(older == key))));
            end
            given = [given, key];
        elseif or(key == unused) then
            ignored = [ignored, name];
            continue
        end
        select key
        case "Display" then
            display_rule = """off"", ""none"", ""notify"", ""final"" or ""iter"" (or ""notify-detailed"", ""final-detailed"", ""iter-detailed"")";
            if type(v) <> 10 | size(v, "*") <> 1 then
                tamrimin_bad_option(fname, name, display_rule);
            end
            // MATLAB's spellings: "none" is "off"; a "-detailed" form is its
            // plain one, which already says all there is.
            plain = v;
            if or(v == ["notify-detailed", "final-detailed", "iter-detailed"]) then
                plain = strsubst(v, "-detailed", "");
            elseif v == "none" then
                plain = "off";
            end
            if ~or(plain == ["off", "notify", "final", "iter"]) then
                tamrimin_bad_option(fname, name, display_rule);
            end
            display = plain;
        case "FunValCheck" then
            if type(v) <> 10 | size(v, "*") <> 1 then
                tamrimin_bad_option(fname, name, """on"" or ""off""");
            end
            if ~or(v == ["on", "off"]) then
                tamrimin_bad_option(fname, name, """on"" or ""off""");
            end
            check = v;
        case "MaxFunEvals" then
            max_evals = tamrimin_max_evals(v, n, fname, name);
        case "TolX" then
            rho_final = tamrimin_radius(v, name, fname);
        case "InitTrustRegionRadius" then
            rho_initial = tamrimin_radius(v, name, fname);
            radius_set = %t;
        case "TolCon" then
            tol_con = tamrimin_real(v, name, fname);
        case "ObjectiveLimit" then
            rule = "a real or -%inf";
            if type(v) <> 1 | size(v, "*") <> 1 then
                tamrimin_bad_option(fname, name, rule);
            end
            if ~isreal(v) | isnan(v) | v == %inf then
                tamrimin_bad_option(fname, name, rule);
            end
            target = v;
        case "TypicalX" then
            if type(v) <> 1 | size(v, "*") <> n then
                tamrimin_bad_option(fname, name, msprintf("[] or %d finite nonzero reals", n));
            end
            if ~isreal(v) | or(isnan(v) | isinf(v) | v == 0) then
                tamrimin_bad_option(fname, name, msprintf("[] or %d finite nonzero reals", n));
            end
            typical_x = matrix(v, -1, 1);
        case "ScaleProblem" then
            // Newer releases take true or false too.
            if type(v) == 4 & size(v, "*") == 1 then
                if v then
                    v = "obj-and-constr";
                else
                    v = "none";
                end
            end
            if type(v) <> 10 | size(v, "*") <> 1 then
                tamrimin_bad_option(fname, name, """none"", ""bounds"" or ""obj-and-constr""");
            end
            if ~or(v == ["none", "bounds", "obj-and-constr"]) then
                tamrimin_bad_option(fname, name, """none"", ""bounds"" or ""obj-and-constr""");
            end
            scale = v;
        case "AlwaysHonorConstraints" then
            // The newer HonorBounds is %t or %f.
            if name == "HonorBounds" then
                if type(v) <> 4 | size(v, "*") <> 1 then
                    tamrimin_bad_option(fname, name, "%t or %f");
                end
                if v then
                    v = "bounds";
                else
                    v = "none";
                end
            end
            if type(v) <> 10 | size(v, "*") <> 1 then
                tamrimin_bad_option(fname, name, """bounds"" or ""none""");
            end
            if ~or(v == ["bounds", "none"]) then
                tamrimin_bad_option(fname, name, """bounds"" or ""none""");
            end
            honor = v;
        case "Journal" then
            // An empty path is no file: refused rather than read as no journal.
            if type(v) <> 10 | size(v, "*") <> 1 then
                tamrimin_bad_option(fname, name, "the path of a file (a string that is not empty)");
            end
            if v == "" then
                tamrimin_bad_option(fname, name, "the path of a file (a string that is not empty)");
            end
            journal = v;
        case "OutputFcn" then
            output_fcns = tamrimin_functions(v, name, fname);
        case "PlotFcns" then
            plot_fcns = tamrimin_functions(v, name, fname);
        else
            known = [honoured, newer(newer <> ""), unused];
            error(msprintf(_("%s: Wrong value for input argument #%d: unknown option ""%s""%s (known: %s).\n"), ..
                           fname, 10, name, tamrimin_nearest_name(name, known), strcat(known, ", ")));
        end
    end
    codes = ["off", "notify", "final", "iter"];
    settings = [rho_initial, rho_final, max_evals, tol_con, bool2s(check == "on"), ..
                find(codes == display) - 1, find(scales == scale) - 1, bool2s(radius_set), ..
                bool2s(honor == "bounds"), target];
endfunction

// The option names of fmincon as tamrimin reads them. honoured: the ones
// with a meaning here, in this method's (optimset's) spelling; newer(k) is
// the newer interface's name for older(k); unused: the names that mean
// nothing to a method without derivatives, in either spelling (accepted
// and ignored, named once by Display "iter"). MaxIter, TolFun and their
// newer names wait for a limit on iterations and a test on f.
function [honoured, newer, older, unused] = tamrimin_option_names()
    honoured = ["Display", "FunValCheck", "MaxFunEvals", "TolX", "InitTrustRegionRadius", ..
                "TolCon", "ObjectiveLimit", "TypicalX", "ScaleProblem", "AlwaysHonorConstraints", ..
                "OutputFcn", "PlotFcns", "Journal"];
    newer = ["MaxFunctionEvaluations", "StepTolerance", "ConstraintTolerance", "HonorBounds", "PlotFcn"];
    older = ["MaxFunEvals", "TolX", "TolCon", "AlwaysHonorConstraints", "PlotFcns"];
    unused = ["MaxIter", "MaxIterations", "TolFun", "FunctionTolerance", "OptimalityTolerance", ..
              "Algorithm", "UseParallel", ..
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
endfunction

// MaxFunEvals: a positive integer, %inf, or fminsearch's "N*numberofvariables"
// (MATLAB writes numberOfVariables: the case is free).
function max_evals = tamrimin_max_evals(v, n, fname, name)
    rule = "a positive integer, %inf or ""N*numberofvariables""";
    max_evals = v;
    if type(v) == 10 & size(v, "*") == 1 then
        [s, e, m, factor] = regexp(v, "/^\s*(\d+)\s*\*\s*numberofvariables\s*$/i");
        if s == [] then
            tamrimin_bad_option(fname, name, rule);
        end
        max_evals = strtod(factor) * n;
    end
    if type(max_evals) <> 1 | size(max_evals, "*") <> 1 then
        tamrimin_bad_option(fname, name, rule);
    end
    if ~isreal(max_evals) then
        tamrimin_bad_option(fname, name, rule);
    end
    if isnan(max_evals) | max_evals < 1 | (max_evals <> floor(max_evals) & ~isinf(max_evals)) then
        tamrimin_bad_option(fname, name, rule);
    end
    // The method counts evaluations in 32 bits: larger limits mean no limit.
    max_evals = min(max_evals, 2^31 - 1);
endfunction

// A finite real scalar >= least.
function v = tamrimin_real(v, name, fname, least, rule)
    if argn(2) < 4 then
        least = 0;
        rule = "a finite real >= 0";
    end
    if type(v) <> 1 | size(v, "*") <> 1 then
        tamrimin_bad_option(fname, name, rule);
    end
    if ~isreal(v) then
        tamrimin_bad_option(fname, name, rule);
    end
    if isnan(v) | isinf(v) | v < least then
        tamrimin_bad_option(fname, name, rule);
    end
endfunction

// A trust-region radius: no smaller one than 1e-150 can be reached (the
// method's arithmetic overflows first; 0 is never reached at all), as
// tamri::solve says.
function v = tamrimin_radius(v, name, fname)
    v = tamrimin_real(v, name, fname, 1e-150, "a finite real >= 1e-150 (no smaller trust-region radius can be reached)");
endfunction

// A function, or a list of functions, as a list.
function fns = tamrimin_functions(v, name, fname)
    fns = list();
    if or(type(v) == [13 130]) then
        fns(1) = v;
        return
    elseif type(v) == 15 then
        for i = 1:size(v)
            if ~or(type(v(i)) == [13 130]) then
                tamrimin_bad_option(fname, name, "a function or a list of functions");
            end
            fns($ + 1) = v(i);
        end
        return
    end
    tamrimin_bad_option(fname, name, "a function or a list of functions");
endfunction

// ": did you mean ""NAME""?" for the known name nearest a misspelt one (at
// most a third of its letters changed, in any case: Scilab's field names
// are case-sensitive), else "".
function t = tamrimin_nearest_name(name, known)
    t = "";
    a = ascii(convstr(name));
    best = floor(size(a, "*") / 3) + 1;
    for j = 1:size(known, "*")
        b = ascii(convstr(known(j)));
        // Levenshtein distance, one row at a time.
        d = 0:size(b, "*");
        for p = 1:size(a, "*")
            prev = d;
            d(1) = p;
            for q = 1:size(b, "*")
                d(q + 1) = min([prev(q + 1) + 1, d(q) + 1, prev(q) + bool2s(a(p) <> b(q))]);
            end
        end
        if d($) < best then
            best = d($);
            t = msprintf(": did you mean ""%s""?", known(j));
        end
    end
endfunction

function tamrimin_bad_option(fname, name, rule)
    error(msprintf(_("%s: Wrong value for input argument #%d: options.%s must be %s.\n"), fname, 10, name, rule));
endfunction
