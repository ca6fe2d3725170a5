## The objective of multistart_interrupt.sh: the two wells, where the runs
## of starts past the second stop at their 10th evaluation while the file
## hold exists in the folder work, leaving waiting-<start> there.  The
## first call of a run is at its start, which tells a worker which start
## it runs.
function f = multistart_gate (x, starts, work)
  persistent current = 0;
  persistent calls = 0;
  row = find (all (starts == x(:)', 2), 1);
  if (! isempty (row))
    current = row;
    calls = 0;
  endif
  calls += 1;
  if (current > 2 && calls == 10 && exist (fullfile (work, "hold"), "file"))
    fid = fopen (fullfile (work, sprintf ("waiting-%d", current)), "w");
    fprintf (fid, "%d\n", getpid ());
    fclose (fid);
    ## Bounded: a session that nobody ends still ends.
    for tick = 1:12000
      if (! exist (fullfile (work, "hold"), "file"))
        break;
      endif
      pause (0.05);
    endfor
  endif
  f = 0.5 * (x(1) - 1)^2 * (x(1) + 1)^2 + 0.3 * x(1) + x(2)^2;
endfunction
