// The Scilab side of tamrimin_interrupt.sh, a script that scilab-cli -f
// runs as a user would. TAMRI_INTERRUPT_STEP says which:
//   "run":    tamrimin with a journal and a fun that never lets the run
//             end by itself; fun writes running.txt at its 300th call, and
//             the shell then sends SIGINT (finished.txt appears only if
//             the run ends otherwise);
//   "resume": the same call bounded to 200 evaluations: all but the
//             start's check come from the journal.
exec(getenv("TAMRI_TOOLBOX_ROOT") + "/loader.sce", -1);
work = getenv("TAMRI_INTERRUPT_DIR");
step = getenv("TAMRI_INTERRUPT_STEP");

global calls
calls = 0;
function f = slow_bowl(x)
    global calls
    calls = calls + 1;
    if calls == 300 then
        mputl("running", work + "/running.txt");
    end
    if calls > 300 then
        sleep(20);
    end
    f = sum((x - (1:30)').^2) + 1e-3 * sum(cos(3 * x));
endfunction

opts = optimset("TolX", 1e-150, "MaxFunEvals", %inf);
opts.Journal = work + "/run.journal";
if step == "run" then
    tamrimin(slow_bowl, zeros(30, 1), [], [], [], [], [], [], [], opts);
    mputl("finished", work + "/finished.txt");
else
    opts.MaxFunEvals = 200;
    [x, fval, exitflag, output] = tamrimin(slow_bowl, zeros(30, 1), [], [], [], [], [], [], [], opts);
    mprintf("resumed: %d of %d evaluations from the journal\n", output.journalCount, output.funcCount);
end
exit(0);
