## A least-squares fit of a logistic model y' = r y (1 - y / K), y(0) = y0
## to samples of its own solution, slightly perturbed (so the minimum is
## not a zero residual), each evaluation solving the ODE with lsode. Three
## parameters (r, K, y0) within bounds. Evaluations of tamrimin with
## Algorithm "cobyla" and "quadratic" beside fminsearch on f + 1e6 * (the
## squared bound violations, the fit taken at the nearest point within
## them), each counted as calls of the objective, with
## the evaluations until the objective first came within 1e-6 (relative)
## of the least value any of them found.
## Run with the tamri package loaded; ODE_FIT_OUT names the file for the
## table and the line
##   ode-fit-evaluations: cobyla N1, quadratic N2, fminsearch-penalty N3 (to 1e-6 of the best: ...)
1;

function f = residual_norm (p, t, data)
  global ode_trace
  r = p(1);
  K = p(2);
  y0 = p(3);
  y = lsode (@(y, s) r * y * (1 - y / K), y0, t);
  f = sum ((y - data) .^ 2);
  ode_trace(end + 1) = f;
endfunction

## The ODE has no solution for every parameter outside the bounds (K <= 0):
## the fit is evaluated at the nearest point within them.
function F = penalized (p, lb, ub, t, data)
  F = residual_norm (min (max (p, lb), ub), t, data) + ...
      1e6 * (sum (max (0, lb - p) .^ 2) + sum (max (0, p - ub) .^ 2));
endfunction

global ode_trace
lsode_options ("relative tolerance", 1e-10);
lsode_options ("absolute tolerance", 1e-10);
t = (0:0.5:12)';
truth = [0.8; 10; 0.5];
clean = lsode (@(y, s) truth(1) * y * (1 - y / truth(2)), truth(3), t);
data = clean .* (1 + 0.02 * sin (3 * t));  # a fixed, smooth perturbation
lb = [0.01; 1; 0.01];
ub = [5; 50; 5];
x0 = [0.3; 4; 2];

names = {"cobyla", "quadratic", "fminsearch-penalty"};
traces = cell (1, 3);
x = cell (1, 3);
for j = 1:3
  ode_trace = [];
  switch (names{j})
    case {"cobyla", "quadratic"}
      opts = optimset ("Display", "off", "Algorithm", names{j});
      [x{j}, ~, flag(j)] = tamrimin (@(p) residual_norm (p, t, data), x0, [], [], [], [], lb, ub, [], opts);
    otherwise
      opts = optimset ("Display", "off", "TolX", 1e-8, "TolFun", 1e-8, "MaxFunEvals", 3000, "MaxIter", 3000);
      [x{j}, ~, flag(j)] = fminsearch (@(p) penalized (p, lb, ub, t, data), x0, opts);
  endswitch
  traces{j} = ode_trace;
endfor
## The objective at each returned point (uncounted).
fx = zeros (1, 3);
for j = 1:3
  fx(j) = residual_norm (x{j}, t, data);
endfor

best = min (cellfun (@min, traces));
lines = {sprintf("%-20s %8s %8s %16s %10s %10s %10s %5s", "method", "evals", "to-1e-6", "f", "r", "K", "y0", "flag")};
reach = zeros (1, 3);
for j = 1:3
  first = find (traces{j} <= best + 1e-6 * max (abs (best), 1e-12), 1);
  if (isempty (first))
    reach(j) = Inf;
  else
    reach(j) = first;
  endif
  lines{end + 1} = sprintf ("%-20s %8d %8g %16.10g %10.6f %10.6f %10.6f %5d", names{j}, numel (traces{j}), ...
                            reach(j), fx(j), x{j}, flag(j));
endfor
lines{end + 1} = sprintf ("ode-fit-evaluations: cobyla %d, quadratic %d, fminsearch-penalty %d (to 1e-6 of the best: %g, %g, %g)", ...
                          numel (traces{1}), numel (traces{2}), numel (traces{3}), reach);
out = getenv ("ODE_FIT_OUT");
if (isempty (out))
  printf ("%s\n", lines{:});
else
  fid = fopen (out, "w");
  fprintf (fid, "%s\n", lines{:});
  fclose (fid);
endif
