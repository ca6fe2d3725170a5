// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// tamrimin's evaluation journal (options.Journal): a run interrupted
// by an error at evaluation k, or by its evaluation limit, and resumed
// with the same line computes only the evaluations the journal lacks and
// returns the same x, fval, exitflag and funcCount, bit for bit, as the
// run that was never interrupted; a journal of another problem, or a file
// that is not a journal, is refused before any evaluation; a torn last
// record is dropped; without a journal no file is written. (The Scilab
// process killed with SIGKILL: tests/scilab/journal_kill.sh.)

global calls fail_at points
// Hock-Schittkowski 71: bounds, a nonlinear inequality and an equality.
// fun fails at its call number fail_at (0: never) and keeps its points.
function f = hs71(x)
    global calls fail_at points
    calls = calls + 1;
    points(calls, :) = x;
    if calls == fail_at then
        error("the simulation crashed");
    end
    f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
endfunction
function [c, ceq] = hs71_con(x)
    c = 25 - x(1) * x(2) * x(3) * x(4);
    ceq = sum(x.^2) - 40;
endfunction

function [x, fval, exitflag, output] = run_hs71(x0, lb, options, k)
    global calls fail_at points
    calls = 0;
    fail_at = k;
    points = [];
    [x, fval, exitflag, output] = tamrimin(hs71, x0, [], [], [], [], lb, 5 * ones(1, 4), ..
                                           hs71_con, options);
endfunction

function message = refusal(x0, lb, options)
    message = "";
    try
        run_hs71(x0, lb, options, 0);
    catch
        message = lasterror();
    end
endfunction

// Bytes of a file, and a file made of bytes.
function bytes = file_bytes(path)
    fd = mopen(path, "rb");
    bytes = mget(fileinfo(path)(1), "uc", fd);
    mclose(fd);
endfunction
function put_bytes(path, bytes)
    fd = mopen(path, "wb");
    mput(bytes, "uc", fd);
    mclose(fd);
endfunction

x0 = [1 5 5 1];
lb = ones(1, 4);
dir = TMPDIR + "/tamrimin_journal";
mkdir(dir);
journal = dir + "/hs71.journal";
opts = optimset("TolX", 1e-8);
with_journal = opts;
with_journal.Journal = journal;

// The run that is never interrupted, without a journal: nothing written.
[xr, fr, er, outr] = run_hs71(x0, lb, opts, 0);
assert_checkequal(er, 1);
assert_checkequal(listfiles(dir), []);
total = outr.funcCount;
assert_checkequal([outr.journalCount, outr.computedCount], [0, total]);
assert_checktrue(total > 60);

// A journal changes nothing; with the whole run in it nothing is computed.
[x, fval, exitflag, output] = run_hs71(x0, lb, with_journal, 0);
assert_checkequal(list(x, fval, exitflag, output.funcCount), list(xr, fr, er, total));
assert_checkequal([output.journalCount, output.computedCount], [0, total]);
[x, fval, exitflag, output] = run_hs71(x0, lb, with_journal, 0);
assert_checkequal(list(x, fval, exitflag, output.funcCount), list(xr, fr, er, total));
assert_checkequal([output.journalCount, output.computedCount, calls], [total, 0, 0]);

// Interrupted by an error of fun at evaluation k, then resumed: the
// failed point is computed again, first, and the rest follow.
for k = [1 2 37 total]
    deletefile(journal);
    message = "";
    try
        run_hs71(x0, lb, with_journal, k);
    catch
        message = lasterror();
    end
    assert_checktrue(strindex(message, "fun failed at evaluation " + string(k) + ":") <> []);
    assert_checktrue(strindex(message, "the simulation crashed") <> []);
    failed = points(k, :);
    [x, fval, exitflag, output] = run_hs71(x0, lb, with_journal, 0);
    assert_checkequal(list(x, fval, exitflag, output.funcCount), list(xr, fr, er, total));
    assert_checkequal([output.journalCount, output.computedCount], [k - 1, total - k + 1]);
    assert_checkequal(calls, total - k + 1);
    assert_checkequal(points(1, :), failed);
end

// Ended by MaxFunEvals, then resumed with the default limit: the limit
// only says where a run stops, so this is the same run, continued.
deletefile(journal);
short = with_journal;
short.MaxFunEvals = 30;
[x, fval, exitflag, output] = run_hs71(x0, lb, short, 0);
assert_checkequal([exitflag, output.funcCount], [0, 30]);
[x, fval, exitflag, output] = run_hs71(x0, lb, with_journal, 0);
assert_checkequal(list(x, fval, exitflag, output.funcCount), list(xr, fr, er, total));
assert_checkequal([output.journalCount, output.computedCount], [30, total - 30]);

