## The six-hump camel function; each evaluation waits 20 ms, standing for
## a simulation.
function f = camel (x)
  pause (0.02);
  f = (4 - 2.1 * x(1)^2 + x(1)^4 / 3) * x(1)^2 + x(1) * x(2) + (-4 + 4 * x(2)^2) * x(2)^2;
endfunction
