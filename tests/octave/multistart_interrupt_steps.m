## The Octave side of multistart_interrupt.sh, run by octave-cli as a
## user's script: a multi-start of 6 starts in 2 worker sessions, in the
## folder TAMRI_MS_FOLDER (the call's own folder when empty), with
## multistart_gate as the objective.  TAMRI_MS_STEP says which:
##   "run":    starts 1 and 2 run through, the runs of others wait (the
##             shell interrupts the call or kills a worker then);
##             finished.txt appears only if the call returns;
##   "resume": the same call, the hold gone: the starts listed in
##             TAMRI_MS_DONE come back whole from their journals (fun is
##             called once, for the start's check), and every run is the
##             one of a run of each start in this session.
work = getenv ("TAMRI_MS_DIR");
starts = [1.5 1.5; -1.5 0.5; 0.2 -1.2; 1.9 0.1; -0.4 1.7; 0.9 -0.6];
fun = @(x) multistart_gate (x, starts, work);
ms = struct ("StartPoints", starts, "UseParallel", true, "NumWorkers", 2, "Display", "off");
if (! isempty (getenv ("TAMRI_MS_FOLDER")))
  ms.Folder = getenv ("TAMRI_MS_FOLDER");
endif
if (strcmp (getenv ("TAMRI_MS_STEP"), "run"))
  tamrimultistart (fun, [0; 0], [], [], [], [], [], [], [], [], ms);
  fclose (fopen (fullfile (work, "finished.txt"), "w"));
else
  [x, fval, exitflag, output, found, sols] = tamrimultistart (fun, [0; 0], [], [], [], [], [], [], [], [], ms);
  assert (numel (sols), 6);
  done = str2num (["[" getenv("TAMRI_MS_DONE") "]"]);
  for i = 1:6
    [xi, fi, ei] = tamrimin (fun, starts(i,:)', [], [], [], [], [], [], [], optimset ("Display", "off"));
    assert ({sols(i).X, sols(i).Fval, sols(i).Exitflag}, {xi, fi, ei});
    o = sols(i).Output;
    if (any (done == i))
      assert (o.computedCount, 1);
    endif
    printf ("start %d: %d of %d evaluations from the journal\n", i, o.journalCount, o.funcCount);
  endfor
endif
