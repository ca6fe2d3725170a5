// ATOMS test, second session (fresh, started without autoloading, with
// Java): loads the installed toolbox, solves with both its commands,
// finds their help, and runs its tests with atomsTest.
assert_checkfalse(atomsIsLoaded("tamri"));
atomsLoad("tamri");
assert_checktrue(atomsIsLoaded("tamri"));
path = atomsGetInstalledPath("tamri");
assert_checkequal(fullpath(tamri_getpath()), fullpath(path));
// The archive declares the one release its module was built for: this one.
v = getversion("scilab");
description = mgetl(path + "/DESCRIPTION");
assert_checkequal(description(grep(description, "/^ScilabVersion:/", "r")), ..
                  "ScilabVersion: = " + strcat(string(v(1:3)), "."));

function [f, c, stop] = disc(x)
    f = x(1) * x(2);
    c = 1 - x(1)^2 - x(2)^2;
    stop = 0;
endfunction
[x, res] = cobyla([1 1], disc, 1, 0.5, 1e-6, 0, 2000);
assert_checkequal(res, 0);
assert_checkalmostequal(x, [1; -1] / sqrt(2), 1e-5);

// The same problem with tamrimin: x1*x2 subject to x1^2 + x2^2 - 1 <= 0.
function f = product(x)
    f = x(1) * x(2);
endfunction
function [c, ceq] = unit_disc(x)
    c = x(1)^2 + x(2)^2 - 1;
    ceq = [];
endfunction
[x, fval, exitflag] = tamrimin(product, [1 1], [], [], [], [], [], [], unit_disc, ..
                               optimset("Display", "off"));
assert_checkequal(exitflag, 1);
assert_checkalmostequal(x, [1 -1] / sqrt(2), 1e-5);
assert_checkalmostequal(fval, -0.5, 1e-6);

exec(path + "/tests/unit_tests/help_browser.sce", -1);
for name = ["cobyla", "tamrimin"]
    [id, url] = tamri_shown_help_page(name);
    assert_checkequal(id, name);
    assert_checktrue(strindex(url, fullpath(path) + "/jar/scilab_en_US_help.jar!") <> []);
end
tamri_close_help_browser();

ok = atomsTest("tamri");
assert_checktrue(ok);
mprintf("atoms test: loaded, solved, help found, atomsTest passed\n");
exit(0);
