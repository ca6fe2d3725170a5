## v = violation_at (p, x)
##
## The largest violation of problem p's constraints at x, in the problem's
## own units: bounds, A*x <= b, |Aeq*x - beq|, c(x) and |ceq(x)|; 0 when x
## satisfies them all, Inf where a constraint is not a real number.
function v = violation_at (p, x)
  x = x(:);
  v = max ([0; p.lb - x; x - p.ub]);
  if (! isempty (p.A))
    v = max ([v; p.A * x - p.b]);
  endif
  if (! isempty (p.Aeq))
    v = max ([v; abs(p.Aeq * x - p.beq)]);
  endif
  if (! isempty (p.nonlcon))
    [c, ceq] = p.nonlcon (x);
    values = [c(:); ceq(:)];
    if (! isreal (values) || any (isnan (values)))
      v = Inf;
      return;
    endif
    v = max ([v; c(:); abs(ceq(:))]);
  endif
endfunction
