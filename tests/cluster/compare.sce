// The job array's runs, gathered, against the same multi-start on one
// machine: the same best run and every run the same to the bit (the
// evaluations served from a journal aside, which only say where they came
// from); the requeued tasks (TAMRI_REQUEUED) resumed from their journals.
// Ends with the line cluster-multistart: ..., and exit status 0 when the
// answer is identical.
exec("problem.sce", -1);
[x, fval, exitflag, output, found, solutions] = tamrimultistart_gather("runs", x0);
here = ms;
here.Folder = "";
here.UseParallel = %t;
here.NumWorkers = 8;
[x1, fval1, exitflag1, output1, found1, solutions1] = tamrimultistart(camel, x0, [], [], [], [], lb, ub, disc, options, here);

same = isequal(x, x1) & isequal(fval, fval1) & isequal(exitflag, exitflag1) & isequal(output, output1) & size(found, "*") == size(found1, "*") & ..
       size(solutions, "*") == size(solutions1, "*");
if same then
    for j = 1:size(solutions, "*")
        a = solutions(j);
        b = solutions1(j);
        oa = a.Output;
        ob = b.Output;
        same = same & isequal(a.X, b.X) & isequal(a.Fval, b.Fval) & isequal(a.Exitflag, b.Exitflag) & ..
               isequal(a.X0, b.X0) & isequal(a.Start, b.Start) & oa.journalCount + oa.computedCount == oa.funcCount;
        oa.journalCount = 0; oa.computedCount = 0;
        ob.journalCount = 0; ob.computedCount = 0;
        same = same & isequal(oa, ob);
    end
end
for i = strtod(strsplit(getenv("TAMRI_REQUEUED", ""), " "))'
    if isnan(i) then
        continue
    end
    for k = 1:size(solutions, "*")
        if solutions(k).Start == i then
            break
        end
    end
    resumed = solutions(k).Output.journalCount;
    mprintf("start %d, requeued: %d of %d evaluations from its journal\n", i, resumed, solutions(k).Output.funcCount);
    if resumed == 0 then
        mprintf("start %d was requeued but did not resume from its journal\n", i);
        same = %f;
    end
end
if output.unfinished <> [] then
    mprintf("%s\n", output.message);
end
words = ["no", "yes"];
mprintf("cluster-multistart: %d starts, best f %.10g, identical to one machine: %s\n", ..
        size(solutions, "*"), fval, words(bool2s(same) + 1));
exit(1 - bool2s(same));
