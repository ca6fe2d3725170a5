// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// What cobyla prints on the console: two DEBUG lines per evaluation of a
// Scilab function, the solver's lines at its message level, the report
// of every run; and nothing of a failure that a try catches, whose
// report is the error's message instead.

function [f, c, stop] = circle(x)
    f = x(1) * x(2);
    c = 1 - x(1) * x(1) - x(2) * x(2);
    stop = 0;
endfunction
function [f, c, stop] = circle3(x, a, b)
    [f, c, stop] = circle(x);
endfunction
function [f, c] = two_outputs(x)
    [f, c] = circle(x);
endfunction

// The console lines of instruction (errors caught). Each capture has a
// new file of its own: in scilab-cli 6.1.1 a diary opened with "new" is
// read back empty.
function lines = printed(instruction)
    file = tempname();
    id = diary(file);
    try
        execstr(instruction);
    catch
    end
    diary(id, "close");
    lines = mgetl(file);
    deletefile(file);
endfunction

// The three evaluations before the limit: (1, 1), (1.5, 1), (1, 1.5).
debug_start = "DEBUG: lhs = 3 rhs = 1 stack_pos = 8 size_x = 2, size_constr = 1";
evaluations = [debug_start;
               "DEBUG: f = 1.000000, tmp_val = 0.000000 size_x = 2, sizeconstr = 1";
               debug_start;
               "DEBUG: f = 1.500000, tmp_val = 0.000000 size_x = 2, sizeconstr = 1";
               debug_start;
               "DEBUG: f = 1.500000, tmp_val = 0.000000 size_x = 2, sizeconstr = 1"];
report = ["size_x = 2 res = 1";
          "x_opt[0] = 1.000000";
          "x_opt[1] = 1.000000"];

assert_checkequal(printed("x = cobyla([1 1], circle, 1, 0.5, 1e-6, 0, 3);"), ..
                  [evaluations; report]);

// Level 1 adds the solver's end of run and final point.
assert_checkequal(printed("x = cobyla([1 1], circle, 1, 0.5, 1e-6, 1, 3);"), ..
                  [evaluations;
                   "cobyla: maximum number of function evaluations reach.";
                   "cobyla: NFVALS =    3, F = 1.000000E+00, MAXCV = 1.000000E+00";
                   "cobyla: X = 1.000000E+00   1.000000E+00";
                   report]);

// The DEBUG line shows the function's declared counts.
lines = printed("x = cobyla([1 1], circle3, 1, 0.5, 1e-6, 0, 1);");
assert_checkequal(lines(1), "DEBUG: lhs = 3 rhs = 3 stack_pos = 8 size_x = 2, size_constr = 1");

// An empty start: the report alone.
assert_checkequal(printed("x = cobyla([], circle, 1, 0.5, 1e-6, 0, 3);"), "size_x = 0 res = 0");

// A compiled function prints no DEBUG lines.
exec(tamri_getpath() + "/tests/unit_tests/test_functions.sce", -1);
link_id = link(testfns, "tamri_test_stop", "c");
assert_checkequal(printed("x = cobyla([1 1], ""tamri_test_stop"", 1, 0.5, 1e-6, 0, 3);"), ..
                  ["size_x = 2 res = 3"; "x_opt[0] = 1.000000"; "x_opt[1] = 1.000000"]);
ulink(link_id);

// A caught failure of the arguments prints nothing: its text is the
// error's message.
for instruction = ["x = cobyla([1 1], 3, 1, 0.5, 1e-6, 0, 3);"
                   "x = cobyla([1 1], ""no_such_function"", 1, 0.5, 1e-6, 0, 3);"
                   "x = cobyla(""x"", circle, 1, 0.5, 1e-6, 0, 3);"
                   "x = cobyla([1 1], circle, 1, -1, 1e-6, 0, 3);"
                   "[a, b, c, d] = cobyla([1 1], circle, 1, 0.5, 1e-6, 0, 3);"]'
    assert_checkequal(printed(instruction), []);
end

// A failed evaluation: what the run printed up to the failure stays on
// the console (the evaluation's first DEBUG line, with the function's
// two declared outputs, and the report); the failure itself is the
// error's message.
assert_checkequal(printed("x = cobyla([1 1], two_outputs, 1, 0.5, 1e-6, 0, 3);"), ..
                  ["DEBUG: lhs = 2 rhs = 1 stack_pos = 8 size_x = 2, size_constr = 1";
                   "size_x = 2 res = 3"; "x_opt[0] = 1.000000"; "x_opt[1] = 1.000000"]);
