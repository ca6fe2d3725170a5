// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Hostile input at every argument position: a string, a boolean, a list,
// a complex number, [], %nan, %inf, -%inf, 1e308 and a 0x3 matrix, with a
// Scilab function and with a linked C function, and every wrong count of
// arguments and outputs. Each call either runs and returns what the
// command promises (a column of size(x0, "*") values, a result code of
// the expected kind, a count within the limit) or raises an error that
// try/catch catches, whose message names the command; then the
// interpreter solves a normal problem as before.

exec(tamri_getpath() + "/tests/unit_tests/test_functions.sce", -1);
link(testfns, ["tamri_test_circle", "tamri_test_context"], "c");

function [f, c, stop] = circle(x)
    f = x(1) * x(2);
    c = 1 - x(1) * x(1) - x(2) * x(2);
    stop = 0;
endfunction

// Defined for any number of variables, as the bad starts change it: in
// Scilab a bowl inside a ball, in C (x1 - 8)^2 with m left unused.
function [f, c, stop] = bowl(x)
    f = sum(x .^ 2);
    c = 1 - sum(x .^ 2);
    stop = 0;
endfunction

bad = list("abc", %t, list(1), 1 + %i, [], %nan, %inf, -%inf, 1e308, zeros(0, 3));
bad_names = ["string", "boolean", "list", "complex", "[]", "%nan", "%inf", "-%inf", ..
             "1e308", "zeros(0,3)"];

// What each bad value does at each position (rows: values as in bad;
// columns: positions 1 to 7). "E": an error. "R": a run with any result
// code; "R0", "R1", "R-2": a run with that result code (NaN, infinities
// and 1e308 in an integer argument become -2147483648: no valid m, a
// silent level, a limit that allows one evaluation). A start that is not
// finite is refused, and so is 1e308 with a first radius of 0.5, which
// cannot move it.
expected = [ ..
    "E",  "E", "E",   "E", "E", "E", "E"; ..  // string (at 2: no such compiled function)
    "E",  "E", "E",   "E", "E", "E", "E"; ..  // boolean
    "E",  "E", "E",   "E", "E", "E", "E"; ..  // list
    "E",  "E", "E",   "E", "E", "E", "E"; ..  // complex
    "R0", "E", "E",   "E", "E", "E", "E"; ..  // []: no variables; elsewhere no value
    "E",  "E", "R-2", "E", "E", "R", "R1"; .. // %nan
    "E",  "E", "R-2", "E", "E", "R", "R1"; .. // %inf
    "E",  "E", "R-2", "E", "E", "R", "R1"; .. // -%inf
    "E",  "E", "R-2", "R", "R", "R", "R1"; .. // 1e308
    "R0", "E", "E",   "E", "E", "E", "E"];    // zeros(0,3)

limit = 100;
function a = good_arguments(f)
    a = list([1 1], f, 1, 0.5, 1e-6, 0, limit);
endfunction

// Runs cobyla on the arguments of list a with three outputs; returns
// whether it raised, its outputs and the error message.
function [raised, x, res, nfvals, message] = attempt(a)
    raised = %f;
    x = []; res = []; nfvals = []; message = "";
    try
        [x, res, nfvals] = cobyla(a(1), a(2), a(3), a(4), a(5), a(6), a(7));
    catch
        raised = %t;
        message = lasterror();
    end
endfunction

// The normal problem, solved correctly after every bad call.
function check_normal_run(f)
    [x, res, nfvals] = cobyla([1 1], f, 1, 0.5, 1e-6, 0, 2000);
    assert_checkequal(res, 0);
    assert_checkalmostequal(x, [1; -1] / sqrt(2), 1e-5);
    assert_checktrue(nfvals > 3 & nfvals < 2000);
endfunction

function check_outcome(what, expect, raised, x, res, nfvals, message, n, allowed)
    if expect == "E" then
        if ~raised then
            error(what + ": expected an error, the command returned");
        end
        if strindex(message(1), "cobyla") == [] then
            error(what + ": the error does not name the command: " + message(1));
        end
        return
    end
    if raised then
        error(what + ": expected a run, the command raised: " + strcat(message, " "));
    end
    // Scilab has no 0x1 matrix: an empty result is [].
    shape = [n 1];
    if n == 0 then
        shape = [0 0];
    end
    if or(size(x) <> shape) then
        error(what + msprintf(": x is %dx%d, %dx%d expected", size(x, 1), size(x, 2), shape));
    end
    if ~or(res == [-2 0 1 2 3 4]) | (expect <> "R" & res <> evstr(part(expect, 2:$))) then
        error(what + msprintf(": result code %g, %s expected", res, expect));
    end
    if nfvals < 0 | nfvals > allowed | (res == -2 & nfvals <> 0) then
        error(what + msprintf(": %g evaluations, at most %d allowed", nfvals, allowed));
    end
endfunction

functions = list(bowl, "tamri_test_context");
normal = list(circle, "tamri_test_circle");
function_names = ["a Scilab function", "a linked C function"];
for fi = 1:size(functions)
    f = functions(fi);
    for position = 1:7
        for vi = 1:size(bad)
            a = good_arguments(f);
            a(position) = bad(vi);
            what = msprintf("%s at argument %d with %s", bad_names(vi), position, ..
                            function_names(fi));
            n = 2;
            if position == 1 & or(type(bad(vi)) == [1 4 10]) then
                n = size(bad(vi), "*");
            end
            allowed = limit;
            if position == 7 then
                allowed = 1;
            end
            [raised, x, res, nfvals, message] = attempt(a);
            check_outcome(what, expected(vi, position), raised, x, res, nfvals, message, ..
                          n, allowed);
            check_normal_run(normal(fi));
        end
    end
end

// Every wrong count of arguments, and four outputs: refused by the count
// checks, caught, nothing assigned.
inputs = ["[1 1]", "circle", "1", "0.5", "1e-6", "0", "100", "1", "2"];
for count = [0:6, 8, 9]
    call = "cobyla()";
    if count > 0 then
        call = "cobyla(" + strcat(inputs(1:count), ", ") + ")";
    end
    clear y;
    caught = %f;
    try
        execstr("y = " + call);
    catch
        caught = %t;
        assert_checkequal(lasterror(), "cobyla: Wrong number of input arguments: 7 expected.");
    end
    assert_checktrue(caught);
    assert_checkfalse(isdef("y"));
    check_normal_run(circle);
end
for f = ["circle", """tamri_test_circle"""]
    clear a b c d;
    caught = %f;
    try
        execstr("[a, b, c, d] = cobyla([1 1], " + f + ", 1, 0.5, 1e-6, 0, 100)");
    catch
        caught = %t;
        assert_checkequal(lasterror(), "cobyla: Wrong number of output arguments: 1 to 3 expected.");
    end
    assert_checktrue(caught);
    assert_checkfalse(isdef("a") | isdef("b") | isdef("c") | isdef("d"));
end

// One and two outputs of a run on hostile values work as three do.
x1 = cobyla(1e8, bowl, 1, 0.5, 1e-6, 0, 10);
assert_checkequal(size(x1), [1 1]);
[x2, r2] = cobyla([1 1], circle, %nan, 0.5, 1e-6, 0, 10);
assert_checkequal([x2; r2], [1; 1; -2]);
check_normal_run(circle);
check_normal_run("tamri_test_circle");
