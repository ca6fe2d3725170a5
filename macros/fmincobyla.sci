// fmincobyla: minimises fun(x) subject to bounds, linear and nonlinear
// constraints, without derivatives (COBYLA). See help fmincobyla.
//
// This macro checks the arguments and the options, with the messages a
// user reads, and hands them to the builtin fmincobyla_run, which runs the
// evaluation loop: nothing here runs per evaluation.

function [x, fval, exitflag, output] = fmincobyla(fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options)
    fname = "fmincobyla";
    [nout, nin] = argn();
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

    [fun, fun_args] = fmc_function(fun, 1, %f, fname);
    if type(x0) <> 1 | ~isreal(x0) then
        error(msprintf(_("%s: Wrong type for input argument #%d: A real matrix expected.\n"), fname, 2));
    end
    if isempty(x0) then
        error(msprintf(_("%s: Wrong size for input argument #%d: A non-empty matrix expected.\n"), fname, 2));
    end
    if or(isnan(x0) | isinf(x0)) then
        error(msprintf(_("%s: Wrong value for input argument #%d: Finite values expected.\n"), fname, 2));
    end
    n = size(x0, "*");
    [A, b] = fmc_linear(A, b, 3, n, fname);
    [Aeq, beq] = fmc_linear(Aeq, beq, 5, n, fname);
    lb = fmc_bound(lb, 7, n, %inf, fname);
    ub = fmc_bound(ub, 8, n, -%inf, fname);
    if lb <> [] & ub <> [] then
        k = find(lb > ub);
        if k <> [] then
            error(msprintf(_("%s: Wrong value for input arguments #%d and #%d: lb(%d) = %s exceeds ub(%d) = %s.\n"), ..
                           fname, 7, 8, k(1), string(lb(k(1))), k(1), string(ub(k(1)))));
        end
    end
    [nonlcon, nonlcon_args] = fmc_function(nonlcon, 9, %t, fname);
    [settings, typical_x, output_fcns, plot_fcns, display] = fmc_options(options, n, fname);

    [x, fval, exitflag, counts, message] = fmincobyla_run(fun, fun_args, x0, lb, ub, A, b, ..
        Aeq, beq, nonlcon, nonlcon_args, settings, typical_x, output_fcns, plot_fcns);

    output = struct("funcCount", counts(1), "constrviolation", counts(2), "message", message, ..
                    "algorithm", "COBYLA: constrained optimization by linear approximations");
    if display == "iter" | display == "final" | (display == "notify" & exitflag <= 0) then
        mprintf("\n%s: %s\n", fname, message);
        mprintf("  f(x) = %.10g, constraint violation %.3g, %d evaluations.\n", ..
                fval, counts(2), counts(1));
    end
endfunction

// fun or list(fun, p1, p2, ...): the function and its extra arguments.
// [] gives [] when it may be absent.
function [f, extra] = fmc_function(arg, k, optional, fname)
    extra = list();
    f = [];
    if optional & type(arg) == 1 then
        if isempty(arg) then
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
function [A, b] = fmc_linear(A, b, k, n, fname)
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
    if ~isempty(A) & size(A, 2) <> n then
        error(msprintf(_("%s: Wrong size for input argument #%d: A matrix of %d columns expected (one per variable).\n"), fname, k, n));
    end
    rows = size(A, 1);
    if isempty(A) then
        rows = 0;
    end
    if size(b, "*") <> rows then
        error(msprintf(_("%s: Wrong size for input argument #%d: %d entries expected (one per row of argument #%d).\n"), ..
                       fname, k + 1, rows, k));
    end
    b = matrix(b, -1, 1);
endfunction

// lb (k = 7) or ub (k = 8): [] or n entries, none NaN nor `refused`.
function v = fmc_bound(v, k, n, refused, fname)
    if type(v) <> 1 | ~isreal(v) then
        error(msprintf(_("%s: Wrong type for input argument #%d: A real vector expected.\n"), fname, k));
    end
    if isempty(v) then
        v = [];
        return
    end
    if size(v, "*") <> n then
        error(msprintf(_("%s: Wrong size for input argument #%d: [] or %d entries expected (one per variable).\n"), fname, k, n));
    end
    i = find(isnan(v) | v == refused);
    if i <> [] then
        error(msprintf(_("%s: Wrong value for input argument #%d: entry %d is %s.\n"), fname, k, i(1), string(v(i(1)))));
    end
    v = matrix(v, -1, 1);
endfunction

