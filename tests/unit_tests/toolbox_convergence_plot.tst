// <-- TEST WITH GRAPHIC -->
// <-- NO CHECK REF -->
// <-- NO CHECK ERROR OUTPUT -->
//
// The convergence demo leaves a figure whose curve is the run's: one
// point per evaluation, in order, ending at the last evaluation, and it
// exports to PNG. (Needs graphics: scilab -nw, not scilab-cli; Debian's
// start script has Java print its options on the error output.)

exec(tamri_getpath() + "/demos/convergence.dem.sce", -1);
fig = gcf();
run = fig.user_data;
assert_checkequal(run.res, 0);
assert_checkequal(size(run.f), [run.nfvals, 1]);
assert_checkalmostequal(run.f($), -44, 1e-6);
assert_checkalmostequal(run.x, [0; 1; 2; -1], [], 1e-4);

// The one curve of the figure holds (k, f of evaluation k).
curves = [];
stack = fig.children;
while stack <> []
    entity = stack(1);
    stack(1) = [];
    if entity.type == "Polyline" then
        curves = [curves; entity];
    elseif or(entity.type == ["Axes", "Compound"]) then
        stack = [stack; entity.children];
    end
end
assert_checkequal(size(curves, "*"), 1);
assert_checkequal(curves(1).data, [(1:run.nfvals)', run.f]);

file = TMPDIR + "/convergence.png";
xs2png(fig, file);
info = fileinfo(file);
assert_checktrue(info(1) > 1000);
id = mopen(file, "rb");
signature = mget(8, "uc", id);
mclose(id);
assert_checkequal(signature, [137 80 78 71 13 10 26 10]);
