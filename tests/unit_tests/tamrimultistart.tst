// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// tamrimultistart and tamrimultistart_gather: the starts drawn to the bit
// of the library's tamri::start_points; every run what tamrimin returns
// for its start; the best run by its rule; the runs in worker sessions the
// same to the bit, an error in a worker raised as the user's error; one
// start per task in a folder, gathered back with the starts not finished
// named; the settings refused with their rule. (The job array on a real
// Slurm: tests/cluster.)

// Two wells in [-2, 2]^2 under x1 + x2 <= 1.5: a deep one near x1 = -1,
// a shallow one near x1 = 1.
function f = wells(x)
    a = x(1) - 1;
    b = x(1) + 1;
    f = 0.5 * a^2 * b^2 + 0.3 * x(1) + x(2)^2;
endfunction
function [c, ceq] = halfplane(x)
    c = x(1) + x(2) - 1.5;
    ceq = [];
endfunction
lb = [-2; -2];
ub = [2; 2];
quiet = struct("Display", "off");
// The field of every element of a struct array, one row each.
function m = rows_of(s, name)
    m = [];
    for j = 1:size(s, "*")
        m = [m; matrix(s(j)(name), 1, -1)];
    end
endfunction

// ---- the starts --------------------------------------------------------
// The bits of tamri::start_points({-1, 0}, {1, 10}, 3, 7) (the C++ and
// Octave tests hold the same table), after x0.
ms = struct("NumStarts", 4, "Seed", 7, "StartBox", [-1 0; 1 10], "Display", "off");
[x, fval, exitflag, output, found, s] = tamrimultistart(wells, [0; 0], [], [], [], [], [], [], [], [], ms);
expected = [0.20721389502622833, 3.9468903516482361
            -0.91140652226504859, 7.0108310786747206
            0.82909707717089787, 3.160332040780689];
assert_checkequal(rows_of(s, "X0"), [0 0; expected]);
// x0 keeps its shape in every start and run.
[x, fval, exitflag, output, found, s] = tamrimultistart(wells, [0 0], [], [], [], [], [], [], [], [], ms);
assert_checkequal(size(s(3).X0), [1 2]);
assert_checkequal(size(s(3).X), [1 2]);
assert_checkequal(size(x), [1 2]);

