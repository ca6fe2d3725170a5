## The collection benchmark's runner (bench/collection/run_method) on small
## problems, with the package installed: each method's run is judged and
## counted, and an evaluation outside the bounds is counted -- the figure
## evaluations-outside-bounds rests on it. Run by octave_pkg.sh, from
## this folder.
1;
addpath (canonicalize_file_name ("../../bench/collection"));
problems = hs_collection ();
hs71 = problems(strcmp ({problems.name}, "HS71"));
## A start beyond the lower bounds, whose first evaluation is outside them
## unless the bounds are honored.
beyond = collection_problem ("beyond", [-1; -1], [0; 0], [2; 2], @(x) (x(1) - 1)^2 + (x(2) - 1)^2, ...
                             [], [], [], [], [], 0, [1; 1], "test");
cases = {
  ## method, problem, AlwaysHonorConstraints, solved, evaluations outside
  ## the bounds ([] not checked, Inf at least one)
  "tamrimin", hs71, "", true, []
  "sqp", hs71, "", true, []
  "fminsearch-penalty", beyond, "", true, Inf
  "tamrimin", beyond, "none", true, Inf
  "tamrimin", beyond, "bounds", true, 0
};
for i = 1:rows (cases)
  [method, p, honor, solved, outside] = cases{i, :};
  r = run_method (method, p, p.x0, honor);
  what = sprintf ("%s on %s (%s)", method, p.name, honor);
  assert (r.solved == solved, [what ": solved"]);
  assert (r.evaluations > 0 && r.first >= 1 && r.first <= r.evaluations, [what ": evaluations"]);
  if (isinf (outside))
    assert (r.outside >= 1, [what ": no evaluation counted outside the bounds"]);
  elseif (! isempty (outside))
    assert (r.outside == outside, [what ": evaluations outside the bounds"]);
  endif
endfor
## An error in the method is a run not solved, with its message.
broken = beyond;
broken.f = @(x) error ("broken objective");
r = run_method ("sqp", broken, broken.x0, "");
assert (! r.solved && ! isempty (strfind (r.note, "broken objective")));
disp ("collection runner: ok");
