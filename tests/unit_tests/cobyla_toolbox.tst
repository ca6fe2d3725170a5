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

// A variable of the user's named like a command does not make the
// toolbox look loaded: it loads, and the command is there once the
// variable is gone.
exec(root + "etc/tamri.quit", -1);
assert_checkfalse(c_link("tamri_scilab"));
cobyla = "my own variable";
exec(root + "loader.sce", -1);
assert_checktrue(c_link("tamri_scilab"));
assert_checkequal(cobyla, "my own variable");
clear cobyla;
assert_checkequal(typeof(cobyla), "fptr");
assert_checkequal(cobyla([1 1], circle, 1, 0.5, 1e-6, 0, 2000), expected);

// Every command of the toolbox is loaded, and the library of its macros.
commands = mgetl(root + "etc/tamri.commands");
commands(commands == "") = [];
for name = commands'
    assert_checkequal(typeof(evstr(name)), "fptr");
end
assert_checkequal(typeof(tamrilib), "library");
assert_checktrue(isfile(tamri_getpath() + "/loader.sce"));
assert_checktrue(or(libraryinfo("tamrilib") == "tamri_getpath"));

// The quit script removes them all. (Scilab's test_run makes every
// variable permanent, so there the library variable stays.)
exec(root + "etc/tamri.quit", -1);
for name = commands'
    assert_checkfalse(isdef(name));
end
if ~or(predef("names") == "tamrilib") then
    assert_checkfalse(isdef("tamrilib"));
end
exec(root + "loader.sce", -1);
