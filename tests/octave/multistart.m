## tamrimultistart and tamrimultistart_gather in Octave: the starts drawn
## to the bit of the library's tamri::start_points (the C++ and Scilab
## tests hold the same table); every run what tamrimin returns for its
## start; the best run by its rule; octave-cli workers giving the same
## runs, an error in a worker raised as the user's error; one start per
## task in a folder, gathered back with the starts not finished named; the
## settings refused with their rule. (The job array on a real Slurm:
## tests/cluster.)
1;
## Two wells in [-2, 2]^2 under x1 + x2 <= 1.5: a deep one near x1 = -1,
## a shallow one near x1 = 1.
function v = multistart_local_bowl (x)
  v = x(1)^2 + x(2)^2;
endfunction
wells = @(x) 0.5 * (x(1) - 1)^2 * (x(1) + 1)^2 + 0.3 * x(1) + x(2)^2;
halfplane = @(x) deal (x(1) + x(2) - 1.5, []);
lb = [-2; -2];
ub = [2; 2];
quiet = optimset ("Display", "off");

## ---- the starts --------------------------------------------------------
ms = struct ("NumStarts", 4, "Seed", 7, "StartBox", [-1 0; 1 10], "Display", "off");
[~, ~, ~, ~, ~, s] = tamrimultistart (wells, [0; 0], [], [], [], [], [], [], [], [], ms);
expected = [0.20721389502622833, 3.9468903516482361
            -0.91140652226504859, 7.0108310786747206
            0.82909707717089787, 3.160332040780689];
