## A simulation that fails left of x1 = -1.4 (tests/octave/multistart.m).
function f = multistart_diverges (x)
  if (x(1) < -1.4)
    error ("tamri:test", "multistart_diverges: the simulation diverged at %g", x(1));
  endif
  f = x(1)^2 + x(2)^2;
endfunction
