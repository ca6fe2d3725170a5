// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Every failure of cobyla is a Scilab error that try/catch catches and
// lasterror() reports, with the text the command printed as its message;
// no output is assigned, and the interpreter and the command work as
// before afterwards.

function [f, c, stop] = circle(x)
    f = x(1) * x(2);
    c = 1 - x(1) * x(1) - x(2) * x(2);
    stop = 0;
endfunction

global calls
function [f, c, stop] = fails_at_third(x)
    global calls
    calls = calls + 1;
    if calls == 3 then
        error("my own failure");
    end
    [f, c, stop] = circle(x);
endfunction
function [f, c, stop] = undefined_inside(x)
    f = x(1) + undefined_thing;
endfunction
function [f, c, stop] = stop_unassigned(x)
    f = 1;
    c = 1;
endfunction
function [f, c] = two_outputs(x)
    [f, c] = circle(x);
endfunction
function [f, c, stop] = string_constraints(x)
    f = 1;
    c = "one";
    stop = 0;
endfunction
function [f, c, stop] = empty_objective(x)
    f = [];
    c = 1;
    stop = 0;
endfunction
function [f, c, stop] = complex_stop(x)
    [f, c] = circle(x);
    stop = %i;
endfunction

x0 = [1 1];
not_a_function = "cobyla : Error - Last argument must be a pointer to a scilab function";
wrong_parameter = ["Wrong parameter in cobyla_f ! (number 2)" + ascii(13); not_a_function];
args = "x0, circle, 1, 0.5, 1e-6, 0, 100";

// Each call and the message it must fail with.
cases = list( ..
    "cobyla(x0, circle, 1, 0.5, 1e-6, 0)", ..
        "cobyla: Wrong number of input arguments: 7 expected.", ..
    "cobyla(" + args + ", 1)", ..
        "cobyla: Wrong number of input arguments: 7 expected.", ..
    "cobyla()", ..
        "cobyla: Wrong number of input arguments: 7 expected.", ..
    "cobyla(""x"", circle, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: Wrong type for input argument #1: A real matrix expected.", ..
    "cobyla([1+%i 1], circle, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: Wrong type for input argument #1: A real matrix expected.", ..
    "cobyla(int32([1 1]), circle, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: Wrong type for input argument #1: A real matrix expected.", ..
    "cobyla(x0, 3, 1, 0.5, 1e-6, 0, 100)", wrong_parameter, ..
    "cobyla(x0, cos, 1, 0.5, 1e-6, 0, 100)", wrong_parameter, ..
    "cobyla(x0, list(circle), 1, 0.5, 1e-6, 0, 100)", wrong_parameter, ..
    "cobyla(x0, ""no_such_function"", 1, 0.5, 1e-6, 0, 100)", not_a_function, ..
    "cobyla(x0, [""a"" ""b""], 1, 0.5, 1e-6, 0, 100)", ..
        ["cobyla: Wrong size for input argument #2: A single string expected."; not_a_function], ..
    "cobyla(x0, circle, ""one"", 0.5, 1e-6, 0, 100)", ..
        "cobyla: Wrong type for input argument #3: A real matrix expected.", ..
    "cobyla(x0, circle, 1, 0.5, 1e-6, %t, 100)", ..
        "cobyla: Wrong type for input argument #6: A real matrix expected.", ..
    "cobyla(x0, circle, [], 0.5, 1e-6, 0, 100)", ..
        "cobyla: Wrong size for input argument #3: A non-empty matrix expected.", ..
    "cobyla(x0, circle, 1, [], 1e-6, 0, 100)", ..
        "cobyla: Wrong size for input argument #4: A non-empty matrix expected.", ..
    "cobyla(x0, circle, 1, 0.5, [], 0, 100)", ..
        "cobyla: Wrong size for input argument #5: A non-empty matrix expected.", ..
    "cobyla(x0, circle, 1, 0.5, 1e-6, [], 100)", ..
        "cobyla: Wrong size for input argument #6: A non-empty matrix expected.", ..
    "cobyla(x0, circle, 1, 0.5, 1e-6, 0, [])", ..
        "cobyla: Wrong size for input argument #7: A non-empty matrix expected.", ..
    "cobyla([1 %nan], circle, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: Wrong value for input argument #1: x0 must be finite.", ..
    "cobyla([-%inf; 1], circle, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: Wrong value for input argument #1: x0 must be finite.", ..
    "cobyla([1 1e300], circle, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: Wrong value for input argument #4: rho_initial must be large enough to change every value of x0.", ..
    "cobyla(x0, circle, 1, 0, 1e-6, 0, 100)", ..
        "cobyla: Wrong value for input argument #4: rho_initial must be finite and > 0.", ..
    "cobyla(x0, circle, 1, -0.5, 1e-6, 0, 100)", ..
        "cobyla: Wrong value for input argument #4: rho_initial must be finite and > 0.", ..
    "cobyla(x0, circle, 1, %inf, 1e-6, 0, 100)", ..
        "cobyla: Wrong value for input argument #4: rho_initial must be finite and > 0.", ..
    "cobyla(x0, circle, 1, %nan, 1e-6, 0, 100)", ..
        "cobyla: Wrong value for input argument #4: rho_initial must be finite and > 0.", ..
    "cobyla(x0, circle, 1, 0.5, -1e-6, 0, 100)", ..
        "cobyla: Wrong value for input argument #5: rho_final must be finite and >= 0.", ..
    "cobyla(x0, circle, 1, 0.5, %inf, 0, 100)", ..
        "cobyla: Wrong value for input argument #5: rho_final must be finite and >= 0.", ..
    "cobyla(x0, circle, 1, 0.5, %nan, 0, 100)", ..
        "cobyla: Wrong value for input argument #5: rho_final must be finite and >= 0.", ..
    "cobyla(x0, fails_at_third, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: the function failed at evaluation 3: my own failure", ..
    "cobyla(x0, undefined_inside, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: the function failed at evaluation 1: Undefined variable: undefined_thing", ..
    "cobyla(x0, stop_unassigned, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: the function failed at evaluation 1: Undefined variable ''stop'' in function ''stop_unassigned''.", ..
    "cobyla(x0, two_outputs, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: output 3 of the function at evaluation 1 holds 0 value(s), 1 expected.", ..
    "cobyla(x0, string_constraints, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: output 2 of the function at evaluation 1 is not a real matrix.", ..
    "cobyla(x0, empty_objective, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: output 1 of the function at evaluation 1 holds 0 value(s), 1 expected.", ..
    "cobyla(x0, complex_stop, 1, 0.5, 1e-6, 0, 100)", ..
        "cobyla: output 3 of the function at evaluation 1 is not a real matrix.", ..
    "cobyla(x0, circle, 3, 0.5, 1e-6, 0, 100)", ..
        "cobyla: output 2 of the function at evaluation 1 holds 1 value(s), 3 expected.");

