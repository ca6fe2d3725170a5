## The verdicts at the edges of what a run can tell, in the installed
## package: a region where fun fails (NaN) with an oblique edge is left at
## the edge's optimum, exitflag 1; one whose edge turns a corner at the
## minimum says the point is held there (exitflag -6, its message, and
## Display "notify" prints it); values with noise end the run at the noise
## (exitflag 6), and NoiseStop false runs on.
1;
quiet = optimset ("Display", "off");
f = @(x) (x(1) - 3)^2 + (x(2) - 2)^2;
oblique = @(x) ifelse_nan (x(1) + x(2) > 2, f (x));
notched = @(x) ifelse_nan (x(1) + x(2) > 2 || (x(1) > 1.2 && x(2) < 0.8), f (x));

function v = ifelse_nan (fails, v)
  if (fails)
    v = NaN;
  endif
endfunction

## ---- The oblique edge: its optimum (1.5, 0.5), f 4.5 -------------------
for x0 = {[0; 0], [1.9; 0], [-1; -1], [0.5; 0.3]}
  [x, fval, exitflag, output] = tamrimin (oblique, x0{1}, [], [], [], [], [], [], [], quiet);
  printf ("oblique from %s: f %.10g, flag %d, %d evaluations, %d failed\n", mat2str (x0{1}'),
          fval, exitflag, output.funcCount, output.nonfiniteCount);
  assert (exitflag, 1);
  assert (abs (fval - 4.5) <= 1e-4);
  assert (output.nonfiniteCount > 0);
endfor

## ---- A notch at the edge's minimum (1.2, 0.8): exitflag -6 ---------------
[x, fval, exitflag, output] = tamrimin (notched, [0; 0], [], [], [], [], [], [], [], quiet);
printf ("notched: f %.10g, flag %d, %s\n", fval, exitflag, output.message);
assert (exitflag, -6);
assert (x, [1.2; 0.8], 1e-6);
assert (strncmp (output.message, "The point is held at the edge of the region where the functions fail (NaN or Inf), and is not known to be a minimum there", 121));
assert (! isempty (strfind (output.message, "fun or nonlcon fail (NaN, Inf or complex values) just beyond x")));
said = evalc ("tamrimin (notched, [0; 0])");
assert (! isempty (strfind (said, "tamrimin: The point is held at the edge")));
assert (! isempty (strfind (said, "evaluations failed")));

## ---- Noise: a relative 1e-6, a fixed function of x ---------------------
function v = noisy (x)
  n = numel (x);
  d = x(:) - (1:n)';
  v = 1 + sum ((1:n)' .* d.^2) + 0.5 * sum (d(2:end) .* (x(1:end-1) - (1:n-1)'));
  v *= 1 + 1e-6 * sin (1e7 * sum (x(:) .* (1:n)'));
endfunction
[x, fval, exitflag, output] = tamrimin (@noisy, zeros (6, 1), [], [], [], [], [], [], [], quiet);
printf ("noise: f %.10g, flag %d, %d evaluations\n", fval, exitflag, output.funcCount);
assert (exitflag, 6);
assert (abs (fval - 1) <= 1e-4);
assert (! isempty (strfind (output.message, "optimset (\"NoiseStop\", false) runs on to TolX")));
said = evalc ("tamrimin (@noisy, zeros (6, 1))");
assert (! isempty (strfind (said, "tamrimin: Progress came down to the noise")));
[~, ~, on_flag, on] = tamrimin (@noisy, zeros (6, 1), [], [], [], [], [], [], [], optimset (quiet, "NoiseStop", false));
printf ("noise, NoiseStop false: flag %d, %d evaluations\n", on_flag, on.funcCount);
assert (on_flag != 6);
assert (on.funcCount > output.funcCount);
assert (tamrimin ("defaults").NoiseStop, true);
