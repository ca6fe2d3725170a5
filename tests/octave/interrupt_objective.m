## The objective of interrupt.sh: a smooth function of 30 variables that
## writes the file `marker` at its 300th call, so the test knows the run
## is under way.
function f = interrupt_objective (x, marker)
  persistent calls = 0;
  calls += 1;
  if (calls == 300)
    fclose (fopen (marker, "w"));
  endif
  f = sum ((x - (1:30)').^2) + 1e-3 * sum (cos (3 * x));
endfunction
