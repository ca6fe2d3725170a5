## The published collection with noise on the objective's values: every
## run of collection_runs by tamrimin (Algorithm "cobyla" at default
## options, the same with NoiseStop false, and Algorithm "quadratic") and
## by Octave's sqp (finite differences), with f(x) (1 + eps u(x)), u in
## [-1, 1] a fixed function of the bits of x (as a simulation's
## discretisation error is: the same x gives the same value), for
## eps = 1e-6 and 1e-4. A run is judged on the clean problem: solved to a
## tolerance t when the clean f at its point is within t of the best known
## value, relative to |fstar| (absolute where fstar = 0), and the point
## violates no constraint by more than 1e-6; t = 1e-4 and 1e-2.
## A run "spent the limit after reaching the noise level" when it ended
## with exitflag 0 although one of the points it evaluated was feasible
## (violation <= 1e-6) with a clean f <= fstar + 10 eps max(1, |fstar|):
## the noise on f there is at most eps |f|, so from that point on the
## values could no longer tell the method which way is down, and the rest
## of its budget went on the noise. Where fstar = 0 the noise vanishes at
## the optimum and the bound is 10 eps absolute: a run counted there may
## be a slow valley as much as noise (compare the clean collection's
## flags). Run with the tamri package loaded,
## from this folder. Prints, per level,
##   noise-EPS-solved: cobyla K1, cobyla-nostop K2, quadratic K3, sqp K4 of M (1e-4); ... (1e-2)
##   noise-EPS-evaluations: cobyla E1 (S ended by the noise stop), cobyla-nostop E2, quadratic E3, sqp E4
##   noise-EPS-limit-after-noise: cobyla L1, cobyla-nostop L2, quadratic L3 (of Z1, Z2, Z3 ended by the limit)
##     those runs: METHOD PROBLEM (START, E evaluations); ...
## COLLECTION_PROBLEMS restricts the problems as in run_collection.m.
1;
addpath (fullfile (fileparts (mfilename ("fullpath")), "collection"));
warning ("off", "all");

## u(x) in [-1, 1] from x's bits: a Lehmer step of the weighted sum of
## its 32-bit halves.
function u = bits_noise (x)
  w = double (typecast (double (x(:)), "uint32"));
  h = mod (sum (w .* (1:numel (w))'), 2147483647);
  h = mod (h * 48271, 2147483647);
  h = mod (h * 48271, 2147483647);
  u = 2 * h / 2147483646 - 1;
endfunction

## The noisy value of p's objective at x; notes in the global
## noise_level_reached whether a feasible point within the noise level of
## fstar (see above) has been evaluated during the run.
function v = noisy_objective (p, x, level)
  global noise_level_reached
  v = p.f (x);
  if (! noise_level_reached && isreal (v) && isfinite (v) && ...
      v <= p.fstar + 10 * level * max (1, abs (p.fstar)) && violation_at (p, x) <= 1e-6)
    noise_level_reached = true;
  endif
  v = v * (1 + level * bits_noise (x));
endfunction

function ok = solved_clean (p, x, tolerance)
  f = NaN;
  try
    f = real (p.f (x));
  end_try_catch
  ok = isfinite (f) && f <= p.fstar + tolerance * (abs (p.fstar) + (p.fstar == 0)) && ...
       violation_at (p, x) <= 1e-6;
endfunction

[problems, excluded] = check_collection ([hs_collection(), design_collection()]);
only = getenv ("COLLECTION_PROBLEMS");
if (! isempty (only))
  problems = problems(ismember ({problems.name}, strsplit (only, ",")));
endif
runs = collection_runs (problems);
M = numel (runs);
global noise_level_reached
## The columns: run_method's method and COLLECTION_TAMRIMIN_OPTIONS.
names = {"cobyla", "cobyla-nostop", "quadratic", "sqp"};
methods = {"tamrimin", "tamrimin", "tamrimin-quadratic", "sqp"};
extras = {"", "NoiseStop=0", "", ""};
tolerances = [1e-4 1e-2];
for level = [1e-6 1e-4]
  K = numel (names);
  solved = zeros (numel (tolerances), K);
  evaluations = zeros (1, K);
  limit_ends = zeros (1, K);
  after_noise = zeros (1, K);
  after_noise_runs = {};
  noise_stops = 0;
  for k = 1:M
    p = problems(runs(k).problem);
    q = p;
    q.f = @(x) noisy_objective (p, x, level);
    for j = 1:K
      noise_level_reached = false;
      setenv ("COLLECTION_TAMRIMIN_OPTIONS", extras{j});
      r = run_method (methods{j}, q, runs(k).x0, "");
      for t = 1:numel (tolerances)
        solved(t, j) += solved_clean (p, r.x, tolerances(t));
      endfor
      evaluations(j) += r.evaluations;
      limit_ends(j) += r.flag == 0;
      after_noise(j) += r.flag == 0 && noise_level_reached;
      if (r.flag == 0 && noise_level_reached)
        after_noise_runs{end + 1} = sprintf ("%s %s (%s, %d evaluations)", names{j}, p.name, ...
                                             runs(k).start, r.evaluations);
      endif
      if (j == 1)
        noise_stops += r.flag == 6;
      endif
    endfor
    setenv ("COLLECTION_TAMRIMIN_OPTIONS", "");
  endfor
  parts = cell (1, numel (tolerances));
  for t = 1:numel (tolerances)
    parts{t} = sprintf ("cobyla %d, cobyla-nostop %d, quadratic %d, sqp %d of %d (%g)", ...
                        solved(t, :), M, tolerances(t));
  endfor
  printf ("noise-%g-solved: %s\n", level, strjoin (parts, "; "));
  printf ("noise-%g-evaluations: cobyla %d (%d ended by the noise stop), cobyla-nostop %d, quadratic %d, sqp %d\n", ...
          level, evaluations(1), noise_stops, evaluations(2:4));
  printf ("noise-%g-limit-after-noise: cobyla %d, cobyla-nostop %d, quadratic %d (of %d, %d, %d ended by the limit)\n", ...
          level, after_noise(1:3), limit_ends(1:3));
  if (! isempty (after_noise_runs))
    printf ("  those runs: %s\n", strjoin (after_noise_runs, "; "));
  endif
endfor
