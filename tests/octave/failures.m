## Inside the bounds and around failed evaluations, at the default
## options, in the installed package: fun and nonlcon are never called
## outside [lb, ub]; a point where they give NaN or a complex value never
## enters the method's models, so a region where they fail holds the run
## only at its edge; FunValCheck "on" still makes such a value an error.
1;
quiet = optimset ("Display", "off");

function f = counted (fun, x, lb, ub)
  global outside
  outside += any (x < lb | x > ub);
  f = fun (x);
endfunction
global outside

## Bounds that hold: the spring from the middle of its bounds and from
## ones, the pressure vessel.
spring_c = @(x) deal ([1 - x(2)^3 * x(3) / (71785 * x(1)^4);
                       (4 * x(2)^2 - x(1) * x(2)) / (12566 * (x(2) * x(1)^3 - x(1)^4)) + 1 / (5108 * x(1)^2) - 1;
                       1 - 140.45 * x(1) / (x(2)^2 * x(3));
                       (x(2) + x(1)) / 1.5 - 1], []);
vessel_c = @(x) deal (-pi * x(3)^2 * x(4) - 4 / 3 * pi * x(3)^3 + 1296000, []);
designs = {
  ## name, fun, nonlcon, lb, ub, A, b, best known f
  "spring", @(x) (x(3) + 2) * x(2) * x(1)^2, spring_c, [0.05; 0.25; 2], [2; 1.3; 15], [], [], 0.012665233
  "pressure vessel", @(x) 0.6224 * x(1) * x(3) * x(4) + 1.7781 * x(2) * x(3)^2 + 3.1661 * x(1)^2 * x(4) + 19.84 * x(1)^2 * x(3), ...
      vessel_c, [0; 0; 10; 10], [99; 99; 200; 200], [-1 0 0.0193 0; 0 -1 0.00954 0; 0 0 0 1], [0; 0; 240], 5885.3327736
};
for k = 1:rows (designs)
  [name, fun, nonlcon, lb, ub, A, b, best] = designs{k, :};
  for x0 = {(lb + ub) / 2, ones(size (lb))}
    outside = 0;
    [x, fval, exitflag, output] = tamrimin (@(x) counted (fun, x, lb, ub), x0{1}, A, b, [], [], lb, ub, nonlcon, quiet);
    printf ("%s from %s: f %.10g, flag %d, %d evaluations, %d outside\n", name, mat2str (x0{1}', 4),
            fval, exitflag, output.funcCount, outside);
    assert (outside, 0);
    assert (any (exitflag == [1 2]));
    assert (abs (fval - best) / max (1, abs (best)) <= 1e-6);
    assert (output.constrviolation <= 1e-6);
  endfor
endfor
## "none" keeps the bounds as constraints, which the points on the way may
## cross: the spring from the middle of its bounds does.
outside = 0;
lb = designs{1, 4}; ub = designs{1, 5};
tamrimin (@(x) counted (designs{1, 2}, x, lb, ub), (lb + ub) / 2, [], [], [], [], lb, ub, spring_c,
          optimset (quiet, "AlwaysHonorConstraints", "none"));
assert (outside > 0);

## A failure region whose edge holds the optimum: f = (x1 - 2)^2 + x2^2
## where x1 <= 1.5, NaN beyond (in the objective, or in a constraint that
## holds everywhere else); the best point is (1.5, 0), f = 0.25.
bowl = @(x) (x(1) - 2)^2 + x(2)^2;
nan_beyond = @(x, v) ifelse_nan (x(1) > 1.5, v);
function v = ifelse_nan (fails, v)
  if (fails)
    v = NaN;
  endif
endfunction
variants = {
  "NaN objective", @(x) nan_beyond (x, bowl (x)), []
  "NaN constraint", bowl, @(x) deal (nan_beyond (x, x(2) - 10), [])
};
for k = 1:rows (variants)
  [name, fun, nonlcon] = variants{k, :};
  [x, fval, exitflag, output] = tamrimin (fun, [0; 1], [], [], [], [], [], [], nonlcon, quiet);
  printf ("%s: f %.10g, flag %d, %d failed of %d\n", name, fval, exitflag, output.nonfiniteCount,
          output.funcCount);
  assert (exitflag, 1);
  assert (abs (fval - 0.25) <= 1e-4);
  assert (x(1) <= 1.5);
  assert (output.nonfiniteCount > 0);
endfor

## Complex values are failed evaluations: sqrt(1 - x1) is complex beyond
## x1 = 1, the best real point is (1, 0), f = 1 (the real part alone
## leads to (2, 0), f = 0).
root = @(x) (x(1) - 2)^2 + x(2)^2 + sqrt (1 - x(1));
[x, fval, exitflag, output] = tamrimin (root, [0; 0], [], [], [], [], [], [], [], quiet);
printf ("complex objective: x %s, f %.10g, flag %d\n", mat2str (x', 6), fval, exitflag);
assert (exitflag, 1);
assert (x, [1; 0], 1e-5);
assert (isreal (fval) && fval >= 1);
## A complex ceq is never satisfied: no point has values.
[x, fval, exitflag, output] = tamrimin (bowl, [0; 0], [], [], [], [], [], [], ...
                                        @(x) deal ([], x(1) - 0.5 + 3i), quiet);
assert (exitflag, -5);
assert (output.nonfiniteCount, output.funcCount);
assert (isnan (output.constrviolation));
## FunValCheck "on": the first complex value is an error.
try
  tamrimin (root, [0; 0], [], [], [], [], [], [], [], optimset (quiet, "FunValCheck", "on"));
  error ("no error with FunValCheck on");
catch err
  assert (! isempty (strfind (err.message, "FUN returned a complex value at evaluation")), err.message);
end_try_catch
