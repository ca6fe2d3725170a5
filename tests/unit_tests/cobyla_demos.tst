// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// Every demo of the toolbox runs to its end. (The demo with a C function
// compiles it with ilib_for_link.) Without graphics, the demo that draws
// is left out: toolbox_convergence_plot.tst runs it, with graphics.

exec(tamri_getpath() + "/demos/tamri.dem.gateway.sce", -1);
assert_checkequal(size(subdemolist, "c"), 2);
drawing = basename(subdemolist(:, 2)) == "convergence.dem";
assert_checkequal(size(find(drawing), "*"), 1);
for k = 1:size(subdemolist, "r")
    assert_checktrue(isfile(subdemolist(k, 2)));
    if drawing(k) & getscilabmode() == "NWNI" then
        continue;
    end
    exec(subdemolist(k, 2), -1);
end
