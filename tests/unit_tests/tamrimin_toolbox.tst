// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// tamrimin in the toolbox's life cycle: the macros library and the
// builtin come with the loader, stay through a second load, and go with
// the quit script.

root = tamri_getpath() + "/";
function f = sq(x)
    f = sum((x - [1 2]).^2);
endfunction
quiet = optimset("Display", "off");
expected = tamrimin(sq, [0 0], [], [], [], [], [], [], [], quiet);
assert_checkequal(typeof(tamrilib), "library");
assert_checkequal(typeof(tamrimin_run), "fptr");

// A second load keeps everything working.
exec(root + "loader.sce", -1);
assert_checkequal(typeof(tamrilib), "library");
assert_checkequal(tamrimin(sq, [0 0], [], [], [], [], [], [], [], quiet), expected);

// The quit script removes the builtin, the macros and their library.
// (Scilab's test_run makes every variable permanent, so there the
// library variable, and with it the macros, stays.)
exec(root + "etc/tamri.quit", -1);
assert_checkfalse(isdef("tamrimin_run"));
if ~or(predef("names") == "tamrilib") then
    assert_checkfalse(isdef("tamrimin"));
    assert_checkfalse(isdef("tamrilib"));
end

// Loaded again, it works as before.
exec(root + "loader.sce", -1);
assert_checkequal(tamrimin(sq, [0 0], [], [], [], [], [], [], [], quiet), expected);