// ---- every run is tamrimin's, the best by the rule ----------------------
ms = struct("NumStarts", 8, "Seed", 2, "Display", "off");
[x, fval, exitflag, output, found, sols] = tamrimultistart(wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
assert_checkequal(size(sols, "*"), 8);
assert_checkequal(sols(1).X0, [1.5; 1.5]);
total = 0;
for i = 1:8
    [xi, fi, ei, oi] = tamrimin(wells, sols(i).X0, [], [], [], [], lb, ub, halfplane, quiet);
    assert_checkequal(sols(i).X, xi);
    assert_checkequal(sols(i).Fval, fi);
    assert_checkequal(sols(i).Exitflag, ei);
    // A run's record keeps output's numbers and texts: not bestfeasible.
    oi.bestfeasible = null();
    assert_checkequal(sols(i).Output, oi);
    assert_checkequal(sols(i).Start, i);
    total = total + oi.funcCount;
end
[fmin, k] = min(rows_of(sols, "Fval"));
assert_checkequal(fval, fmin);
assert_checkequal(x, sols(k).X);
assert_checkequal(output.bestStart, k);
assert_checktrue(x(1) < 0);
// Both wells were found.
assert_checktrue(or(rows_of(sols, "Fval") > fmin + 0.5));
assert_checkequal(output.funcCount, total);
assert_checkequal([exitflag, output.localSolverTotal, output.localSolverSuccess], [1, 8, 8]);

// The rule: feasible within TolCon before a lower objective. Minimising
// x1 under x1 >= 0.5 with one evaluation per run (the start): the runs
// from 0.75 and 1.5 are feasible, the best is the one of lower f.
function f = first(x)
    f = x(1);
endfunction
one = struct("MaxFunEvals", 1, "Display", "off");
ms = struct("StartPoints", [-2; 1.5; 0.75; -1], "Display", "off");
[xr, fr, er, outr, foundr, sr] = tamrimultistart(first, 0, -1, -0.5, [], [], -2, 2, [], one, ms);
assert_checkequal(rows_of(sr, "Feasible"), [%f; %t; %t; %f]);
assert_checkequal([xr, fr, outr.bestStart, er], [0.75, 0.75, 3, 0]);
// The tolerance of the rule is the runs' own, under either spelling: with
// 0.2 the start 0.4 (violation 0.1) is feasible, and the best.
ms.StartPoints = [-2; 1.5; 0.75; 0.4];
for name = ["TolCon", "ConstraintTolerance"]
    loose = one;
    loose(name) = 0.2;
    [xr, fr, er, outr, foundr, sr] = tamrimultistart(first, 0, -1, -0.5, [], [], -2, 2, [], loose, ms);
    assert_checkequal(rows_of(sr, "Feasible"), [%f; %t; %t; %t]);
    assert_checkequal([xr, fr, outr.bestStart], [0.4, 0.4, 4]);
end

// ---- solutions: the runs' ends, grouped, best first ---------------------
// The 8 runs above end in the two wells: each solution is its best run,
// with the starts whose runs ended within 1e-6 of it (MultiStart's
// XTolerance and FunctionTolerance), every run in exactly one.
assert_checktrue(size(found, "*") >= 2);
assert_checkequal(found(1).X, x);
assert_checkequal(found(1).Fval, fval);
members = [];
for j = 1:size(found, "*")
    if j > 1 then
        assert_checktrue(found(j).Fval >= found(j - 1).Fval);
    end
    assert_checkequal(size(found(j).X0), size(found(j).Starts, "*"));
    for t = 1:size(found(j).Starts, "*")
        i = found(j).Starts(t);
        assert_checkequal(found(j).X0(t), sols(i).X0);
        assert_checktrue(abs(sols(i).Fval - found(j).Fval) <= 1e-6 * max(1, abs(found(j).Fval)));
    end
    members = [members, found(j).Starts];
end
assert_checkequal(gsort(members, "g", "i"), 1:8);
// Loose enough, one solution holds the starts of a well; tolerances of 0
// keep apart any two runs that did not end at the same point to the bit.
ms = struct("NumStarts", 8, "Seed", 2, "Display", "off", "XTolerance", 0.5, "FunctionTolerance", 0.5);
[xt, ft, et, ot, loose] = tamrimultistart(wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
assert_checkequal(size(loose, "*"), 2);
ms.XTolerance = 0; ms.FunctionTolerance = 0;
[xt, ft, et, ot, strict] = tamrimultistart(wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
assert_checktrue(size(strict, "*") >= size(found, "*"));
// fmincon's problem structure: the same multi-start.
problem = struct("objective", wells, "x0", [1.5; 1.5], "lb", lb, "ub", ub, "nonlcon", halfplane);
[xs, fs, es, os, fd, rs] = tamrimultistart(problem, struct("NumStarts", 8, "Seed", 2, "Display", "off"));
assert_checkequal(list(xs, fs, es, os, fd, rs), list(x, fval, exitflag, output, found, sols));
assert_checkerror("tamrimultistart(struct(""x0"", 1), struct(""NumStarts"", 2))", ..
                  "tamrimultistart: Wrong value for input argument #1: problem.objective expected.");
// Feasible asks for finite values: a run whose objective is Nan at a
// point within the bounds is not feasible, nor a solution.
function f = nan_below_zero(x)
    if x(1) < 0 then
        f = %nan;
    else
        f = x(1)^2;
    end
endfunction
[xn, fn, en, on, sn, rn] = tamrimultistart(nan_below_zero, 0, [], [], [], [], -2, 2, [], one, ..
                                           struct("StartPoints", [-1; 1], "Display", "off"));
assert_checkequal(rows_of(rn, "Feasible"), [%f; %t]);
assert_checkequal([size(sn, "*"), sn.Starts, on.bestStart], [1, 2, 2]);

// ---- worker sessions: the same runs, errors as the user's ---------------
ms = struct("NumStarts", 8, "Seed", 2, "Display", "off", "UseParallel", %t, "NumWorkers", 3);
[xp, fvalp, exitflagp, outputp, foundp, solsp] = tamrimultistart(wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
assert_checkequal(solsp, sols);
assert_checkequal(list(xp, fvalp, exitflagp, outputp, foundp), list(x, fval, exitflag, output, found));
ms.NumStarts = [];
// A function the workers reach must not call another of this session
// (the workers know only what is saved and the loaded libraries).
function f = fails_at_negative(x)
    if x(1) < -1.4 then
        error("fails_at_negative: the simulation diverged");
    end
    f = x(1)^2 + x(2)^2;
endfunction
// Starts 3 and 4 fail; the error is the one of start 3, in turn and in
// worker sessions alike.
ms.StartPoints = [0 0; 1 1; -1.5 0; -1.9 0];
ms.UseParallel = %f;
try
    tamrimultistart(fails_at_negative, [0; 0], [], [], [], [], lb, ub, [], [], ms);
    error("a failing start was not reported");
catch
    in_turn = lasterror();
end
assert_checktrue(strindex(in_turn, "fails_at_negative: the simulation diverged") <> []);
ms.UseParallel = %t;
assert_checkerror("tamrimultistart(fails_at_negative, [0; 0], [], [], [], [], lb, ub, [], [], ms)", in_turn);
// A function of the user's own library (genlib) that fun calls reaches
// the workers.
libdir = TMPDIR + "/tamrimultistart-userlib";
mkdir(libdir);
mputl(["function v = multistart_bowl(x)"; "    v = (x(1) + 1)^2 + x(2)^2;"; "endfunction"], ..
      libdir + "/multistart_bowl.sci");
genlib("multistartuserlib", libdir, %t);
multistartuserlib = lib(libdir);
function f = through_library(x)
    f = multistart_bowl(x) + 0.1 * x(1);
endfunction
ms = struct("NumStarts", 3, "Seed", 5, "Display", "off", "UseParallel", %f);
[xl, fl, el, ol, sl, rl] = tamrimultistart(through_library, [1; 1], [], [], [], [], lb, ub, [], [], ms);
ms.UseParallel = %t;
[xw, fw, ew, ow, sw, rw] = tamrimultistart(through_library, [1; 1], [], [], [], [], lb, ub, [], [], ms);
assert_checkequal(list(xw, fw, ew, ow, sw, rw), list(xl, fl, el, ol, sl, rl));
// One defined in this session does not, and the error says what to do.
function v = session_bowl(x)
    v = x(1)^2 + x(2)^2;
endfunction
function f = through_session(x)
    f = session_bowl(x);
endfunction
try
    tamrimultistart(through_session, [1; 1], [], [], [], [], lb, ub, [], [], ms);
    error("a function of the session reached the workers");
catch
    in_workers = strcat(lasterror(), " ");
end
assert_checktrue(strindex(in_workers, "Undefined variable: session_bowl") <> []);
assert_checktrue(strindex(in_workers, "put those in a library (genlib)") <> []);
// In a folder of the user's, the failed call's error does not outlive the
// fix: the same call with a function the workers have runs.
kept = TMPDIR + "/tamrimultistart-kept-error";
msk = ms; msk.Folder = kept;
assert_checkfalse(execstr("tamrimultistart(through_session, [1; 1], [], [], [], [], lb, ub, [], [], msk)", "errcatch") == 0);
assert_checktrue(findfiles(kept, "*.error") <> []);
[xk, fk] = tamrimultistart(through_library, [1; 1], [], [], [], [], lb, ub, [], [], msk);
assert_checkequal(list(xk, fk), list(xl, fl));

// ---- one start per task, gathered -----------------------------------
folder = TMPDIR + "/tamrimultistart-tasks";
ms = struct("NumStarts", 6, "Seed", 4, "Folder", folder, "Display", "off");
for task = [1 2 3 5 6]
    ms.Task = task;
    tamrimultistart(wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
end
assert_checktrue(isfile(folder + "/start-2.journal"));
[xg, fvalg, exitflagg, outputg, foundg, solsg] = tamrimultistart_gather(folder, [1.5; 1.5]);
assert_checkequal(outputg.unfinished, 4);
assert_checktrue(strindex(outputg.message, "Not finished: start 4.") <> []);
assert_checkequal(rows_of(solsg, "Start"), [1; 2; 3; 5; 6]);
assert_checkequal(exitflagg, 2);
here = struct("NumStarts", 6, "Seed", 4, "Display", "off");
[xh, fvalh, exitflagh, outputh, foundh, solsh] = tamrimultistart(wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], here);
for j = 1:5
    i = solsg(j).Start;
    assert_checkequal(solsg(j).X, solsh(i).X);
    assert_checkequal(solsg(j).Fval, solsh(i).Fval);
    assert_checkequal(solsg(j).X0, solsh(i).X0);
end
// The last task, then the whole is the one-machine multi-start (its
// evaluations computed, not served from journals).
ms.Task = 4;
tamrimultistart(wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
[xg, fvalg, exitflagg, outputg, foundg, solsg] = tamrimultistart_gather(folder, [1.5; 1.5]);
assert_checkequal(list(xg, fvalg, exitflagg, outputg, foundg, solsg), list(xh, fvalh, exitflagh, outputh, foundh, solsh));
// A task run again finds its journal: nothing computed but the start, which checks the journal.
ms.Task = 2;
[x2, f2, e2, o2, found2, s2] = tamrimultistart(wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
assert_checkequal(s2.Output.computedCount, 1);
assert_checkequal(s2.X, solsh(2).X);
// A task of another problem in this folder is refused before its run
// (no evaluation made), whatever tells the problems apart; so is a gather
// with another problem's x0. The folder's files stay as they were.
function f = counted_wells(x)
    f = wells(x);
    mputl("evaluated", TMPDIR + "/tamrimultistart-foreign-evaluated");
endfunction
before = mgetl(folder + "/starts.txt");
foreign = list(..
    list([1.5; 1.5], lb, ub, struct("NumStarts", 6, "Seed", 5), "seed"), ..
    list([1.5; 1.5], lb, ub, struct("NumStarts", 7, "Seed", 4), "count"), ..
    list([1.5; 1.5], [-3; -3], ub, struct("NumStarts", 6, "Seed", 4), "lb"), ..
    list([1.25; 1.5], lb, ub, struct("NumStarts", 6, "Seed", 4), "x0"), ..
    list([1.5; 1.5; 0], [lb; 0], [ub; 1], struct("NumStarts", 6, "Seed", 4), "n"));
for c = foreign
    [x0c, lbc, ubc, msc, differs] = c(1:5);
    msc.Folder = folder; msc.Task = 1; msc.Display = "off";
    deletefile(TMPDIR + "/tamrimultistart-foreign-evaluated");
    assert_checkerror("tamrimultistart(counted_wells, x0c, [], [], [], [], lbc, ubc, [], [], msc)", ..
                      "tamrimultistart: " + folder + "/starts.txt holds the starts of another multi-start (its " + differs + ..
                      " differs from this one''s): give each problem a folder of its own, or empty the folder to start this one afresh");
    assert_checkfalse(isfile(TMPDIR + "/tamrimultistart-foreign-evaluated"));
    assert_checkequal(mgetl(folder + "/starts.txt"), before);
end
assert_checkerror("tamrimultistart_gather(folder, [1.25; 1.5])", ..
                  "tamrimultistart_gather: Wrong value for input argument #2: " + folder + "/starts.txt holds the runs of a problem with another x0: gather with the x0 of the problem that ran there (its script), or give this problem a folder of its own.");
// With starts pending, the message counts the runs that have finished.
deletefile(folder + "/start-5.result");
deletefile(folder + "/start-6.result");
[xg, fvalg, exitflagg, outputg] = tamrimultistart_gather(folder, [1.5; 1.5]);
assert_checktrue(strindex(outputg.message, "4 of 6 runs finished, ") == 1);
assert_checkequal(outputg.unfinished, [5; 6]);
// A record cut short is refused, naming the file.
mputl(["tamri-multistart-run 1"; "start 3"], folder + "/start-3.result");
assert_checkerror("tamrimultistart_gather(folder)", ..
                  "tamrimultistart_gather: " + folder + "/start-3.result: not a whole record.");
// Starts to gather are starts of the folder: another number is refused,
// named.
for w = [0, 7, 2.5]
    assert_checkerror("tamrimultistart_gather(folder, [1.5; 1.5], w)", ..
                      msprintf("tamrimultistart_gather: Wrong value for input argument #3: start %s is not one of the 6 starts.", string(w)));
end
assert_checkerror("tamrimultistart_gather(TMPDIR + ""/no-such-folder"")", ..
                  "tamrimultistart_gather: " + TMPDIR + "/no-such-folder/starts.txt not found.");

// ---- settings refused -------------------------------------------------
call = "tamrimultistart(wells, [0; 0], [], [], [], [], lb, ub, [], [], ms)";
bad = list(..
    list(struct("Seed", 1), "ms.NumStarts or ms.StartPoints expected."), ..
    list(struct("NumStarts", 3, "StartPoints", [0 0]), "give ms.NumStarts or ms.StartPoints, not both."), ..
    list(struct("NumStarts", 0), "ms.NumStarts must be an integer >= 1."), ..
    list(struct("NumStarts", 2.5), "ms.NumStarts must be an integer >= 1."), ..
    list(struct("NumStarts", 2, "Seed", -1), "ms.Seed must be an integer >= 0."), ..
    list(struct("StartPoints", [0 0 0]), "ms.StartPoints must be a real matrix of 2 columns (a start a row)."), ..
    list(struct("StartPoints", [0 %nan]), "ms.StartPoints must be finite."), ..
    list(struct("NumStarts", 2, "StartBox", [0 0]), "ms.StartBox must be [lower; upper], 2 rows of 2 finite reals."), ..
    list(struct("NumStarts", 2, "UseParallel", 1), "ms.UseParallel must be %t or %f."), ..
    list(struct("NumStarts", 2, "Display", "on"), "ms.Display must be ""off"", ""final"" or ""iter""."), ..
    list(struct("NumStarts", 2, "Task", 1), "ms.Task needs ms.Folder, where the task leaves its run."), ..
    list(struct("NumStarts", 2, "Task", 3, "Folder", TMPDIR + "/t3"), "ms.Task must be start numbers from 1 to 2 (the starts)."), ..
    list(struct("NumStarts", 2, "Folder", TMPDIR + "/it''s"), "ms.Folder must be a path without quotes, $ or `."), ..
    list(struct("NumStarts", 1e12), "ms.NumStarts must be at most 2147483647."), ..
    list(struct("NumStarts", 2, "XTolerance", -1), "ms.XTolerance must be a real >= 0."), ..
    list(struct("NumStart", 2), "unknown setting ""NumStart"""));
for i = 1:size(bad)
    ms = bad(i)(1);
    try
        execstr(call);
        error(msprintf("setting case %d: accepted", i));
    catch
        message = lasterror();
        if strindex(message, bad(i)(2)) == [] then
            error(msprintf("setting case %d: %s", i, message));
        end
    end
end
// Without finite bounds the starts need a box.
ms = struct("NumStarts", 3);
assert_checkerror("tamrimultistart(wells, [0; 0], [], [], [], [], [-1; -%inf], [1; 1], [], [], ms)", ..
                  "tamrimultistart: Wrong value for input argument #11: variable 2 has no finite bounds to spread starts within: give ms.StartBox = [lower; upper] or ms.StartPoints.");
assert_checkerror("tamrimultistart(wells, [0; 0], [], [], [], [], lb, ub, [], struct(""Journal"", ""j""), ms)", ..
                  "tamrimultistart: Wrong value for input argument #10: options.Journal would be shared by every run: give ms.Folder, which keeps one journal per start.");
// tamrimin's own refusals stay tamrimin's.
assert_checkerror("tamrimultistart(wells, [0; 0], [], [], [], [], [1; 1], [0; 0], [], [], struct(""StartPoints"", [0 0]))", ..
                  "tamrimin: Wrong value for input arguments #7 and #8: lb(1) = 1 exceeds ub(1) = 0.");

// ---- Display ----------------------------------------------------------
ms = struct("NumStarts", 2, "Seed", 1, "Display", "iter");
out = TMPDIR + "/multistart-display.txt";
diary(out, "new");
tamrimultistart(wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
diary(out, "close");
lines = mgetl(out);
assert_checktrue(grep(lines, " start  f(x)               violation   exitflag  evaluations") <> []);
assert_checkequal(size(grep(lines, "/^ +[12]  -0\.31051245/", "r"), "*"), 2);
assert_checktrue(grep(lines, "tamrimultistart: 2 runs, 2 converged; the best, f(x) = -0.31051245") <> []);
