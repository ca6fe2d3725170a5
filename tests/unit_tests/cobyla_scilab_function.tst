// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// cobyla with a Scilab function: published problems solved, the outputs
// and their shapes, the caller's variable, the evaluation limit, the stop
// request, the function's declared inputs and the numeric arguments.

// x1*x2 subject to 1 - x1^2 - x2^2 >= 0: optimum -0.5 at (1, -1)/sqrt(2)
// from (1, 1).
function [f, c, stop] = circle(x)
    f = x(1) * x(2);
    c = 1 - x(1) * x(1) - x(2) * x(2);
    stop = 0;
endfunction

// Hock-Schittkowski 43 (Rosen-Suzuki): optimum -44 at (0, 1, 2, -1).
function [f, c, stop] = rosen_suzuki(x)
    f = x(1)^2 + x(2)^2 + 2*x(3)^2 + x(4)^2 - 5*x(1) - 5*x(2) - 21*x(3) + 7*x(4);
    c = [8 - x(1)^2 - x(2)^2 - x(3)^2 - x(4)^2 - x(1) + x(2) - x(3) + x(4);
         10 - x(1)^2 - 2*x(2)^2 - x(3)^2 - 2*x(4)^2 + x(1) + x(4);
         5 - 2*x(1)^2 - x(2)^2 - x(3)^2 - 2*x(1) + x(2) + x(4)];
    stop = 0;
endfunction

// ---- Solved problems, 1 to 3 outputs ---------------------------------
x0 = [1 1];
[x, res, nfvals] = cobyla(x0, circle, 1, 0.5, 1e-6, 0, 2000);
assert_checkequal(size(x), [2 1]);
assert_checkalmostequal(x, [1; -1] / sqrt(2), [], 1e-5);
assert_checkalmostequal(x(1) * x(2), -0.5, [], 1e-6);
assert_checkequal(res, 0);
assert_checktrue(nfvals > 2 & nfvals < 2000);
assert_checkequal(size(res), [1 1]);
assert_checkequal(size(nfvals), [1 1]);
// The caller's starting point is not touched.
assert_checkequal(x0, [1 1]);

// Fewer outputs give the same point.
x1 = cobyla(x0, circle, 1, 0.5, 1e-6, 0, 2000);
assert_checkequal(x1, x);
[x2, res2] = cobyla(x0, circle, 1, 0.5, 1e-6, 0, 2000);
assert_checkequal(x2, x);
assert_checkequal(res2, 0);
// Without an assignment the point goes to ans.
clear ans;
cobyla(x0, circle, 1, 0.5, 1e-6, 0, 2000);
assert_checkequal(ans, x);

// A matrix starting point holds the n = rows x columns variables,
// column by column; the result is always a column.
s0 = zeros(2, 2);
[x, res] = cobyla(s0, rosen_suzuki, 3, 0.5, 1e-6, 0, 5000);
assert_checkequal(size(x), [4 1]);
assert_checkequal(res, 0);
assert_checkalmostequal(x, [0; 1; 2; -1], [], 1e-4);
[f, c] = rosen_suzuki(x);
assert_checkalmostequal(f, -44, [], 1e-5);
assert_checktrue(min(c) > -1e-6);
assert_checkequal(s0, zeros(2, 2));
// A column start gives the same run.
assert_checkequal(cobyla(zeros(4, 1), rosen_suzuki, 3, 0.5, 1e-6, 0, 5000), x);

// ---- The evaluation limit ---------------------------------------------
[x, res, nfvals] = cobyla(x0, circle, 1, 0.5, 1e-6, 0, 5);
assert_checkequal([res nfvals], [1 5]);
// At least one evaluation is made: the start.
for limit = [0 -3]
    [x, res, nfvals] = cobyla(x0, circle, 1, 0.5, 1e-6, 0, limit);
    assert_checkequal([res nfvals], [1 1]);
    assert_checkequal(x, [1; 1]);
end

// ---- The stop request (third output), truncated toward zero ------------
global calls stop_value
function [f, c, stop] = stopping(x)
    global calls stop_value
    calls = calls + 1;
    [f, c] = circle(x);
    stop = 0;
    if calls == 4 then
        stop = stop_value;
    end
endfunction

[x_ref, res_ref, n_ref] = cobyla(x0, circle, 1, 0.5, 1e-6, 0, 2000);
cases = [0.7, 0;      // truncates to 0: goes on to the normal end
         -0.9, 0;
         1, 3;        // any nonzero value stops at once
         2.5, 3;
         -1, 3;
         %nan, 3;
         %inf, 3];
for k = 1:size(cases, "r")
    calls = 0;
    stop_value = cases(k, 1);
    [x, res, nfvals] = cobyla(x0, stopping, 1, 0.5, 1e-6, 0, 2000);
    assert_checkequal(res, cases(k, 2));
    if res == 3 then
        assert_checkequal(nfvals, 4);
    else
        assert_checkequal(x, x_ref);
        assert_checkequal(nfvals, n_ref);
    end