assert (isequal ([s.X0]', [0 0; expected]));
[x, ~, ~, ~, ~, s] = tamrimultistart (wells, [0 0], [], [], [], [], [], [], [], [], ms);
assert (size (s(3).X0), [1 2]);
assert (size (x), [1 2]);

## ---- every run is tamrimin's, the best by the rule ----------------------
ms = struct ("NumStarts", 8, "Seed", 2, "Display", "off");
[x, fval, exitflag, output, found, sols] = tamrimultistart (wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
assert (numel (sols), 8);
for i = 1:8
  [xi, fi, ei, oi] = tamrimin (wells, sols(i).X0, [], [], [], [], lb, ub, halfplane, quiet);
  assert (isequal (sols(i).X, xi) && isequal (sols(i).Fval, fi) && isequal (sols(i).Exitflag, ei));
  ## A run's record keeps output's numbers and texts: not bestfeasible.
  assert (isequal (sols(i).Output, rmfield (oi, "bestfeasible")));
endfor
[fmin, k] = min ([sols.Fval]);
assert (isequal (fval, fmin) && isequal (x, sols(k).X) && output.bestStart == k);
assert (x(1) < 0 && any ([sols.Fval] > fmin + 0.5));
assert (output.funcCount, sum (arrayfun (@(r) r.Output.funcCount, sols)));
assert ([exitflag, output.localSolverTotal, output.localSolverSuccess], [1, 8, 8]);

## Feasible within TolCon before a lower objective: one evaluation per run
## (the start), x1 >= 0.5.
ms = struct ("StartPoints", [-2; 1.5; 0.75; -1], "Display", "off");
[xr, fr, er, outr, ~, sr] = tamrimultistart (@(x) x, 0, -1, -0.5, [], [], -2, 2, [], optimset ("MaxFunEvals", 1), ms);
assert ([sr.Feasible], [false true true false]);
assert ([xr, fr, outr.bestStart, er], [0.75, 0.75, 3, 0]);
## The tolerance of the rule is the runs' own, under either spelling: with
## 0.2 the start 0.4 (violation 0.1) is feasible, and the best.
ms.StartPoints = [-2; 1.5; 0.75; 0.4];
for name = {"TolCon", "ConstraintTolerance"}
  loose = struct ("MaxFunEvals", 1, name{1}, 0.2);
  [xr, fr, er, outr, ~, sr] = tamrimultistart (@(x) x, 0, -1, -0.5, [], [], -2, 2, [], loose, ms);
  assert ([sr.Feasible], [false true true true]);
  assert ([xr, fr, outr.bestStart], [0.4, 0.4, 4]);
endfor

## ---- solutions: the runs' ends, grouped, best first ---------------------
## Each solution is its best run, with the starts whose runs ended within
## 1e-6 of it (XTolerance, FunctionTolerance); every run in exactly one.
assert (numel (found) >= 2 && isequal (found(1).X, x) && isequal (found(1).Fval, fval));
assert (all (diff ([found.Fval]) >= 0));
members = [];
for j = 1:numel (found)
  assert (iscell (found(j).X0) && numel (found(j).X0) == numel (found(j).Starts));
  for t = 1:numel (found(j).Starts)
    i = found(j).Starts(t);
    assert (isequal (found(j).X0{t}, sols(i).X0));
    assert (abs (sols(i).Fval - found(j).Fval) <= 1e-6 * max (1, abs (found(j).Fval)));
  endfor
  members = [members, found(j).Starts];
endfor
assert (sort (members), 1:8);
ms = struct ("NumStarts", 8, "Seed", 2, "Display", "off", "XTolerance", 0.5, "FunctionTolerance", 0.5);
[~, ~, ~, ~, loose] = tamrimultistart (wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
assert (numel (loose), 2);
## fmincon's problem structure: the same multi-start.
problem = struct ("objective", wells, "x0", [1.5; 1.5], "lb", lb, "ub", ub, "nonlcon", halfplane);
[xs, fs, es, os, fd, rs] = tamrimultistart (problem, struct ("NumStarts", 8, "Seed", 2, "Display", "off"));
assert (isequal ({xs, fs, es, os, fd, rs}, {x, fval, exitflag, output, found, sols}));
## Feasible asks for finite values: a NaN objective at a point within the
## bounds is not feasible, nor a solution.
nan_below_zero = @(x) ifelse_nan (x);
function f = ifelse_nan (x)
  if (x(1) < 0)
    f = NaN;
  else
    f = x(1)^2;
  endif
endfunction
[~, ~, ~, on, sn, rn] = tamrimultistart (nan_below_zero, 0, [], [], [], [], -2, 2, [], ...
                                         optimset ("MaxFunEvals", 1), struct ("StartPoints", [-1; 1], "Display", "off"));
assert ([rn.Feasible], [false true]);
assert ([numel(sn), sn.Starts, on.bestStart], [1, 2, 2]);

## ---- octave-cli workers: the same runs, errors as the user's -----------
ms = struct ("NumStarts", 8, "Seed", 2, "Display", "off", "UseParallel", true, "NumWorkers", 3);
[xp, fvalp, exitflagp, outputp, foundp, solsp] = tamrimultistart (wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
assert (isequal (solsp, sols) && isequal ({xp, fvalp, exitflagp, outputp, foundp}, {x, fval, exitflag, output, found}));
## multistart_diverges.m, a function file of this folder: the workers
## work in this session's folder with its path. Starts 3 and 4 fail; the
## error is the one of start 3, in turn and in workers alike.
ms = struct ("StartPoints", [0 0; 1 1; -1.5 0; -1.9 0], "Display", "off");
try
  tamrimultistart (@multistart_diverges, [0; 0], [], [], [], [], lb, ub, [], [], ms);
  error ("a failing start was not reported");
catch in_turn
end
assert (! isempty (strfind (in_turn.message, "multistart_diverges: the simulation diverged at ")));
ms.UseParallel = true;
try
  tamrimultistart (@multistart_diverges, [0; 0], [], [], [], [], lb, ub, [], [], ms);
  error ("a failing start was not reported");
catch in_workers
end
assert (in_workers.message, in_turn.message);
assert (in_workers.identifier, in_turn.identifier);
## A function defined in this script, not in a file, does not reach the
## workers, and the error says what to do.
try
  tamrimultistart (@(x) multistart_local_bowl (x), [0; 0], [], [], [], [], lb, ub, [], [], ms);
  error ("a function of the script reached the workers");
catch in_workers
end
assert (in_workers.identifier, "Octave:undefined-function");
assert (! isempty (strfind (in_workers.message, "'multistart_local_bowl' undefined")));
assert (! isempty (strfind (in_workers.message, "put those in function files")));
## In a folder of the user's, the failed call's error does not outlive the
## fix: the same call with a function the workers have runs.
msk = ms;
msk.Folder = tempname ();
try
  tamrimultistart (@(x) multistart_local_bowl (x), [0; 0], [], [], [], [], lb, ub, [], [], msk);
  error ("a function of the script reached the workers");
catch
end
assert (! isempty (glob (fullfile (msk.Folder, "*.error"))));
[~, fk] = tamrimultistart (@(x) x(1)^2 + x(2)^2, [0; 0], [], [], [], [], lb, ub, [], [], msk);
assert (isfinite (fk));
confirm_recursive_rmdir (false, "local");
rmdir (msk.Folder, "s");

## ---- one start per task, gathered -----------------------------------
folder = tempname ();
ms = struct ("NumStarts", 6, "Seed", 4, "Folder", folder, "Display", "off");
for task = [1 2 3 5 6]
  ms.Task = task;
  tamrimultistart (wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
endfor
assert (exist (fullfile (folder, "start-2.journal"), "file") != 0);
[xg, fvalg, exitflagg, outputg, foundg, solsg] = tamrimultistart_gather (folder, [1.5; 1.5]);
assert (outputg.unfinished, 4);
assert (! isempty (strfind (outputg.message, "Not finished: start 4.")));
assert ([solsg.Start], [1 2 3 5 6]);
assert (exitflagg, 2);
here = struct ("NumStarts", 6, "Seed", 4, "Display", "off");
[xh, fvalh, exitflagh, outputh, foundh, solsh] = tamrimultistart (wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], here);
for j = 1:5
  i = solsg(j).Start;
  assert (isequal (solsg(j).X, solsh(i).X) && isequal (solsg(j).Fval, solsh(i).Fval) && isequal (solsg(j).X0, solsh(i).X0));
endfor
ms.Task = 4;
tamrimultistart (wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
[xg, fvalg, exitflagg, outputg, foundg, solsg] = tamrimultistart_gather (folder, [1.5; 1.5]);
assert (isequal ({xg, fvalg, exitflagg, outputg, foundg, solsg}, {xh, fvalh, exitflagh, outputh, foundh, solsh}));
## A task run again finds its journal: nothing computed but the start, which checks the journal.
ms.Task = 2;
[~, ~, ~, ~, ~, s2] = tamrimultistart (wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], ms);
assert (s2.Output.computedCount, 1);
assert (isequal (s2.X, solsh(2).X));
## A task of another problem in this folder is refused before its run
## (no evaluation made), whatever tells the problems apart; so is a gather
## with another problem's X0. The folder's files stay as they were.
before = fileread (fullfile (folder, "starts.txt"));
evaluated = 0;
function f = counted_wells (x, wells)
  f = wells (x);
  evalin ("base", "evaluated = evaluated + 1;");
endfunction
foreign = {
  [1.5; 1.5], lb, ub, struct("NumStarts", 6, "Seed", 5), "seed"
  [1.5; 1.5], lb, ub, struct("NumStarts", 7, "Seed", 4), "count"
  [1.5; 1.5], [-3; -3], ub, struct("NumStarts", 6, "Seed", 4), "lb"
  [1.25; 1.5], lb, ub, struct("NumStarts", 6, "Seed", 4), "x0"
  [1.5; 1.5; 0], [lb; 0], [ub; 1], struct("NumStarts", 6, "Seed", 4), "n"};
for c = 1:rows (foreign)
  [x0c, lbc, ubc, msc, differs] = foreign{c,:};
  msc.Folder = folder; msc.Task = 1; msc.Display = "off";
  try
    tamrimultistart (@(x) counted_wells (x, wells), x0c, [], [], [], [], lbc, ubc, [], [], msc);
    error ("a task of another problem ran");
  catch err
    assert (err.message, sprintf ("tamrimultistart: %s holds the starts of another multi-start (its %s differs from this one's): give each problem a folder of its own, or empty the folder to start this one afresh", ...
                                  fullfile (folder, "starts.txt"), differs));
  end
  assert (evaluated, 0);
  assert (fileread (fullfile (folder, "starts.txt")), before);
endfor
try
  tamrimultistart_gather (folder, [1.25; 1.5]);
  error ("a gather with another X0 was accepted");
catch err
  assert (! isempty (strfind (err.message, "holds the runs of a problem with another X0")), err.message);
end
## With starts pending, the message counts the runs that have finished.
unlink (fullfile (folder, "start-5.result"));
unlink (fullfile (folder, "start-6.result"));
[~, ~, ~, outputg] = tamrimultistart_gather (folder, [1.5; 1.5]);
assert (strncmp (outputg.message, "4 of 6 runs finished, ", 22), outputg.message);
assert (outputg.unfinished, [5 6]);
## Starts to gather are starts of the folder: another number is refused,
## named.
for w = [0, 7, 2.5]
  try
    tamrimultistart_gather (folder, [1.5; 1.5], w);
    error ("start %g was gathered", w);
  catch err
    assert (err.message, sprintf ("tamrimultistart_gather: start %g is not one of the 6 starts", w));
  end
endfor
## The Scilab command's records read the same: a record cut short is
## refused, naming the file.
fid = fopen (fullfile (folder, "start-3.result"), "w");
fprintf (fid, "tamri-multistart-run 1\nstart 3\n");
fclose (fid);
try
  tamrimultistart_gather (folder);
  error ("a record cut short was accepted");
catch err
  assert (err.message, sprintf ("tamrimultistart: %s: not a whole record", fullfile (folder, "start-3.result")));
end
confirm_recursive_rmdir (false, "local");
rmdir (folder, "s");

## ---- settings refused -------------------------------------------------
bad = {
  struct("Seed", 1), "ms.NumStarts or ms.StartPoints expected"
  struct("NumStarts", 3, "StartPoints", [0 0]), "give ms.NumStarts or ms.StartPoints, not both"
  struct("NumStarts", 0), "ms.NumStarts must be an integer >= 1"
  struct("NumStarts", 2, "Seed", -1), "ms.Seed must be an integer >= 0"
  struct("StartPoints", [0 0 0]), "ms.StartPoints must be a real matrix of 2 columns (a start a row)"
  struct("NumStarts", 2, "StartBox", [0 0]), "ms.StartBox must be [lower; upper]"
  struct("NumStarts", 2, "Display", "on"), "ms.Display must be"
  struct("NumStarts", 2, "Task", 1), "ms.Task needs ms.Folder"
  struct("NumStarts", 2, "Task", 3, "Folder", tempname ()), "ms.Task must be start numbers from 1 to 2"
  struct("NumStarts", 2, "Folder", "it's"), "ms.Folder must be a path without quotes"
  struct("NumStarts", 1e12), "ms.NumStarts must be at most 2147483647"
  struct("NumStarts", 2, "XTolerance", -1), "ms.XTolerance must be a real >= 0"
  struct("NumStart", 2), "unknown setting ms.NumStart"
};
for i = 1:rows (bad)
  try
    tamrimultistart (wells, [0; 0], [], [], [], [], lb, ub, [], [], bad{i, 1});
    error ("setting case %d: accepted", i);
  catch err
    assert (! isempty (strfind (err.message, bad{i, 2})), sprintf ("setting case %d: %s", i, err.message));
  end
endfor
try
  tamrimultistart (wells, [0; 0], [], [], [], [], [-1; -Inf], [1; 1], [], [], struct ("NumStarts", 3));
  error ("starts without a box were accepted");
catch err
  assert (err.message, "tamrimultistart: variable 2 has no finite bounds to spread starts within: give ms.StartBox = [lower; upper] or ms.StartPoints");
end
try
  tamrimultistart (wells, [0; 0], [], [], [], [], lb, ub, [], optimset ("Journal", "j"), struct ("NumStarts", 2));
  error ("a shared journal was accepted");
catch err
  assert (! isempty (strfind (err.message, "options.Journal would be shared by every run")));
end

## ---- Display ----------------------------------------------------------
shown = evalc ("tamrimultistart (wells, [1.5; 1.5], [], [], [], [], lb, ub, halfplane, [], struct ('NumStarts', 2, 'Seed', 1, 'Display', 'iter'));");
assert (! isempty (strfind (shown, " start  f(x)               violation   exitflag  evaluations")));
assert (! isempty (regexp (shown, "tamrimultistart: 2 runs, 2 converged; the best, f\\(x\\) = -0\\.31051245", "once")));
disp ("multistart: passed");
