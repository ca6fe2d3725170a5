## The published collection with noise on the objective's values: every
## run of collection_runs by tamrimin (at default options, and with
## NoiseStop false) and by Octave's sqp (finite differences), with
## f(x) (1 + eps u(x)), u in [-1, 1] a fixed function of the bits of x (as
## a simulation's discretisation error is: the same x gives the same
## value), for eps = 1e-6 and 1e-4. A run is judged on the clean problem:
## solved when the clean f at its point is within 1e-4 of the best known
## value, relative to |fstar| (absolute where fstar = 0), and the point
## violates no constraint by more than 1e-6. Run with the tamri package
## loaded, from this folder. Prints, per level,
##   noise-EPS-solved: tamrimin K of M (E evaluations, S ended by the noise stop), tamrimin-nostop K2 of M (E2 evaluations), sqp K3 of M (E3 evaluations)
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

function v = noisy_objective (f, x, level)
  v = f (x);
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
for level = [1e-6 1e-4]
  solved = zeros (1, 3);
  evaluations = zeros (1, 3);
  noise_stops = 0;
  for k = 1:M
    p = problems(runs(k).problem);
    q = p;
    q.f = @(x) noisy_objective (p.f, x, level);
    ## tamrimin as run_method runs it, then with NoiseStop false.
    r = run_method ("tamrimin", q, runs(k).x0, "");
    solved(1) += solved_clean (p, r.x, 1e-4);
    evaluations(1) += r.evaluations;
    noise_stops += r.flag == 6;
    setenv ("COLLECTION_TAMRIMIN_OPTIONS", "NoiseStop=0");
    r = run_method ("tamrimin", q, runs(k).x0, "");
    setenv ("COLLECTION_TAMRIMIN_OPTIONS", "");
    solved(2) += solved_clean (p, r.x, 1e-4);
    evaluations(2) += r.evaluations;
    r = run_method ("sqp", q, runs(k).x0, "");
    solved(3) += solved_clean (p, r.x, 1e-4);
    evaluations(3) += r.evaluations;
  endfor
  printf ("noise-%g-solved: tamrimin %d of %d (%d evaluations, %d ended by the noise stop), tamrimin-nostop %d of %d (%d evaluations), sqp %d of %d (%d evaluations)\n",
          level, solved(1), M, evaluations(1), noise_stops, solved(2), M, evaluations(2), solved(3), M, evaluations(3));
endfor
