## Copyright (C) 2026 The tamri developers
## SPDX-License-Identifier: BSD-3-Clause

## -*- texinfo -*-
## @deftypefn  {} {@var{x} =} tamrimultistart (@var{fun}, @var{x0}, @var{A}, @var{b}, @var{Aeq}, @var{beq}, @var{lb}, @var{ub}, @var{nonlcon}, @var{options}, @var{ms})
## @deftypefnx {} {@var{x} =} tamrimultistart (@var{problem}, @var{ms})
## @deftypefnx {} {[@var{x}, @var{fval}, @var{exitflag}, @var{output}, @var{solutions}, @var{runs}] =} tamrimultistart (@dots{})
## Run @code{tamrimin} from many starts and return the best run, the
## solutions found and every run.
##
## The first ten arguments are those of @code{tamrimin}, given to every
## run unchanged (but @code{Display}, which the runs take as
## @qcode{"off"}).  @code{options.Journal} is refused (every run would
## share it: @code{ms.Folder} keeps one per start); @code{options.UseParallel}
## means nothing to a run, as for @code{tamrimin}: the starts go to
## workers with @code{ms.UseParallel}.  @var{problem}, fmincon's problem
## structure, may stand for them: the fields @code{objective} and
## @code{x0}, and any of @code{Aineq}, @code{bineq}, @code{Aeq}, @code{beq},
## @code{lb}, @code{ub}, @code{nonlcon} and @code{options} (absent ones are
## []).  @var{ms} is a struct of the multi-start's settings:
##
## @table @code
## @item NumStarts
## k starts: @var{x0}, then k-1 points of a Latin hypercube over the box
## [@var{lb}, @var{ub}] (or @code{StartBox}), drawn from @code{Seed}.  At
## most 2147483647; starts that the machine's memory cannot hold are
## refused with @qcode{"out of memory."}.
## @item StartPoints
## the starts instead, one a row (@var{x0} is then not added).
## @item Seed
## a whole number >= 0 (default 0); the same seed draws the same starts,
## in Scilab and C++ too (the library's @code{tamri::start_points}).
## @item StartBox
## @code{[lower; upper]}, 2 rows of n finite values: where the starts are
## drawn; needed when a variable has no finite bounds.
## @item UseParallel
## true: the runs go to worker sessions of @code{octave-cli} that this
## command starts and ends; each run is the same to the bit.
## @item NumWorkers
## how many (default: @code{nproc}, at most one per start).
## @item Display
## @qcode{"off"}, @qcode{"final"} (default: a summary) or @qcode{"iter"}
## (a line per start, then the summary).
## @item Folder
## a folder where each run leaves its record (@file{start-@var{i}.result})
## and its evaluation journal (@file{start-@var{i}.journal}), so that the
## same call resumes the runs where they stopped.
## @item Task
## with @code{Folder}: run these starts only (a task of a job array;
## @code{tamrimultistart_gather} puts the runs together).
## @item Journal
## false: no journals in @code{Folder}, nor in the workers' runs (default
## true).
## @item XTolerance
## @itemx FunctionTolerance
## how near two runs' ends are to be one solution (default 1e-6 each, as
## MultiStart's): every |x(j) - y(j)| <= XTolerance * max (1, |y(j)|) and
## |f - g| <= FunctionTolerance * max (1, |g|), (y, g) the end of the
## solution's best run.
## @end table
##
## The best run: among runs whose objective and violation are finite,
## those feasible (violation within @code{TolCon}, or
## @code{ConstraintTolerance}) first and the least objective among them,
## else the least violation; the first start among equals.  A run is
## feasible only when its objective and violation are finite.
## @var{x} and @var{fval} are that run's.  @var{exitflag} is 1 when the
## best is feasible and every run converged (exit flag > 0), 2 when some
## did, 0 when none did, -2 when no run ended feasible.  @var{output} holds
## @code{funcCount} (all runs), @code{localSolverTotal},
## @code{localSolverSuccess} (flag > 0), @code{localSolverIncomplete} (flag
## 0), @code{localSolverNoSolution} (flag < 0), @code{bestStart},
## @code{unfinished} and @code{message}.  @var{solutions}, as
## MultiStart's, holds the distinct ends of the runs with finite values,
## best first by the rule of the best run (so @code{solutions(1).X} is
## @var{x}): a struct array with @code{X}, @code{Fval}, @code{Exitflag},
## @code{Output} (of the solution's best run) and @code{Feasible}, and
## @code{X0}, a cell array of the starts whose runs ended at that solution
## (by @code{XTolerance} and @code{FunctionTolerance}: each run, in the
## order of the rule, joins the first solution it is near, or starts a new
## one), with @code{Starts}, their numbers.  @var{runs} is every run, a
## struct array in the order of the starts, with the fields @code{X},
## @code{Fval}, @code{Exitflag}, @code{Output} (as @code{tamrimin}
## returned them), @code{X0}, @code{Start} and @code{Feasible}.
##
## With @code{UseParallel}, @var{fun} and @var{nonlcon} reach the workers
## saved to a file: an anonymous function with what it captures, or a
## function on the path (the workers get this session's path and current
## folder), not a function defined in a script or at the prompt.  An error
## in a worker is raised here as the user's error of the lowest start that
## failed.  The workers journal their runs (in the command's own folder
## when @code{Folder} is not given, unless @code{Journal} is false).
## Ctrl-C, or a worker that dies (killed, or ended with an error of its
## session), ends every worker and raises an error that says so, naming
## the dead worker's signal or exit status and its log; the runs are kept
## for the same call to resume: in @code{Folder}, or, without it, in a
## folder under @code{tempdir} that the error names, to give as
## @code{ms.Folder}.
##
## @example
## @group
## fun = @@(x) (x(1)^2 - 1)^2 + 0.3 * x(1) + x(2)^2;
## ms = struct ("NumStarts", 8, "Seed", 1, "Display", "off");
## [x, fval, ~, ~, solutions] = tamrimultistart (fun, [1; 1], [], [], [], [], [-2; -2], [2; 2], [], [], ms);
## problem = struct ("objective", fun, "x0", [1; 1], "lb", [-2; -2], "ub", [2; 2]);
## [x, fval] = tamrimultistart (problem, ms);
## @end group
## @end example
## @seealso{tamrimin, tamrimultistart_gather}
## @end deftypefn

