## Published test problems solved to their optima by the installed
## package: bounds, linear inequalities and equalities, nonlinear
## inequalities and equalities (Hock and Schittkowski's numbering, their
## starts and best known values). Each must end with exit flag 1 at a
## point feasible within 1e-9 whose objective is within 1e-6 (relative) of
## the best. (TolCon is 1e-9: the best point within a looser tolerance may
## trade that much violation for a lower objective.)
1;
function t = verdict (ok)
  if (ok)
    t = "ok";
  else
    t = "NOT SOLVED";
  endif
endfunction

problems = {
  ## name, fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, best f
  "HS4 (bounds)", @(x) (x(1) + 1)^3 / 3 + x(2), [1.125; 0.125], [], [], [], [], [1; 0], [], [], 8/3
  "HS21 (bounds, linear)", @(x) 0.01 * x(1)^2 + x(2)^2 - 100, [-1; -1], [-10 1], -10, [], [], [2; -50], [50; 50], [], -99.96
  "HS35 (bounds, linear)", @(x) 9 - 8*x(1) - 6*x(2) - 4*x(3) + 2*x(1)^2 + 2*x(2)^2 + x(3)^2 + 2*x(1)*x(2) + 2*x(1)*x(3), ...
      [0.5; 0.5; 0.5], [1 1 2], 3, [], [], [0; 0; 0], [], [], 1/9
  "HS28 (linear equality)", @(x) (x(1) + x(2))^2 + (x(2) + x(3))^2, [-4; 1; 1], [], [], [1 2 3], 1, [], [], [], 0
  "HS6 (nonlinear equality)", @(x) (1 - x(1))^2, [-1.2; 1], [], [], [], [], [], [], @(x) deal ([], 10 * (x(2) - x(1)^2)), 0
  "HS43 Rosen-Suzuki (nonlinear)", @(x) x(1)^2 + x(2)^2 + 2*x(3)^2 + x(4)^2 - 5*x(1) - 5*x(2) - 21*x(3) + 7*x(4), ...
      zeros(4, 1), [], [], [], [], [], [], ...
      @(x) deal ([x(1)^2 + x(2)^2 + x(3)^2 + x(4)^2 + x(1) - x(2) + x(3) - x(4) - 8;
                  x(1)^2 + 2*x(2)^2 + x(3)^2 + 2*x(4)^2 - x(1) - x(4) - 10;
                  2*x(1)^2 + x(2)^2 + x(3)^2 + 2*x(1) - x(2) - x(4) - 5], []), -44
  "HS71 (bounds, nonlinear, equality)", @(x) x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3), [1; 5; 5; 1], ...
      [], [], [], [], ones(4, 1), 5 * ones(4, 1), @(x) deal (25 - prod (x), sum (x.^2) - 40), 17.0140172891563
};
opts = optimset ("Display", "off", "TolX", 1e-8, "TolCon", 1e-9);
bad = 0;
printf ("%-38s %16s %10s %9s %5s %6s\n", "problem", "f", "gap", "violation", "flag", "evals");
for i = 1:rows (problems)
  [name, fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, best] = problems{i, :};
  [x, fval, exitflag, output] = tamrimin (fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, opts);
  gap = abs (fval - best) / max (1, abs (best));
  ok = exitflag == 1 && output.constrviolation <= 1e-9 && gap <= 1e-6 && isequal (size (x), size (x0));
  printf ("%-38s %16.10g %10.2g %9.2g %5d %6d %s\n", name, fval, gap, output.constrviolation, ...
          exitflag, output.funcCount, verdict (ok));
  bad += ! ok;
endfor
if (bad > 0)
  error ("%d of %d published problems not solved", bad, rows (problems));
endif

## With the bounds honored, from a start beyond them and at the default
## scaling (the Scilab command's): the run starts from the start's
## projection, the first point evaluated, and reaches HS71's optimum.
honored = optimset (opts, "AlwaysHonorConstraints", "bounds");
function f = hs71_seen (x)
  global first_seen
  if (isempty (first_seen))
    first_seen = x;
  endif
  f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
endfunction
global first_seen
first_seen = [];
[x, fval, exitflag] = tamrimin (@hs71_seen, [0; 6; 6; 0], [], [], [], [], ones(4, 1), 5 * ones(4, 1), ...
                                @(x) deal (25 - prod (x), sum (x.^2) - 40), honored);
printf ("HS71 from beyond its bounds, bounds honored: f %.10g, flag %d\n", fval, exitflag);
if (! isequal (first_seen, [1; 5; 5; 1]) || exitflag != 1 || abs (fval - 17.0140172891563) > 1e-6 * 17)
  error ("HS71 with honored bounds from [0; 6; 6; 0]: first point %s, f %.10g, flag %d",
         mat2str (first_seen'), fval, exitflag);
endif