// A torn last record (the machine stopped while it was written) is
// dropped: that evaluation is computed again.
deletefile(journal);
run_hs71(x0, lb, short, 0);
bytes = file_bytes(journal);
put_bytes(journal, bytes(1:$ - 5));
[x, fval, exitflag, output] = run_hs71(x0, lb, with_journal, 0);
assert_checkequal(list(x, fval, exitflag, output.funcCount), list(xr, fr, er, total));
assert_checkequal([output.journalCount, output.computedCount], [29, total - 29]);

// A journal of another problem, a file that is not a journal: refused,
// with the file and what differs, before any evaluation; the file is
// left as it was.
bytes = file_bytes(journal);
prefix = "tamrimin: options.Journal """ + journal + """: ";
assert_checkequal(refusal([1 5 5 1.5], lb, with_journal), ..
                  prefix + "it holds another problem: the start point (entry 4) is 1 there, 1.5 here.");
assert_checkequal(calls, 0);
assert_checkequal(refusal(x0, [1 1 1 0], with_journal), ..
                  prefix + "it holds another problem: lower (entry 4) is 1 there, 0 here.");
assert_checkequal(calls, 0);
other = with_journal;
other.InitTrustRegionRadius = 0.25;
assert_checkequal(refusal(x0, lb, other), ..
                  prefix + "it holds another problem: rho_initial is 0.5 there, 0.25 here.");
assert_checkequal(calls, 0);
assert_checkequal(file_bytes(journal), bytes);
// A byte of the header changed (in n, then in the start point): damage,
// not another problem.
for at = [13 60]
    damaged = bytes;
    damaged(at) = bitxor(damaged(at), 4);
    put_bytes(journal, damaged);
    assert_checkequal(refusal(x0, lb, with_journal), prefix + "its header is damaged.");
    assert_checkequal(calls, 0);
end
mputl(["x1,x2,f"; "1,2,3"], journal);
assert_checkequal(refusal(x0, lb, with_journal), prefix + "it is not an evaluation journal.");
assert_checkequal(calls, 0);
nowhere = opts;
nowhere.Journal = dir + "/no such folder/hs71.journal";
assert_checktrue(strindex(refusal(x0, lb, nowhere), "cannot open it") <> []);
assert_checkequal(calls, 0);

// Without nonlcon the start too comes from the journal.
function f = sphere(x)
    global calls
    calls = calls + 1;
    f = sum((x - [1 2]).^2);
endfunction
deletefile(journal);
calls = 0;
[xs, fs, es, outs] = tamrimin(sphere, [0 0], [], [], [], [], [], [], [], with_journal);
calls = 0;
[x, fval, exitflag, output] = tamrimin(sphere, [0 0], [], [], [], [], [], [], [], with_journal);
assert_checkequal(list(x, fval, exitflag), list(xs, fs, es));
assert_checkequal([output.journalCount, calls], [outs.funcCount, 0]);

// A journal written with another nonlcon, whose counts of c and ceq
// differ: refused before any record is served, whether the journal holds
// the whole run or part of it, with only nonlcon called at the start.
function [c, ceq] = hs71_con_more(x)
    global con_calls
    con_calls = con_calls + 1;
    [c, ceq] = hs71_con(x);
    c = [c; x(1) - 4; x(2) - 6];
endfunction
global con_calls
for cut = [0 7]
    deletefile(journal);
    // cut > 0: the run fails at that evaluation, and the journal holds
    // the ones before it.
    try
        run_hs71(x0, lb, with_journal, cut);
    catch
    end
    calls = 0;
    con_calls = 0;
    message = "";
    try
        tamrimin(hs71, x0, [], [], [], [], lb, 5 * ones(1, 4), hs71_con_more, with_journal);
    catch
        message = lasterror();
    end
    assert_checkequal(message, "tamrimin: options.Journal """ + journal + """: it was written for " + ..
                      "a nonlcon that returns 1 values of c and 1 of ceq; nonlcon returns 3 and 1 at " + ..
                      "x0: remove the journal, or name another one, for this problem.");
    assert_checkequal([calls, con_calls], [0, 1]);
end

deletefile(journal);
rmdir(dir);
