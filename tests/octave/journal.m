## The evaluation journal through Octave: a run made again with its
## journal is served from it and ends exactly where it ended; a journal is
## refused, before any call of the user's functions, for a nonlcon of
## other counts of c and ceq and for another problem.
1;
function f = counted_objective (x)
  global calls
  calls += 1;
  f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
endfunction

global calls
journal = [tempname() ".journal"];
lb = ones (4, 1);
ub = 5 * ones (4, 1);
x0 = [1; 5; 5; 1];
two = @(x) deal (25 - prod (x), sum (x.^2) - 40);
opts = optimset ("Display", "off", "TolX", 1e-8, "Journal", journal);

calls = 0;
[x1, f1, flag1, out1] = tamrimin (@counted_objective, x0, [], [], [], [], lb, ub, two, opts);
assert (out1.journalCount, 0);
assert (calls, out1.funcCount);

calls = 0;
[x2, f2, flag2, out2] = tamrimin (@counted_objective, x0, [], [], [], [], lb, ub, two, opts);
assert (calls, 0);
assert (out2.journalCount, out1.funcCount);
assert (out2.computedCount, 0);
assert (isequal (x2, x1) && isequal (f2, f1) && isequal (flag2, flag1));

## The same journal for a nonlcon of two inequalities and no equality.
four = @(x) deal ([25 - prod(x); sum(x.^2) - 45], []);
calls = 0;
try
  tamrimin (@counted_objective, x0, [], [], [], [], lb, ub, four, opts);
  error ("the journal of another nonlcon was not refused");
catch err
  assert (err.message, sprintf (["tamrimin: options.Journal \"%s\": it was written for a nonlcon " ...
          "that returns 1 values of c and 1 of ceq; nonlcon returns 2 and 0 at x0: remove the " ...
          "journal, or name another one, for this problem."], journal));
end_try_catch
assert (calls, 0);

## Another start is another problem.
try
  tamrimin (@counted_objective, [1; 4; 5; 1], [], [], [], [], lb, ub, two, opts);
  error ("the journal of another problem was not refused");
catch err
  assert (! isempty (regexp (err.message, ['^tamrimin: options.Journal "' regexptranslate("escape", journal) '": .*start'], "once")), err.message);
end_try_catch
assert (calls, 0);
delete (journal);
disp ("journal: resumed exactly, other nonlcon and other problem refused");
