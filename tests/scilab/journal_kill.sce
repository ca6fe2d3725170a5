// The Scilab side of journal_kill.sh, run by run_tst.sh (which loads the
// toolbox first). TAMRI_JOURNAL_STEP says which:
//   "run":    writes the process id to pid.txt, then runs tamrimin with
//             a journal and a slow fun, until the shell kills the process
//             (finished.txt appears only if it is not killed);
//   "abort":  the same run with fun calling abort at its 30th call (as
//             Ctrl-C and abort in the console do), which ends the session;
//   "resume": the same line, with fun as fast (its values are the same),
//             then the run without a journal; they must agree bit for bit,
//             and fun must have been called only for the evaluations the
//             journal lacked.
work = getenv("TAMRI_JOURNAL_DIR");
step = getenv("TAMRI_JOURNAL_STEP");

global calls pause_ms abort_at
function f = hs71(x)
    global calls pause_ms abort_at
    calls = calls + 1;
    if pause_ms > 0 then
        sleep(pause_ms);
    end
    if calls == abort_at then
        abort
    end
    f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
endfunction
function [c, ceq] = hs71_con(x)
    c = 25 - x(1) * x(2) * x(3) * x(4);
    ceq = sum(x.^2) - 40;
endfunction

opts = optimset("TolX", 1e-8);
opts.Journal = work + "/hs71.journal";
calls = 0;
abort_at = 0;
pause_ms = 0;
if step == "run" | step == "abort" then
    if step == "run" then
        pause_ms = 40;
    else
        abort_at = 30;
    end
    mputl(string(getpid()), work + "/pid.txt");
    tamrimin(hs71, [1 5 5 1], [], [], [], [], ones(1, 4), 5 * ones(1, 4), hs71_con, opts);
    mputl("finished", work + "/finished.txt");
else
    [x, fval, exitflag, output] = tamrimin(hs71, [1 5 5 1], [], [], [], [], ones(1, 4), ..
                                           5 * ones(1, 4), hs71_con, opts);
    resumed_calls = calls;
    plain = optimset("TolX", 1e-8);
    [xr, fr, er, outr] = tamrimin(hs71, [1 5 5 1], [], [], [], [], ones(1, 4), ..
                                  5 * ones(1, 4), hs71_con, plain);
    assert_checkequal(list(x, fval, exitflag, output.funcCount), list(xr, fr, er, outr.funcCount));
    assert_checkequal(output.journalCount + output.computedCount, output.funcCount);
    assert_checkequal(resumed_calls, output.computedCount);
    // x0 is computed again (to check the functions), the next 19 served.
    assert_checktrue(output.journalCount >= 19);
    assert_checktrue(output.computedCount >= 1);
    mprintf("resumed: %d evaluations from the journal, %d computed, of %d\n", ..
            output.journalCount, output.computedCount, output.funcCount);
end
