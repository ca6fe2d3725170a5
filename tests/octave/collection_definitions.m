## The problems of the published collection (bench/collection/) against
## their published optima: every definition but the three known to miss
## passes check_collection, so a mistyped coefficient, sign or bound shows
## here, and the check itself excludes a problem so mistyped. Also the
## solved criterion the benchmark judges every method by.
## Run with bench/collection on the path.
1;
[kept, excluded, lines] = check_collection ([hs_collection(), design_collection()]);
## HS59: its coefficients as written here do not give the published
## value; HS111 and HS112: the published point gives -47.7076, the best
## known value -47.7611 is elsewhere.
if (! isequal (sort (excluded), sort ({"HS111", "HS112", "HS59"})))
  printf ("%s\n", lines{:});
  error ("collection: excluded by the check: %s", strjoin (excluded, ", "));
endif
names = {kept.name};
designs = {"welded beam", "spring", "pressure vessel", "speed reducer", "three-bar truss", "cantilever beam"};
assert (all (ismember (designs, names)));
assert (sum (strncmp (names, "HS", 2)) >= 60);
for p = kept
  assert (numel (p.x0) == p.n && numel (p.lb) == p.n && numel (p.ub) == p.n, p.name);
  assert (all (p.lb <= p.ub), p.name);
endfor

## A problem mistyped is excluded.
hs71 = kept(strcmp (names, "HS71"));
mistyped = struct ("what", {"objective's sign", "constraint's constant", "a bound"}, "problem", hs71);
mistyped(1).problem.f = @(x) -hs71.f (x);
mistyped(2).problem.nonlcon = @(x) deal (25 - x(1) * x(2) * x(3) * x(4), x' * x - 41);
mistyped(3).problem.lb(2) = 4.8;
for m = mistyped
  [k, e] = check_collection (m.problem);
  assert (isempty (k) && isequal (e, {"HS71"}), ["a mistyped " m.what " passed the check"]);
endfor

## The solved criterion: f within 1e-6 of fstar relative to |fstar|
## (absolute at fstar = 0), a lower value counts, violation at most 1e-6.
circle = collection_problem ("circle", [0; 0], [], [], @(x) x(1), [], [], [], [], ...
                             @(x) deal (x' * x - 1, []), -1, [-1; 0], "test");
at_zero = collection_problem ("zero", [1; 1], [0; 0], [], @(x) x(1) + x(2), [], [], [], [], [], 0, [0; 0], "test");
cases = {
  ## problem, f, x, solved
  circle, -1 + 0.9e-6, [-1; 0], true
  circle, -1 + 1.1e-6, [-1; 0], false
  circle, -1.0000004, [-1.0000004; 0], true      # violation 8e-7: allowed
  circle, -1.000002, [-1.000002; 0], false       # violation 4e-6
  at_zero, 0.9e-6, [0.9e-6; 0], true
  at_zero, 1.1e-6, [1.1e-6; 0], false
  at_zero, -1e-3, [-1e-3; 0], false               # below a bound
  circle, NaN, [-1; 0], false
};
for i = 1:rows (cases)
  [p, f, x, want] = cases{i, :};
  assert (is_solved_point (p, f, x) == want, sprintf ("solved criterion, case %d", i));
endfor
disp ("collection definitions: ok");
