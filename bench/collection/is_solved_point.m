## ok = is_solved_point (p, f, x)
##
## The solved criterion at a point: f within 1e-6 of the best known value
## fstar, relative to |fstar| (absolute where fstar = 0), no more (a lower
## value at a point feasible within the tolerance counts), and x violating
## no constraint by more than 1e-6 in the problem's own units.
function ok = is_solved_point (p, f, x)
  ok = isfinite (f) && f <= p.fstar + 1e-6 * (abs (p.fstar) + (p.fstar == 0)) && violation_at (p, x) <= 1e-6;
endfunction
