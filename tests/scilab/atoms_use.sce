// ATOMS test, second session (fresh, started without autoloading, with
// Java): loads the installed toolbox, solves with its commands, finds its
// help, and runs its tests with atomsTest.
assert_checkfalse(atomsIsLoaded("tamri"));
atomsLoad("tamri");
assert_checktrue(atomsIsLoaded("tamri"));
path = atomsGetInstalledPath("tamri");
assert_checkequal(fullpath(tamri_getpath()), fullpath(path));

function [f, c, stop] = disc(x)
    f = x(1) * x(2);
    c = 1 - x(1)^2 - x(2)^2;
    stop = 0;
endfunction
[x, res] = cobyla([1 1], disc, 1, 0.5, 1e-6, 0, 2000);
assert_checkequal(res, 0);
assert_checkalmostequal(x, [1; -1] / sqrt(2), 1e-5);

exec(path + "/tests/unit_tests/help_browser.sce", -1);
[id, url] = tamri_shown_help_page("cobyla");
assert_checkequal(id, "cobyla");
assert_checktrue(strindex(url, fullpath(path) + "/jar/scilab_en_US_help.jar!") <> []);
tamri_close_help_browser();

ok = atomsTest("tamri");
assert_checktrue(ok);
mprintf("atoms test: loaded, solved, help found, atomsTest passed\n");
exit(0);