// The options struct (from optimset, with the fields of this method
// added): settings = [rho_initial, rho_final, max_evals, tol_con, check,
// display code, scale by bounds] for the builtin, and the rest as it
// needs them.
function [settings, typical_x, output_fcns, plot_fcns, display] = fmc_options(options, n, fname)
    k = 10;
    known = ["Display", "FunValCheck", "MaxFunEvals", "MaxIter", "OutputFcn", "PlotFcns", ..
             "TolFun", "TolX", "InitTrustRegionRadius", "TolCon", "TypicalX", "ScaleProblem"];
    if type(options) == 1 & isempty(options) then
        options = struct();
    end
    if typeof(options) <> "st" then
        error(msprintf(_("%s: Wrong type for input argument #%d: A struct (from optimset) expected.\n"), fname, k));
    end
    names = fieldnames(options);
    for i = 1:size(names, "*")
        if ~or(names(i) == known) then
            error(msprintf(_("%s: Wrong value for input argument #%d: unknown option ""%s"" (known: %s).\n"), ..
                           fname, k, names(i), strcat(known, ", ")));
        end
    end

    display = fmc_option(options, "Display", "notify");
    if type(display) <> 10 | size(display, "*") <> 1 | ~or(display == ["off", "notify", "final", "iter"]) then
        fmc_bad_option(fname, "Display", """off"", ""notify"", ""final"" or ""iter""");
    end
    check = fmc_option(options, "FunValCheck", "off");
    if type(check) <> 10 | size(check, "*") <> 1 | ~or(check == ["on", "off"]) then
        fmc_bad_option(fname, "FunValCheck", """on"" or ""off""");
    end

    max_evals = fmc_option(options, "MaxFunEvals", "1000*numberofvariables");
    if type(max_evals) == 10 & size(max_evals, "*") == 1 then
        [s, e, m, factor] = regexp(max_evals, "/^\s*(\d+)\s*\*\s*numberofvariables\s*$/");
        if s == [] then
            fmc_bad_option(fname, "MaxFunEvals", "a positive integer, %inf or ""N*numberofvariables""");
        end
        max_evals = strtod(factor) * n;
    end
    if type(max_evals) <> 1 | size(max_evals, "*") <> 1 | ~isreal(max_evals) then
        fmc_bad_option(fname, "MaxFunEvals", "a positive integer, %inf or ""N*numberofvariables""");
    end
    if isnan(max_evals) | max_evals < 1 | (max_evals <> floor(max_evals) & ~isinf(max_evals)) then
        fmc_bad_option(fname, "MaxFunEvals", "a positive integer, %inf or ""N*numberofvariables""");
    end
    // The method counts evaluations in 32 bits: larger limits mean no limit.
    max_evals = min(max_evals, 2^31 - 1);

    rho_final = fmc_real_option(options, "TolX", 1e-6, %f, fname);
    rho_initial = fmc_real_option(options, "InitTrustRegionRadius", 0.5, %t, fname);
    tol_con = fmc_real_option(options, "TolCon", 1e-6, %f, fname);

    typical_x = fmc_option(options, "TypicalX", []);
    if type(typical_x) <> 1 | ~isreal(typical_x) then
        fmc_bad_option(fname, "TypicalX", msprintf("[] or %d finite nonzero reals", n));
    end
    if ~isempty(typical_x) then
        if size(typical_x, "*") <> n | or(isnan(typical_x) | isinf(typical_x) | typical_x == 0) then
            fmc_bad_option(fname, "TypicalX", msprintf("[] or %d finite nonzero reals", n));
        end
    end
    typical_x = matrix(typical_x, -1, 1);

    scale = fmc_option(options, "ScaleProblem", "none");
    if type(scale) <> 10 | size(scale, "*") <> 1 | ~or(scale == ["none", "bounds"]) then
        fmc_bad_option(fname, "ScaleProblem", """none"" or ""bounds""");
    end

    output_fcns = fmc_functions(options, "OutputFcn", fname);
    plot_fcns = fmc_functions(options, "PlotFcns", fname);

    codes = ["off", "notify", "final", "iter"];
    settings = [rho_initial, rho_final, max_evals, tol_con, bool2s(check == "on"), ..
                find(codes == display) - 1, bool2s(scale == "bounds")];
endfunction

// options.name, or default when the field is absent or [].
function v = fmc_option(options, name, default)
    v = default;
    if isfield(options, name) then
        v = options(name);
        if type(v) == 1 then
            if isempty(v) then
                v = default;
            end
        end
    end
endfunction

// A finite real scalar, > 0 when positive, else >= 0.
function v = fmc_real_option(options, name, default, positive, fname)
    v = fmc_option(options, name, default);
    rule = "a finite real >= 0";
    if positive then
        rule = "a finite real > 0";
    end
    if type(v) <> 1 | size(v, "*") <> 1 | ~isreal(v) then
        fmc_bad_option(fname, name, rule);
    end
    if isnan(v) | isinf(v) | v < 0 | (positive & v == 0) then
        fmc_bad_option(fname, name, rule);
    end
endfunction

// [] , a function, or a list of functions, as a list.
function fns = fmc_functions(options, name, fname)
    v = fmc_option(options, name, []);
    fns = list();
    if type(v) == 1 then
        if isempty(v) then
            return
        end
    elseif or(type(v) == [13 130]) then
        fns(1) = v;
        return
    elseif type(v) == 15 then
        for i = 1:size(v)
            if ~or(type(v(i)) == [13 130]) then
                fmc_bad_option(fname, name, "a function or a list of functions");
            end
            fns($ + 1) = v(i);
        end
        return
    end
    fmc_bad_option(fname, name, "a function or a list of functions");
endfunction

function fmc_bad_option(fname, name, rule)
    error(msprintf(_("%s: Wrong value for input argument #%d: options.%s must be %s.\n"), fname, 10, name, rule));
endfunction
