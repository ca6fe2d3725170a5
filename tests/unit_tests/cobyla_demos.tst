// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Every demo of the toolbox runs to its end. (The demo with a C function
// compiles it with ilib_for_link.)

exec(tamri_getpath() + "/demos/tamri.dem.gateway.sce", -1);
assert_checkequal(size(subdemolist, "c"), 2);
for k = 1:size(subdemolist, "r")
    assert_checktrue(isfile(subdemolist(k, 2)));
    exec(subdemolist(k, 2), -1);
end
