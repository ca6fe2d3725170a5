// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// cobyla with compiled functions linked into Scilab by link() and named
// by a string: the same runs as with Scilab functions, the name before a
// blank, the stop request, what the function gets as user_data, and
// names that are not (or no longer) linked.

exec(tamri_getpath() + "/tests/unit_tests/test_functions.sce", -1);
names = ["tamri_test_circle", "tamri_test_rosen_suzuki", "tamri_test_stop", ..
         "tamri_test_context"];
link_id = link(testfns, names, "c");
for name = names
    assert_checktrue(c_link(name));
end

function [f, c, stop] = circle(x)
    f = x(1) * x(2);
    c = 1 - x(1) * x(1) - x(2) * x(2);
    stop = 0;
endfunction

// ---- The same run as the Scilab function, 1 to 3 outputs ---------------
x0 = [1 1];
[xs, rs, ns] = cobyla(x0, circle, 1, 0.5, 1e-6, 0, 2000);
[x, res, nfvals] = cobyla(x0, "tamri_test_circle", 1, 0.5, 1e-6, 0, 2000);
assert_checkequal(x, xs);
assert_checkequal([res nfvals], [rs ns]);
assert_checkequal(res, 0);
assert_checkalmostequal(x(1) * x(2), -0.5, [], 1e-6);
assert_checkequal(x0, [1 1]);
[x2, res2] = cobyla(x0, "tamri_test_circle", 1, 0.5, 1e-6, 0, 2000);
assert_checkequal(x2, xs);
assert_checkequal(res2, 0);
assert_checkequal(cobyla(x0, "tamri_test_circle", 1, 0.5, 1e-6, 0, 2000), xs);

// ---- Rosen-Suzuki (HS 43): optimum -44 at (0, 1, 2, -1) ----------------
[x, res] = cobyla(zeros(4, 1), "tamri_test_rosen_suzuki", 3, 0.5, 1e-6, 0, 5000);
assert_checkequal(res, 0);
assert_checkalmostequal(x, [0; 1; 2; -1], [], 1e-4);
f = x(1)^2 + x(2)^2 + 2*x(3)^2 + x(4)^2 - 5*x(1) - 5*x(2) - 21*x(3) + 7*x(4);
assert_checkalmostequal(f, -44, [], 1e-5);

// ---- The name ends at the first blank -----------------------------------
assert_checkequal(cobyla(x0, "tamri_test_circle and further words", 1, 0.5, 1e-6, 0, 2000), xs);

// ---- A stop at the first call --------------------------------------------
[x, res, nfvals] = cobyla(x0, "tamri_test_stop", 1, 0.5, 1e-6, 0, 2000);
assert_checkequal([res nfvals], [3 1]);
assert_checkequal(x, [1; 1]);

// ---- user_data is the bridge context: its stack_pos is Rhs + 1 = 8 -------
[x, res] = cobyla(0, "tamri_test_context", 0, 1, 1e-6, 0, 2000);
assert_checkequal(res, 0);
assert_checkalmostequal(x, 8, [], 1e-5);

// ---- Names that are not linked --------------------------------------------
not_a_function = "cobyla : Error - Last argument must be a pointer to a scilab function";
clear y;
assert_checkerror("y = cobyla(x0, ""tamri_test_nosuch"", 1, 0.5, 1e-6, 0, 10)", not_a_function);
assert_checkerror("y = cobyla(x0, """", 1, 0.5, 1e-6, 0, 10)", not_a_function);
// A leading blank leaves the empty name.
assert_checkerror("y = cobyla(x0, "" tamri_test_circle"", 1, 0.5, 1e-6, 0, 10)", not_a_function);
assert_checkfalse(isdef("y"));

// Once unlinked, a name is no longer found.
ulink(link_id);
assert_checkerror("y = cobyla(x0, ""tamri_test_circle"", 1, 0.5, 1e-6, 0, 10)", not_a_function);
assert_checkfalse(isdef("y"));
