// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The toolbox's life cycle: loading it twice, unloading it with its quit
// script, loading it again, and a library that is missing.

root = tamri_getpath() + "/";

function [f, c, stop] = circle(x)
    f = x(1) * x(2);
    c = 1 - x(1) * x(1) - x(2) * x(2);
    stop = 0;
endfunction
expected = cobyla([1 1], circle, 1, 0.5, 1e-6, 0, 2000);

// A second load leaves the command as it was.
exec(root + "loader.sce", -1);
assert_checkequal(typeof(cobyla), "fptr");
assert_checkequal(cobyla([1 1], circle, 1, 0.5, 1e-6, 0, 2000), expected);

// The quit script removes the command, then the library.
exec(root + "etc/tamri.quit", -1);
assert_checkfalse(isdef("cobyla"));
assert_checkfalse(c_link("tamri_scilab"));

// Loaded again, it works as before.
exec(root + "loader.sce", -1);
assert_checktrue(c_link("tamri_scilab"));
assert_checkequal(cobyla([1 1], circle, 1, 0.5, 1e-6, 0, 2000), expected);

// A library that is not there is a clear error, and loads nothing.
exec(root + "etc/tamri.quit", -1);
module = getenv("TAMRI_SCILAB_LIB", "");
setenv("TAMRI_SCILAB_LIB", TMPDIR + "/no_such_library.so");
assert_checkerror("exec(root + ""loader.sce"", -1)", ..
    "tamri: " + TMPDIR + "/no_such_library.so not found: build the toolbox first (make, or exec builder.sce).");
assert_checkfalse(isdef("cobyla"));
setenv("TAMRI_SCILAB_LIB", module);
exec(root + "loader.sce", -1);
assert_checkequal(cobyla([1 1], circle, 1, 0.5, 1e-6, 0, 2000), expected);
