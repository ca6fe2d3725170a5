## [kept, excluded, lines] = check_collection (problems)
##
## Checks every definition at its published point before a run counts:
## f(xstar) must be within 1e-5 of fstar, relative to max(1, |fstar|), and
## xstar feasible within 1e-5 times max(1, the largest constraint value at
## the start in absolute value) -- the published points carry 7 to 10
## digits, so their values and violations are off by about that much, in
## units as large as the constraints' own (1e6 in HS106). A mistyped
## coefficient or sign is off by far more. kept are the problems that
## pass, excluded the names of the others, lines one report line each.
function [kept, excluded, lines] = check_collection (problems)
  ok = false (size (problems));
  lines = cell (numel (problems), 1);
  for i = 1:numel (problems)
    p = problems(i);
    fx = p.f (p.xstar);
    gap = abs (fx - p.fstar) / max (1, abs (p.fstar));
    viol = violation_at (p, p.xstar);
    scale = max (1, constraint_size (p, p.x0));
    ok(i) = isreal (fx) && gap <= 1e-5 && viol <= 1e-5 * scale;
    verdict = "ok";
    if (! ok(i))
      verdict = "EXCLUDED";
    endif
    lines{i} = sprintf ("%-16s f(x*) %-17.10g f* %-17.10g gap %8.1e violation %8.1e (allowed %8.1e) %s", ...
                        p.name, real (fx), p.fstar, gap, viol, 1e-5 * scale, verdict);
  endfor
  kept = problems(ok);
  excluded = {problems(! ok).name};
endfunction

## The largest constraint value at x in absolute value: the size of the
## problem's constraints in its own units.
function s = constraint_size (p, x)
  s = 0;
  if (! isempty (p.A))
    s = max ([s; abs(p.A * x - p.b)]);
  endif
  if (! isempty (p.Aeq))
    s = max ([s; abs(p.Aeq * x - p.beq)]);
  endif
  if (! isempty (p.nonlcon))
    [c, ceq] = p.nonlcon (x);
    values = abs ([c(:); ceq(:)]);
    s = max ([s; values(isfinite (values))]);
  endif
endfunction
