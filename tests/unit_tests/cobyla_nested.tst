// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// cobyla called from inside the user's function: the inner run works,
// and the outer run goes on exactly as it would without it, whether the
// inner one succeeds, fails and is caught, or solves a linked C function.

function [f, c, stop] = circle(x)
    f = x(1) * x(2);
    c = 1 - x(1) * x(1) - x(2) * x(2);
    stop = 0;
endfunction

// (x - 3)^2, no constraint: the inner problem.
function [f, c, stop] = parabola(x)
    f = (x(1) - 3)^2;
    c = [];
    stop = 0;
endfunction

global inner_runs
function [f, c, stop] = circle_with_inner_run(x)
    global inner_runs
    [y, res, nfvals] = cobyla(0, parabola, 0, 1, 1e-6, 0, 500);
    assert_checkalmostequal(y, 3, [], 1e-5);
    assert_checkequal(res, 0);
    inner_runs = inner_runs + 1;
    [f, c, stop] = circle(x);
endfunction

function [f, c, stop] = circle_with_failed_inner_run(x)
    try
        cobyla(0, "no_such_function", 0, 1, 1e-6, 0, 500);
    catch
    end
    try
        cobyla(0, parabola, 0, -1, 1e-6, 0, 500);
    catch
    end
    [f, c, stop] = circle(x);
endfunction

function [f, c, stop] = circle_with_inner_c_run(x)
    y = cobyla([1 1], "tamri_test_circle", 1, 0.5, 1e-3, 0, 500);
    [f, c, stop] = circle(x);
endfunction

function [f, c, stop] = circle_with_inner_failure(x)
    cobyla(0, "no_such_function", 0, 1, 1e-6, 0, 500);
    [f, c, stop] = circle(x);
endfunction

// Two levels down.
function [f, c, stop] = parabola_with_inner_run(x)
    y = cobyla([1 1], circle_with_inner_run, 1, 0.5, 1e-2, 0, 30);
    [f, c, stop] = parabola(x);
endfunction

x0 = [1 1];
[x_ref, res_ref, n_ref] = cobyla(x0, circle, 1, 0.5, 1e-6, 0, 2000);

inner_runs = 0;
[x, res, nfvals] = cobyla(x0, circle_with_inner_run, 1, 0.5, 1e-6, 0, 2000);
assert_checkequal(x, x_ref);
assert_checkequal([res nfvals], [res_ref n_ref]);
assert_checkequal(inner_runs, n_ref);
assert_checkequal(x0, [1 1]);

[x, res, nfvals] = cobyla(x0, circle_with_failed_inner_run, 1, 0.5, 1e-6, 0, 2000);
assert_checkequal(x, x_ref);
assert_checkequal([res nfvals], [res_ref n_ref]);

exec(tamri_getpath() + "/tests/unit_tests/test_functions.sce", -1);
link_id = link(testfns, "tamri_test_circle", "c");
[x, res, nfvals] = cobyla(x0, circle_with_inner_c_run, 1, 0.5, 1e-6, 0, 2000);
assert_checkequal(x, x_ref);
assert_checkequal([res nfvals], [res_ref n_ref]);

// An inner failure that the function does not catch ends the outer run
// with the inner message.
assert_checkerror("y = cobyla(x0, circle_with_inner_failure, 1, 0.5, 1e-6, 0, 2000)", ..
    "cobyla: the function failed at evaluation 1: " + ..
    "cobyla : Error - Last argument must be a pointer to a scilab function");
assert_checkfalse(isdef("y"));

[p_ref, res_ref, n_ref] = cobyla(0, parabola, 0, 1, 1e-6, 0, 500);
[p, res, nfvals] = cobyla(0, parabola_with_inner_run, 0, 1, 1e-6, 0, 500);
assert_checkequal(p, p_ref);
assert_checkequal([res nfvals], [res_ref n_ref]);

ulink(link_id);