function [x, fval, exitflag, output, solutions, runs] = tamrimultistart (varargin)
  if (nargin == 2)
    ## fmincon's problem structure, then the multi-start settings.
    [problem, ms] = deal (varargin{:});
    if (! (isstruct (problem) && isscalar (problem)))
      error ("Octave:invalid-input-type", "tamrimultistart: PROBLEM must be a struct of the problem (fields objective, x0, Aineq, bineq, Aeq, beq, lb, ub, nonlcon, options)");
    endif
    for name = {"objective", "x0"}
      if (! isfield (problem, name{1}))
        error ("Octave:invalid-input-type", "tamrimultistart: PROBLEM.%s expected", name{1});
      endif
    endfor
    parts = cell (1, 8);
    names = {"Aineq", "bineq", "Aeq", "beq", "lb", "ub", "nonlcon", "options"};
    for k = 1:8
      if (isfield (problem, names{k}))
        parts{k} = problem.(names{k});
      endif
    endfor
    fun = problem.objective;
    x0 = problem.x0;
    [A, b, Aeq, beq, lb, ub, nonlcon, options] = deal (parts{:});
  elseif (nargin == 11)
    [fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, ms] = deal (varargin{:});
  else
    print_usage ();
  endif
  p = __tamri_records__ ("plan", x0, lb, ub, options, ms);
  ## The multi-start displays its own lines.
  options = run_options (options);

  ## Every run leaves its record in a folder, the given one or one of this
  ## call's, and the outputs are read back from the records: one way for
  ## the runs of this session, of workers and of a job array.
  own = isempty (p.folder);
  folder = p.folder;
  if (own)
    folder = tempname ();
  endif
  if (! exist (folder, "dir"))
    [ok, msg] = mkdir (folder);
    if (! ok)
      error ("tamrimultistart: cannot make the folder %s: %s", folder, msg);
    endif
  endif
  unwind_protect
    ## Every task of a job array puts the same starts there, or finds them
    ## there from the first task: a folder of another problem is refused
    ## before any run.
    __tamri_records__ ("starts", folder, p.starts, p.tolcon, double (x0(:)'), row (lb), row (ub), p.seed);
    if (p.parallel && numel (p.todo) > 1)
      workers (fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, p, folder);
    else
      for i = p.todo
        opts = options;
        if (! own && p.journal)
          opts.Journal = fullfile (folder, sprintf ("start-%d.journal", i));
          wait_journal (opts.Journal, i);
        endif
        [xi, fi, ei, oi] = tamrimin (fun, reshape (p.starts(i,:), size (x0)), A, b, Aeq, beq, ...
                                     lb, ub, nonlcon, opts);
        __tamri_records__ ("run", folder, i, p.starts(i,:), xi, fi, ei, oi);
        if (strcmp (p.display, "iter"))
          if (i == p.todo(1))
            printf ("%s\n", __tamri_records__ ("header"));
          endif
          printf ("%s\n", __tamri_records__ ("line", i, fi, ei, oi));
        endif
      endfor
    endif
    [x, fval, exitflag, output, solutions, runs] = __tamri_records__ ("gather", folder, x0, p.todo, ms);
  unwind_protect_cleanup
    ## Gone when the workers' interrupt or death kept it elsewhere.
    if (own && exist (folder, "dir"))
      confirm_recursive_rmdir (false, "local");
      rmdir (folder, "s");
    endif
  end_unwind_protect
  ## The workers' runs, a line each in start order once they are back.
  if (strcmp (p.display, "iter") && p.parallel && numel (p.todo) > 1)
    for j = 1:numel (runs)
      if (j == 1)
        printf ("%s\n", __tamri_records__ ("header"));
      endif
      r = runs(j);
      printf ("%s\n", __tamri_records__ ("line", r.Start, r.Fval, r.Exitflag, r.Output));
    endfor
  endif
  if (any (strcmp (p.display, {"final", "iter"})))
    printf ("tamrimultistart: %s\n", output.message);
  endif
endfunction

## The options of every run: Display "off" (under any spelling of the
## name, as optimset and tamrimin take them).
function options = run_options (options)
  if (isempty (options))
    options = struct ("Display", "off");
    return;
  endif
  names = fieldnames (options);
  shown = names(strcmpi (names, "Display"));
  if (! isempty (shown))
    options = rmfield (options, shown);
  endif
  options.Display = "off";
endfunction

## lb or ub as a row for the starts file: [] when not numbers (tamrimin
## refuses those before any run).
function v = row (v)
  if (! (isnumeric (v) && isreal (v)))
    v = [];
  endif
  v = double (v(:)');
endfunction

## A task that starts again while its previous instance (stopped by a
## requeue or a preemption) is still ending finds the journal held: it
## waits for it, a bounded time, rather than failing.
function wait_journal (journal, i)
  if (__tamri_records__ ("wait_journal", journal, 0))
    return;
  endif
  wait = 300;
  printf ("tamrimultistart: start %d: its journal %s is held by another run (a previous instance of this task still ending?): waiting up to %d s\n", ...
          i, journal, wait);
  fflush (stdout);
  if (! __tamri_records__ ("wait_journal", journal, wait))
    error ("tamrimultistart: start %d: its journal %s is still held by another run after %d s: end that run, or give this task a folder of its own", ...
           i, journal, wait);
  endif
endfunction

## The starts in worker sessions of octave-cli: the problem saved where
## they load it; each worker takes the next start nobody has taken (a
## claim is a hard link, which only one can make) and leaves its run as a
## record that this session reads back, or the error that ended it.  The
## workers run their starts with journals, in this call's own folder too:
## after Ctrl-C or a worker's death the folder is kept and the same call
## resumes from it.
function workers (fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, p, folder)
  starts = p.starts;
  todo = p.todo;
  count = p.workers;
  if (count == 0)
    count = nproc ();
  endif
  count = min (count, numel (todo));
  ## A previous call's errors, left in ms.Folder, are of runs this call
  ## makes again: they would stop its workers at once.
  unlink_all (arrayfun (@(i) fullfile (folder, sprintf ("start-%d.error", i)), todo, "UniformOutput", false));
  journal = p.journal;
  worker_path = path ();
  worker_dir = pwd ();
  claims = todo;
  problem = fullfile (folder, "problem.bin");
  save ("-binary", problem, "fun", "x0", "A", "b", "Aeq", "beq", "lb", "ub", "nonlcon", ...
        "options", "starts", "journal", "worker_path", "worker_dir", "claims", "folder");
  cli = fullfile (OCTAVE_HOME (), "bin", "octave-cli");
  if (! exist (cli, "file"))
    cli = "octave-cli";
  endif
  script = {
    sprintf("load ('%s');", problem)
    "fid = fopen (fullfile (folder, ['worker-' getenv('TAMRI_WORKER') '.pid']), 'w');"
    "fprintf (fid, '%d\\n', getpid ()); fclose (fid);"
    "path (worker_path); cd (worker_dir);"
    "token = fullfile (folder, sprintf ('token-%d', getpid ()));"
    "fclose (fopen (token, 'w'));"
    "for i = claims"
    "  if (! isempty (glob (fullfile (folder, '*.error'))))"
    "    break;"
    "  end"
    "  if (link (token, fullfile (folder, sprintf ('claim-%d', i))) != 0)"
    "    continue;"
    "  end"
    "  try"
    "    ms = struct ('StartPoints', starts, 'Task', i, 'Folder', folder, 'Journal', journal, 'Display', 'off');"
    "    tamrimultistart (fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, ms);"
    "  catch err"
    "    fid = fopen (fullfile (folder, sprintf ('start-%d.error', i)), 'w');"
    "    fprintf (fid, '%s\\n%s', err.identifier, err.message);"
    "    fclose (fid);"
    "    break;"
    "  end"
    "end"};
  fid = fopen (fullfile (folder, "worker.m"), "w");
  fprintf (fid, "%s\n", script{:});
  fclose (fid);
  ## Marks of an earlier call that did not get to clear them.
  unmark (folder);
  launcher = fullfile (folder, "workers.sh");
  fid = fopen (launcher, "w");
  fprintf (fid, "%s\n", launcher_lines (){:});
  fclose (fid);
  ## This session ignores SIGINT while system waits: Ctrl-C reaches the
  ## launcher, which ends the workers.
  system (sprintf ("exec sh '%s' '%s' %d '%s' --no-history --norc --no-window-system -q --eval \"source ('%s')\" >/dev/null 2>&1", ...
                   launcher, folder, count, cli, fullfile (folder, "worker.m")));
  interrupted = exist (fullfile (folder, "workers.end"), "file");
  ## The first worker that ended by a signal or with an error.
  death = "";
  for w = 1:count
    mark = fullfile (folder, sprintf ("worker-%d.status", w));
    if (isempty (death) && exist (mark, "file"))
      code = str2double (fileread (mark));
      if (code > 128)
        death = sprintf ("worker %d was killed by signal %d", w, code - 128);
      elseif (code != 0)
        death = sprintf ("worker %d ended with status %d", w, code);
      endif
      dead = w;
    endif
  endfor
  ## What only the workers needed goes; their logs stay while a run is
  ## missing.
  unmark (folder);
  unlink_all (glob ({fullfile(folder, "claim-*"), fullfile(folder, "token-*")}));
  unlink_all ({problem, fullfile(folder, "worker.m"), launcher});
  if (interrupted || ! isempty (death))
    kept = folder;
    if (isempty (p.folder))
      ## A name that says what it holds; the caller's cleanup then finds
      ## nothing to remove.
      kept = tempname (tempdir (), "tamrimultistart-");
      if (rename (folder, kept) != 0)
        copyfile (folder, kept);
      endif
    endif
    what = "interrupted";
    if (! interrupted)
      what = sprintf ("%s (its log: %s)", death, fullfile (kept, sprintf ("worker-%d.log", dead)));
    endif
    if (! journal)
      rest = ["the runs that finished are in " kept];
    elseif (isempty (p.folder))
      rest = sprintf ("the runs so far are kept in %s: give ms.Folder = \"%s\" to resume", kept, kept);
    else
      rest = ["the same call resumes the runs from " kept];
    endif
    error ("tamrimultistart: %s; %s", what, rest);
  endif
  ## The error of the lowest start without its run: the one a run in turn
  ## would have met first.
  for i = todo
    if (exist (fullfile (folder, sprintf ("start-%d.result", i)), "file"))
      continue;
    endif
    e = fullfile (folder, sprintf ("start-%d.error", i));
    if (exist (e, "file"))
      text = fileread (e);
      nl = index (text, "\n");
      id = text(1:nl - 1);
      message = text(nl + 1:end);
      ## What a worker most likely lacks: a function defined in a script or
      ## at the prompt rather than in a file on the path.
      if (strcmp (id, "Octave:undefined-function"))
        message = [message "\ntamrimultistart: in a worker session, which has the functions of this session's path and folder but not those defined in a script or at the prompt: put those in function files"];
      endif
      rethrow (struct ("identifier", id, "message", message));
    endif
    error ("tamrimultistart: the worker sessions ended without the run of start %d (see %s)", ...
           i, fullfile (folder, "worker-*.log"));
  endfor
  unlink_all (glob (fullfile (folder, "worker-*.log")));
endfunction

## The shell that starts the workers, each in a session of its own, and
## waits for them:  sh workers.sh FOLDER COUNT COMMAND...
## Ctrl-C at the terminal reaches it and not the workers; on it, or once a
## worker has ended by a signal or with an error, it kills every worker's
## session, so that none outlives the call.  Each worker's exit status
## goes to worker-<w>.status unless it was killed here; an interrupt
## leaves workers.end.
function lines = launcher_lines ()
  lines = {
    'if [ "$1" = worker ]; then'
    '    folder=$2; w=$3; launcher=$4; shift 4'
    '    TAMRI_WORKER=$w "$@"'
    '    code=$?'
    '    echo $code >"$folder/worker-$w.status"'
    '    [ $code -eq 0 ] || kill -s USR1 $launcher'
    '    exit $code'
    'fi'
    'folder=$1; count=$2; shift 2'
    'sessions=; over='
    'stop() {'
    '    over=1'
    '    for p in $sessions; do kill -s KILL -- -$p 2>/dev/null; done'
    '}'
    'trap "echo interrupted >\"$folder/workers.end\"; stop" INT TERM HUP'
    'trap stop USR1'
    'w=1'
    'while [ $w -le $count ] && [ -z "$over" ]; do'
    '    setsid sh "$0" worker "$folder" $w $$ "$@" >"$folder/worker-$w.log" 2>&1 </dev/null &'
    '    sessions="$sessions $!"'
    '    w=$((w + 1))'
    'done'
    '# A signal that came before the last session was in the list: now it is.'
    '[ -z "$over" ] || stop'
    'until wait; do :; done'
    '# The killed take a moment to go: the call returns once they have.'
    'for p in $sessions; do'
    '    n=0'
    '    while [ -n "$over" ] && [ $n -lt 300 ] && kill -0 -- -$p 2>/dev/null; do'
    '        sleep 0.1; n=$((n + 1))'
    '    done'
    'done'};
endfunction

## Removes the marks that the workers and their launcher leave.
function unmark (folder)
  unlink_all (glob ({fullfile(folder, "worker-*.status"), fullfile(folder, "worker-*.pid"), ...
                     fullfile(folder, "workers.end")}));
endfunction

function unlink_all (files)
  for f = files(:)'
    if (exist (f{1}, "file"))
      unlink (f{1});
    endif
  endfor
endfunction

%!test
%! ## Two wells; the runs from the starts find both, the best is the deeper.
%! fun = @(x) 0.5 * (x(1) - 1)^2 * (x(1) + 1)^2 + 0.3 * x(1) + x(2)^2;
%! ms = struct ("NumStarts", 6, "Seed", 3, "Display", "off");
%! [x, fval, exitflag, output, sols, runs] = tamrimultistart (fun, [0.5; 0.5], [], [], [], [], [-2; -2], [2; 2], [], [], ms);
%! assert (numel (runs), 6);
%! assert (x(1) < 0);
%! assert (fval, min ([runs.Fval]));
%! assert (sols(1).Fval, fval);
%! assert (output.localSolverTotal, 6);
