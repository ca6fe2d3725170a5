// The Scilab side of multistart_interrupt.sh, a script that scilab-cli -f
// runs as a user would: a multi-start of 6 starts in 2 worker sessions,
// in the folder TAMRI_MS_FOLDER (the call's own folder when empty).
// TAMRI_MS_STEP says which:
//   "run":    starts 1 and 2 run through; the runs of the others stop at
//             their 10th evaluation and wait there while the file hold
//             exists, leaving waiting-<start> (the shell interrupts the
//             call or kills a worker then); finished.txt appears only if
//             the call returns;
//   "resume": the same call, hold gone: the starts listed in
//             TAMRI_MS_DONE come back whole from their journals (fun is
//             called once, for the start's check), and every run is the
//             one of a run of each start in this session.
exec(getenv("TAMRI_TOOLBOX_ROOT") + "/loader.sce", -1);
work = getenv("TAMRI_MS_DIR");

// fun(x, starts, work): the first call of a run is at its start, which
// tells the worker which start it runs.
function f = gated_wells(x, starts, work)
    global current calls
    if current == [] then
        current = 0;
        calls = 0;
    end
    row = find(and(starts == repmat(matrix(x, 1, -1), size(starts, 1), 1), "c"));
    if row <> [] then
        current = row(1);
        calls = 0;
    end
    calls = calls + 1;
    if current > 2 & calls == 10 & isfile(work + "/hold") then
        mputl(string(getpid()), work + "/waiting-" + string(current));
        // Bounded: a session that nobody ends still ends.
        for tick = 1:12000
            if ~isfile(work + "/hold") then
                break
            end
            sleep(50);
        end
    end
    a = x(1) - 1;
    b = x(1) + 1;
    f = 0.5 * a^2 * b^2 + 0.3 * x(1) + x(2)^2;
endfunction

starts = [1.5 1.5; -1.5 0.5; 0.2 -1.2; 1.9 0.1; -0.4 1.7; 0.9 -0.6];
fun = list(gated_wells, starts, work);
ms = struct("StartPoints", starts, "UseParallel", %t, "NumWorkers", 2, "Display", "off");
if getenv("TAMRI_MS_FOLDER") <> "" then
    ms.Folder = getenv("TAMRI_MS_FOLDER");
end
if getenv("TAMRI_MS_STEP") == "run" then
    tamrimultistart(fun, [0; 0], [], [], [], [], [], [], [], [], ms);
    mputl("finished", work + "/finished.txt");
else
    [x, fval, exitflag, output, found, sols] = tamrimultistart(fun, [0; 0], [], [], [], [], [], [], [], [], ms);
    assert_checkequal(size(sols, "*"), 6);
    done = evstr("[" + getenv("TAMRI_MS_DONE") + "]");
    quiet = struct("Display", "off");
    for i = 1:6
        [xi, fi, ei] = tamrimin(fun, starts(i, :)', [], [], [], [], [], [], [], quiet);
        assert_checkequal(list(sols(i).X, sols(i).Fval, sols(i).Exitflag), list(xi, fi, ei));
        o = sols(i).Output;
        if or(done == i) then
            assert_checkequal(o.computedCount, 1);
        end
        mprintf("start %d: %d of %d evaluations from the journal\n", i, o.journalCount, o.funcCount);
    end
end
exit(0);