end

// ---- The function's declared inputs ------------------------------------
// Declared with three inputs, it gets the point and two empty matrices;
// a column of n values whatever the start's shape.
function [f, c, stop] = three_inputs(x, a, b)
    assert_checkequal(size(x), [2 1]);
    assert_checkequal(a, []);
    assert_checkequal(b, []);
    [f, c, stop] = circle(x);
endfunction
assert_checkequal(cobyla(x0, three_inputs, 1, 0.5, 1e-6, 0, 2000), x_ref);

// varargin and varargout functions get the point alone and give three
// outputs.
function varargout = any_outputs(varargin)
    assert_checkequal(size(varargin), 1);
    [f, c, stop] = circle(varargin(1));
    varargout = list(f, c, stop);
endfunction
assert_checkequal(cobyla(x0, any_outputs, 1, 0.5, 1e-6, 0, 2000), x_ref);

// A function of a library, loaded on its first use, works the same.
libdir = TMPDIR + "/tamri_testlib";
mkdir(libdir);
mputl(["function [f, c, stop] = library_circle(x)"
       "    f = x(1) * x(2);"
       "    c = 1 - x(1) * x(1) - x(2) * x(2);"
       "    stop = 0;"
       "endfunction"], libdir + "/library_circle.sci");
genlib("tamri_testlib", libdir, %t, %f);
tamri_testlib = lib(libdir);
assert_checkequal(type(library_circle), 13);
assert_checkequal(cobyla(x0, library_circle, 1, 0.5, 1e-6, 0, 2000), x_ref);

// Outputs larger than needed: the objective is the first value, the
// constraints the first m values (column-major).
function [f, c, stop] = large_outputs(x)
    [f1, c1] = circle(x);
    f = [f1 7; 8 9];
    c = [c1 5 6];
    stop = [0 1];
endfunction
assert_checkequal(cobyla(x0, large_outputs, 1, 0.5, 1e-6, 0, 2000), x_ref);

// ---- Numeric arguments: the first value, truncated toward zero ----------
function [f, c, stop] = two_constraints(x)
    f = x(1) * x(2);
    c = [1 - x(1) * x(1) - x(2) * x(2); x(1) + 2];
    stop = 0;
endfunction
[x_m2, res_m2, n_m2] = cobyla(x0, two_constraints, 2, 0.5, 1e-6, 0, 2000);
[x, res, nfvals] = cobyla(x0, two_constraints, [2.9 7], 0.5, 1e-6, 0, 2000);
assert_checkequal(x, x_m2);
assert_checkequal([res nfvals], [res_m2 n_m2]);
// m = -0.5 is 0: the constraint is ignored and the evaluations run out.
[x, res, nfvals] = cobyla(x0, circle, -0.5, 0.5, 1e-6, 0, 50);
assert_checkequal([res nfvals], [1 50]);
// m = NaN is -2147483648, which the solver refuses without evaluating.
[x, res, nfvals] = cobyla(x0, circle, %nan, 0.5, 1e-6, 0, 50);
assert_checkequal([res nfvals], [-2 0]);
assert_checkequal(x, [1; 1]);
// verbosity and the limit take their first value too.
[x, res, nfvals] = cobyla(x0, circle, 1, 0.5, 1e-6, [0 3], [7.8 1]);
assert_checkequal([res nfvals], [1 7]);

// ---- The empty start ---------------------------------------------------
// n = 0: a normal return at once. (Scilab 6.1 has no 0 x 1 matrix: the
// point comes back as [].)
[x, res, nfvals] = cobyla([], circle, 1, 0.5, 1e-6, 0, 10);
assert_checkequal(x, []);
assert_checkequal([res nfvals], [0 0]);

// ---- Ends that are no success --------------------------------------------
// A point whose values are not finite is never a normal return (5, at a
// finite x); a final radius of 0 ends normally at the smallest radius the
// method can use (it used to underflow and end with 4).
function [f, c, stop] = all_nan(x)
    f = %nan;
    c = %nan;
    stop = 0;
endfunction
function [f, c, stop] = nan_constraint(x)
    f = x(1) * x(2);
    c = %nan;
    stop = 0;
endfunction
function [f, c, stop] = nan_region(x)
    f = (x(1) - 3)^2 + x(2)^2;
    if x(1) > 1.2 then
        f = %nan;
    end
    c = 4 - x(2);
    stop = 0;
endfunction
for fn = list(all_nan, nan_constraint, nan_region)
    [x, res] = cobyla([1 1], fn, 1, 0.5, 1e-6, 0, 2000);
    assert_checkequal(res, 5);
    assert_checktrue(and(~isnan(x) & ~isinf(x)));
end
[x, res] = cobyla([1 1], circle, 1, 0.5, 0, 0, 2000);
assert_checkequal(res, 0);
assert_checkalmostequal(x(1) * x(2), -0.5, 1e-12);
