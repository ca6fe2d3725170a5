## The job array's runs, gathered, against the same multi-start on one
## machine: the same best run and every run the same to the bit (the
## evaluations served from a journal aside, which only say where they came
## from); the requeued tasks (TAMRI_REQUEUED) resumed from their journals.
## Ends with the line cluster-multistart: ..., and exit status 0 when the
## answer is identical.
source ("problem.m");
[x, fval, exitflag, output, found, solutions] = tamrimultistart_gather ("runs", x0);
here = ms;
here.Folder = "";
here.UseParallel = true;
here.NumWorkers = 8;
[x1, fval1, exitflag1, output1, found1, solutions1] = tamrimultistart (@camel, x0, [], [], [], [], lb, ub, disc, options, here);

same = isequal (x, x1) && isequal (fval, fval1) && isequal (exitflag, exitflag1) ...
       && isequal (output, output1) && numel (found) == numel (found1) ...
       && numel (solutions) == numel (solutions1);
if (same)
  for j = 1:numel (solutions)
    a = solutions(j);
    b = solutions1(j);
    oa = a.Output;
    ob = b.Output;
    same = same && isequal (a.X, b.X) && isequal (a.Fval, b.Fval) && isequal (a.Exitflag, b.Exitflag) ...
           && isequal (a.X0, b.X0) && a.Start == b.Start && oa.journalCount + oa.computedCount == oa.funcCount;
    [oa.journalCount, oa.computedCount, ob.journalCount, ob.computedCount] = deal (0);
    same = same && isequal (oa, ob);
  endfor
endif
for i = str2double (strsplit (getenv ("TAMRI_REQUEUED"), " "))
  if (isnan (i))
    continue;
  endif
  k = find ([solutions.Start] == i);
  resumed = solutions(k).Output.journalCount;
  printf ("start %d, requeued: %d of %d evaluations from its journal\n", i, resumed, solutions(k).Output.funcCount);
  if (resumed == 0)
    printf ("start %d was requeued but did not resume from its journal\n", i);
    same = false;
  endif
endfor
if (! isempty (output.unfinished))
  printf ("%s\n", output.message);
endif
words = {"no", "yes"};
printf ("cluster-multistart: %d starts, best f %.10g, identical to one machine: %s\n", ...
        numel (solutions), fval, words{same + 1});
exit (! same);
