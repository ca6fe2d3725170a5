## Copyright (C) 2026 The tamri developers
## SPDX-License-Identifier: BSD-3-Clause

## -*- texinfo -*-
## @deftypefn {} {[@var{x}, @var{fval}, @var{exitflag}, @var{output}, @var{solutions}] =} multistart_result (@var{folder}, @var{x0}, @var{which})
## Internal to tamrimultistart and tamrimultistart_gather: the outputs
## from the records in @var{folder} of the starts @var{which}.  The best
## run: among runs whose objective and violation are finite, those within
## TolCon first and the least objective among them, else the least
## violation (then objective); the first among equals.
## @end deftypefn

function [x, fval, exitflag, output, solutions] = multistart_result (folder, x0, which)
  [k, tol_con, starts, origin] = multistart_records ("read_starts", folder);
  if (isempty (x0))
    x0 = zeros (columns (starts), 1);
  elseif (numel (x0) == columns (starts) && ! isempty (origin) && ! isequal (double (x0(:)'), origin(:)'))
    ## The x0 of the problem whose runs the folder holds: a gather with
    ## another problem's script is refused.
    error ("Octave:invalid-input-type", "tamrimultistart_gather: %s holds the runs of a problem with another X0: gather with the X0 of the problem that ran there (its script), or give this problem a folder of its own", ...
           fullfile (folder, "starts.txt"));
  endif
  if (numel (x0) != columns (starts))
    error ("tamrimultistart_gather: X0 must have %d entries (the starts')", columns (starts));
  endif
  if (isempty (which))
    which = 1:k;
  endif
  solutions = struct ("X", {}, "Fval", {}, "Exitflag", {}, "Output", {}, "X0", {}, ...
                      "Start", {}, "Feasible", {});
  missing = zeros (1, 0);
  best = 0;
  evaluations = 0;
  [positive, incomplete, failed] = deal (0);
  for i = which(:)'
    if (i < 1 || i > k || i != fix (i))
      error ("tamrimultistart_gather: start %g is not one of the %d starts", i, k);
    endif
    [found, x0i, xi, fi, ei, oi] = multistart_records ("read_run", folder, i, size (x0), starts(i,:));
    if (! found)
      missing(end+1) = i;
      continue;
    endif
    v = oi.constrviolation;
    j = numel (solutions) + 1;
    solutions(j).X = xi;
    solutions(j).Fval = fi;
    solutions(j).Exitflag = ei;
    solutions(j).Output = oi;
    solutions(j).X0 = reshape (starts(i,:), size (x0));
    solutions(j).Start = i;
    solutions(j).Feasible = v <= tol_con;
    evaluations += oi.funcCount;
    if (ei > 0)
      positive += 1;
    elseif (ei == 0)
      incomplete += 1;
    else
      failed += 1;
    endif
    if (! (isfinite (fi) && isfinite (v)))
      continue;
    endif
    if (best == 0)
      best = j;
      continue;
    endif
    fb = solutions(best).Fval;
    vb = solutions(best).Output.constrviolation;
    feasible = v <= tol_con;
    feasible_best = vb <= tol_con;
    if (feasible && ! feasible_best)
      best = j;
    elseif (feasible && feasible_best)
      if (fi < fb)
        best = j;
      endif
    elseif (! feasible && ! feasible_best)
      if (v < vb || (v == vb && fi < fb))
        best = j;
      endif
    endif
  endfor
  total = numel (solutions) + numel (missing);
  ## Only the runs that have finished are runs; the others are named.
  runs_text = sprintf ("%d runs", total);
  if (! isempty (missing))
    runs_text = sprintf ("%d of %d runs finished", numel (solutions), total);
  endif
  best_start = 0;
  if (best == 0)
    x = x0;
    fval = NaN;
    exitflag = -2;
    message = sprintf ("%s, none with finite values.", runs_text);
  else
    x = solutions(best).X;
    fval = solutions(best).Fval;
    best_start = solutions(best).Start;
    feasible = solutions(best).Feasible;
    if (! feasible)
      exitflag = -2;
    elseif (positive == total)
      exitflag = 1;
    elseif (positive > 0)
      exitflag = 2;
    else
      exitflag = 0;
    endif
    words = {"not feasible", "feasible"};
    message = sprintf ("%s, %d converged; the best, f(x) = %.10g (%s), from start %d.", ...
                       runs_text, positive, fval, words{feasible + 1}, best_start);
  endif
  if (! isempty (missing))
    message = [message sprintf(" Not finished: start %s.", strjoin (arrayfun (@num2str, missing, "UniformOutput", false), ", "))];
  endif
  output = struct ("funcCount", evaluations, "localSolverTotal", total,
                   "localSolverSuccess", positive, "localSolverIncomplete", incomplete,
                   "localSolverNoSolution", failed, "bestStart", best_start,
                   "unfinished", missing, "message", message);
endfunction
