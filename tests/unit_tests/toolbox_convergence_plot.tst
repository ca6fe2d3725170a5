// <-- TEST WITH GRAPHIC -->
// <-- NO CHECK REF -->
// <-- NO CHECK ERROR OUTPUT -->
//
// The convergence demo: a run of tamrimin with Scilab's plot function
// optimplotfval leaves a figure whose data are the run's: a point per
// evaluation, at its iteration (0 in the first simplex of 5 points, then
// one per step of the method), in order, each at the best value so far
// that the run reported, the last one ("done") at fval; and the figure
// exports to PNG. (Needs graphics: scilab -nw, not scilab-cli; Debian's
// start script has Java print its options on the error output.)

exec(tamri_getpath() + "/demos/convergence.dem.sce", -1);
global tamri_demo_run
run = tamri_demo_run;
assert_checkequal(run.exitflag, 1);
assert_checkalmostequal(run.fval_final, -44, 1e-6);
assert_checkalmostequal(run.x, [0 1 2 -1], [], 1e-4);

// What the output function was given: init, an iter per evaluation after
// the first, then done, with the iterations 0 (five times) to funcCount - 5.
n = run.output.funcCount;
assert_checkequal(run.state, ["init"; emptystr(n - 1, 1) + "iter"; "done"]);
assert_checkequal(run.iteration, [zeros(5, 1); (1:n - 5)'; n - 5]);
assert_checkequal(run.output.iterations, n - 5);
assert_checkequal(run.fval($), run.fval_final);

// The figure: one curve, holding those (iteration, fval) points.
fig = gcf();
assert_checkequal(fig.user_data, "optimplotfval");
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
assert_checkequal(curves(1).data, [run.iteration, run.fval]);
assert_checkequal(curves(1).data($, :), [n - 5, run.fval_final]);

file = TMPDIR + "/convergence.png";
xs2png(fig, file);
info = fileinfo(file);
assert_checktrue(info(1) > 1000);
id = mopen(file, "rb");
signature = mget(8, "uc", id);
mclose(id);
assert_checkequal(signature, [137 80 78 71 13 10 26 10]);