for k = 1:2:size(cases)
    instruction = cases(k);
    expected = cases(k + 1);
    clear y;
    calls = 0;
    // The error, with its message.
    assert_checkerror("y = " + instruction, expected);
    assert_checkfalse(isdef("y"));
    // try/catch catches it as well, and lasterror() has it there.
    caught = %f;
    try
        calls = 0;
        execstr("[y1, y2, y3] = " + instruction);
    catch
        caught = %t;
        assert_checkequal(lasterror(), expected);
    end
    assert_checktrue(caught);
    assert_checkfalse(isdef("y1") | isdef("y2") | isdef("y3"));
    // The interpreter and the command work on.
    assert_checkequal(1 + 1, 2);
    assert_checkequal(cobyla(x0, circle, 1, 0.5, 1e-3, 0, 100), cobyla(x0, circle, 1, 0.5, 1e-3, 0, 100));
end

// Four outputs are refused before any argument is read.
assert_checkerror("[a, b, c, d] = cobyla(""x"", 3, 1, 0.5, 1e-6, 0, 10)", ..
                  "cobyla: Wrong number of output arguments: 1 to 3 expected.");
assert_checkfalse(isdef("a") | isdef("b") | isdef("c") | isdef("d"));

// Error numbers: the counts as Scilab's own checks number them, 999 for
// everything else.
assert_checkerror("cobyla(x0, circle, 1, 0.5, 1e-6, 0)", [], 77);
assert_checkerror("[a, b, c, d] = cobyla(" + args + ")", [], 78);
assert_checkerror("cobyla(x0, 3, 1, 0.5, 1e-6, 0, 100)", [], 999);
assert_checkerror("cobyla(x0, two_outputs, 1, 0.5, 1e-6, 0, 100)", [], 999);

// A failure leaves a variable of the caller's as it was, and a later
// run the same as an earlier one.
y = 42;
before = cobyla(x0, circle, 1, 0.5, 1e-6, 0, 2000);
try
    y = cobyla(x0, fails_at_third, 1, 0.5, 1e-6, 0, 100);
catch
end
assert_checkequal(y, 42);
assert_checkequal(x0, [1 1]);
assert_checkequal(cobyla(x0, circle, 1, 0.5, 1e-6, 0, 2000), before);

// An error that nothing catches, inside the function: Scilab's traceback
// is the one a direct call of the function from the same line gives (the
// function, its line and file, then its callers), not a line of cobyla.
exec(tamri_getpath() + "/tests/unit_tests/traceback.sce", -1);
mputl(["function [f, c, stop] = failing(x)"
       "    f = x(1);"
       "    c = 1;"
       "    stop = 0;"
       "    error(""my own failure"");"
       "endfunction"
       "function r = caller(direct)"
       "    if direct then, r = failing([1 1]); else, r = cobyla([1 1], failing, 1, 0.5, 1e-6, 0, 10); end"
       "endfunction"], TMPDIR + "/tamri_failing.sci");
direct = tamri_traceback(TMPDIR + "/tamri_failing.sci", "caller(%t)");
through_cobyla = tamri_traceback(TMPDIR + "/tamri_failing.sci", "caller(%f)");
assert_checkequal(size(direct, "*"), 3);
assert_checktrue(strindex(direct(1), "of function failing") <> []);
assert_checktrue(strindex(direct(1), "tamri_failing.sci line 5") <> []);
assert_checkequal(through_cobyla, direct);
