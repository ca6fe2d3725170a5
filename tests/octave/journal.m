## The evaluation journal through Octave: a run made again with its
## journal computes only the start again (to check the functions), is
## served the rest and ends exactly where it ended; a journal of another
## problem is refused before any call of the user's functions, one of
## other functions before any of its records is served, each naming what
## the user set in Octave's words, with the path quoted.
1;
function f = counted_objective (x)
  global calls
  calls += 1;
  f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
endfunction

function message = refusal (fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, opts)
  message = "";
  try
    tamrimin (fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, opts);
  catch err
    message = err.message;
  end_try_catch
endfunction

global calls
journal = [tempname() ".journal"];
lb = ones (4, 1);
ub = 5 * ones (4, 1);
x0 = [1; 5; 5; 1];
A = [1 1 1 1];
b = 20;
two = @(x) deal (25 - prod (x), sum (x.^2) - 40);
opts = optimset ("Display", "off", "TolX", 1e-8, "Journal", journal);

calls = 0;
[x1, f1, flag1, out1] = tamrimin (@counted_objective, x0, A, b, [], [], lb, ub, two, opts);
assert (out1.journalCount, 0);
assert (calls, out1.funcCount);

calls = 0;
[x2, f2, flag2, out2] = tamrimin (@counted_objective, x0, A, b, [], [], lb, ub, two, opts);
assert (calls, 1);
assert (out2.journalCount, out1.funcCount - 1);
assert (out2.computedCount, 1);
assert (out2.iterations, out1.iterations);
assert (isequal (x2, x1) && isequal (f2, f1) && isequal (flag2, flag1));

## Another problem, or other settings that decide the points: refused
## before any evaluation, in the terms the user set. Each row: what
## changes (the arguments after fun, as a cell), the reason's text.
prefix = sprintf ("tamrimin: options.Journal \"%s\": it holds another problem: ", journal);
remedy = ": remove the journal, or name another one, for this problem.";
with = @(varargin) optimset (opts, varargin{:});
cases = {
  {[1; 4; 5; 1], A, b, [], [], lb, ub, two, opts},            "X0(2) held within the bounds is 5 there, 4 here"
  {x0, A, b, [], [], [0; 1; 1; 1], ub, two, opts},            "LB(1) is 1 there, 0 here"
  {x0, [], [], [], [], lb, ub, two, opts},                    "A has 1 row there, 0 rows here"
  {x0, [1 2 1 1], b, [], [], lb, ub, two, opts},              "A(1,2) is 1 there, 2 here"
  {x0, A, 19.5, [], [], lb, ub, two, opts},                   "B(1) is 20 there, 19.5 here"
  {x0, A, b, [1 0 0 0], 1, lb, ub, two, opts},                "AEQ has 0 rows there, 1 row here"
  {x0, A, b, [], [], lb, ub, two, with("TolX", 1e-9)},        "TolX is 1e-8 there, 1e-9 here"
  {x0, A, b, [], [], lb, ub, two, with("InitTrustRegionRadius", 0.3)}, "InitTrustRegionRadius is 0.5 there, 0.3 here"
  {x0, A, b, [], [], lb, ub, two, with("AlwaysHonorConstraints", "none")}, 'AlwaysHonorConstraints is "bounds" there, "none" here'
  {x0, A, b, [], [], lb, ub, two, with("ScaleProblem", "bounds")}, 'ScaleProblem is "obj-and-constr" there, "bounds" here'
  {x0, A, b, [], [], lb, ub, [], opts},                       "NONLCON's C has 1 value there, 0 values here"
};
for i = 1:rows (cases)
  args = cases{i, 1};
  calls = 0;
  assert (refusal (@counted_objective, args{:}), [prefix cases{i, 2} remedy]);
  assert (calls, 0);
endfor

## A nonlcon of two inequalities and no equality: its counts, once it has
## said them at the start.
four = @(x) deal ([25 - prod(x); sum(x.^2) - 45], []);
calls = 0;
assert (refusal (@counted_objective, x0, A, b, [], [], lb, ub, four, opts),
        [prefix "NONLCON's C has 1 value there, 2 values here" remedy]);
assert (calls, 1);

## Other functions of the same counts: their values at the start are not
## the journal's first record, which refuses it before any record is
## served (the rest of the run would have been the old function's).
other = sprintf ("tamrimin: options.Journal \"%s\": it was written with another function: ", journal);
again = ": remove the journal, or name another one, for this function.";
shifted = @(x) counted_objective (x) + 1;
calls = 0;
assert (refusal (shifted, x0, A, b, [], [], lb, ub, two, opts),
        [other "FUN gives 17 at the start, the journal holds 16" again]);
assert (calls, 1);
looser = @(x) deal (25.5 - prod (x), sum (x.^2) - 40);
assert (refusal (@counted_objective, x0, A, b, [], [], lb, ub, looser, opts),
        [other "NONLCON gives C(1) = 0.5 at the start, the journal holds 0" again]);
delete (journal);

## The run of the report: a journal of (x - 1)^2 given (x - 5)^2.
o = optimset ("Display", "off", "Journal", journal);
tamrimin (@(x) sum ((x - 1).^2), [0 0], [], [], [], [], [], [], [], o);
assert (refusal (@(x) sum ((x - 5).^2), [0 0], [], [], [], [], [], [], [], o),
        [other "FUN gives 50 at the start, the journal holds 2" again]);
delete (journal);

## An empty path names no file: refused, not read as no journal.
assert (refusal (@counted_objective, x0, [], [], [], [], lb, ub, two, optimset ("Journal", "")),
        "tamrimin: options.Journal must be the path of a file (a string that is not empty)");
assert (! exist (journal, "file"));
disp ("journal: resumed exactly; other problems and functions refused in the user's terms");
