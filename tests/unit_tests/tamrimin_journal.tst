// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// tamrimin's evaluation journal (options.Journal): a run interrupted
// by an error at evaluation k, or by its evaluation limit, and resumed
// with the same line computes only x0 again (to check the functions) and
// the evaluations the journal lacks, and returns the same x, fval,
// exitflag and funcCount, bit for bit, as the run that was never
// interrupted; a journal of another problem, or a file that is not a
// journal, is refused before any evaluation, and one of other functions
// before any of its records is served, each in the terms the user set;
// a torn last record is dropped; without a journal no file is written.
// (The Scilab process killed with SIGKILL: tests/scilab/journal_kill.sh.)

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

// A journal changes nothing; with the whole run in it only x0 is computed.
[x, fval, exitflag, output] = run_hs71(x0, lb, with_journal, 0);
assert_checkequal(list(x, fval, exitflag, output.funcCount), list(xr, fr, er, total));
assert_checkequal([output.journalCount, output.computedCount], [0, total]);
[x, fval, exitflag, output] = run_hs71(x0, lb, with_journal, 0);
assert_checkequal(list(x, fval, exitflag, output.funcCount), list(xr, fr, er, total));
assert_checkequal([output.journalCount, output.computedCount, calls], [total - 1, 1, 1]);

// Interrupted by an error of fun at evaluation k, then resumed: after x0,
// the failed point is computed again, first, and the rest follow.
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
    checked = bool2s(k > 1);
    assert_checkequal([output.journalCount, output.computedCount], [k - 1 - checked, total - k + 1 + checked]);
    assert_checkequal(calls, total - k + 1 + checked);
    assert_checkequal(points(1 + checked, :), failed);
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
assert_checkequal([output.journalCount, output.computedCount], [29, total - 29]);

// A torn last record (the machine stopped while it was written) is
// dropped: that evaluation is computed again.
deletefile(journal);
run_hs71(x0, lb, short, 0);
bytes = file_bytes(journal);
put_bytes(journal, bytes(1:$ - 5));
[x, fval, exitflag, output] = run_hs71(x0, lb, with_journal, 0);
assert_checkequal(list(x, fval, exitflag, output.funcCount), list(xr, fr, er, total));
assert_checkequal([output.journalCount, output.computedCount], [28, total - 28]);

// A journal of another problem, a file that is not a journal: refused,
// with the file and what differs, in the terms the user set, before any
// evaluation; the file is left as it was.
bytes = file_bytes(journal);
prefix = "tamrimin: options.Journal """ + journal + """: ";
another = "it holds another problem: ";
remedy = ": remove the journal, or name another one, for this problem.";
assert_checkequal(refusal([1 5 5 1.5], lb, with_journal), prefix + another + "x0(4) held within the bounds is 1 there, 1.5 here" + remedy);
assert_checkequal(calls, 0);
assert_checkequal(refusal(x0, [1 1 1 0], with_journal), prefix + another + "lb(4) is 1 there, 0 here" + remedy);
assert_checkequal(calls, 0);
// Each option that decides the points the method asks for, by its name
// and with values as they are typed.
changes = list("InitTrustRegionRadius", 0.3, "InitTrustRegionRadius is 0.5 there, 0.3 here", ..
               "TolX", 1e-9, "TolX is 1e-8 there, 1e-9 here", ..
               "AlwaysHonorConstraints", "none", "AlwaysHonorConstraints is ""bounds"" there, ""none"" here", ..
               "ScaleProblem", "none", "ScaleProblem is ""obj-and-constr"" there, ""none"" here");
for i = 1:3:size(changes)
    other = with_journal;
    other(changes(i)) = changes(i + 1);
    assert_checkequal(refusal(x0, lb, other), prefix + another + changes(i + 2) + remedy);
    assert_checkequal(calls, 0);
end
// The linear constraints: their rows, then their entries.
function message = linear_refusal(A, b, Aeq, beq)
    message = "";
    try
        tamrimin(hs71, x0, A, b, Aeq, beq, lb, 5 * ones(1, 4), hs71_con, with_journal);
    catch
        message = lasterror();
    end
endfunction
assert_checkequal(linear_refusal([1 1 1 1], 20, [], []), prefix + another + "A has 0 rows there, 1 row here" + remedy);
assert_checkequal(linear_refusal([], [], [1 1 1 1], 12), prefix + another + "Aeq has 0 rows there, 1 row here" + remedy);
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

// Without nonlcon too, the start is computed again and the rest served.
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
assert_checkequal([output.journalCount, calls], [outs.funcCount - 1, 1]);

// A journal written with another function: fun, c or ceq give other
// values at the start than its first record. Refused before any record is
// served (the journal's own function, whatever it computes elsewhere,
// gets the rest of the run), the file left as it was.
function f = sphere_far(x)
    global calls
    calls = calls + 1;
    f = sum((x - [5 5]).^2);
endfunction
calls = 0;
message = "";
try
    tamrimin(sphere_far, [0 0], [], [], [], [], [], [], [], with_journal);
catch
    message = lasterror();
end
assert_checkequal(message, prefix + "it was written with another function: fun gives 50 at the " + ..
                  "start, the journal holds 5: remove the journal, or name another one, for this function.");
assert_checkequal(calls, 1);
deletefile(journal);
run_hs71(x0, lb, short, 0);
bytes = file_bytes(journal);
function [c, ceq] = hs71_con_other(x)
    c = 25.5 - x(1) * x(2) * x(3) * x(4);
    ceq = sum(x.^2) - 40;
endfunction
function [c, ceq] = hs71_con_other_eq(x)
    c = 25 - x(1) * x(2) * x(3) * x(4);
    ceq = sum(x.^2) - 40 + 1e-15;
endfunction
cases = list(hs71_con_other, "c(1) = 0.5 at the start, the journal holds 0", ..
             hs71_con_other_eq, "ceq(1) = 12.000000000000002 at the start, the journal holds 12");
for i = 1:2:size(cases)
    calls = 0;
    message = "";
    try
        tamrimin(hs71, x0, [], [], [], [], lb, 5 * ones(1, 4), cases(i), with_journal);
    catch
        message = lasterror();
    end
    assert_checkequal(message, prefix + "it was written with another function: nonlcon gives " + ..
                      cases(i + 1) + ": remove the journal, or name another one, for this function.");
    assert_checkequal(calls, 1);
    assert_checkequal(file_bytes(journal), bytes);
end

// A journal written with another nonlcon, whose counts of c and ceq
// differ: refused before any record is served, whether the journal holds
// the whole run or part of it, with fun and nonlcon called at the start.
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
    assert_checkequal(message, prefix + another + "nonlcon''s c has 1 value there, 3 values here" + remedy);
    assert_checkequal([calls, con_calls], [1, 1]);
end

// An empty path names no file: refused, not read as no journal.
empty = opts;
empty.Journal = "";
assert_checkequal(refusal(x0, lb, empty), "tamrimin: Wrong value for input argument #10: " + ..
                  "options.Journal must be the path of a file (a string that is not empty).");
assert_checkequal(calls, 0);

deletefile(journal);
rmdir(dir);
