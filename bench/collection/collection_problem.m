## p = collection_problem (name, x0, lb, ub, f, A, b, Aeq, beq, nonlcon, fstar, xstar, source)
##
## One problem of the collection in tamrimin's form: minimise f(x) subject
## to A*x <= b, Aeq*x = beq, lb <= x <= ub and [c, ceq] = nonlcon (x) with
## c <= 0, ceq = 0. x0 is the published start (start names it,
## "published"; a caller may change both), fstar the best known value,
## xstar the point published with it, source where both come from. An
## empty lb or ub means no bound; a scalar one holds for every variable.
function p = collection_problem (name, x0, lb, ub, f, A, b, Aeq, beq, nonlcon, fstar, xstar, source)
  x0 = x0(:);
  n = numel (x0);
  p.name = name;
  p.n = n;
  p.x0 = x0;
  p.start = "published";
  p.lb = full_bound (lb, n, -Inf);
  p.ub = full_bound (ub, n, Inf);
  p.f = f;
  p.A = A;
  p.b = b(:);
  p.Aeq = Aeq;
  p.beq = beq(:);
  p.nonlcon = nonlcon;
  p.fstar = fstar;
  p.xstar = xstar(:);
  p.source = source;
  if (numel (p.xstar) != n || (! isempty (A) && columns (A) != n) || (! isempty (Aeq) && columns (Aeq) != n)
      || rows (A) != numel (p.b) || rows (Aeq) != numel (p.beq))
    error ("collection_problem: %s: the sizes of x0, xstar, A, b, Aeq and beq disagree", name);
  endif
endfunction

function v = full_bound (v, n, none)
  if (isempty (v))
    v = repmat (none, n, 1);
  elseif (isscalar (v))
    v = repmat (v, n, 1);
  else
    v = v(:);
    if (numel (v) != n)
      error ("collection_problem: a bound has %d entries for %d variables", numel (v), n);
    endif
  endif
endfunction
