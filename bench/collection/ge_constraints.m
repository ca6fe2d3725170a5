## [c, ceq] = ge_constraints (x, g, h)
##
## The collection writes its nonlinear constraints as g(x) >= 0 and
## h(x) = 0; this turns them into nonlcon's c(x) <= 0 and ceq(x) = 0.
## g or h may be [] for none.
function [c, ceq] = ge_constraints (x, g, h)
  c = [];
  ceq = [];
  if (! isempty (g))
    c = -g (x);
    c = c(:);
  endif
  if (! isempty (h))
    ceq = h (x);
    ceq = ceq(:);
  endif
endfunction
