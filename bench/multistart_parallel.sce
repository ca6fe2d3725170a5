// multistart-parallel-ratio: the wall time of 16 starts of a 5 ms
// function on P worker sessions against the same 16 in this session, in
// turn (tamrimultistart, Scilab 6.1). Goal: at most 1.3 / P. The runs
// must be the same to the bit. Writes out_dir + "/multistart.txt".
// Hock and Schittkowski's problem 71 (bounds, an inequality and an
// equality), each evaluation made to take 5 ms.
function f = hs71_5ms(x)
    sleep(5);
    f = x(1) * x(4) * (x(1) + x(2) + x(3)) + x(3);
endfunction
function [c, ceq] = hs71_constraints(x)
    c = 25 - prod(x);
    ceq = sum(x.^2) - 40;
endfunction
workers = 4;
lb = ones(4, 1);
ub = 5 * ones(4, 1);
x0 = [1; 5; 5; 1];
options = struct("TolX", 1e-8);
ms = struct("NumStarts", 16, "Seed", 5, "Display", "off");
tic();
[x1, f1, e1, o1, s1] = tamrimultistart(hs71_5ms, x0, [], [], [], [], lb, ub, hs71_constraints, options, ms);
sequential = toc();
ms.UseParallel = %t;
ms.NumWorkers = workers;
tic();
[x2, f2, e2, o2, s2] = tamrimultistart(hs71_5ms, x0, [], [], [], [], lb, ub, hs71_constraints, options, ms);
parallel = toc();
if ~isequal(s1, s2) | ~isequal(o1, o2) then
    error("multistart bench: the runs on workers differ from the runs in turn");
end
mputl([msprintf("16 starts, %d evaluations of 5 ms: in turn %.2f s, on %d workers %.2f s", ..
                o1.funcCount, sequential, workers, parallel);
       msprintf("multistart-parallel-ratio: %.3f (%d workers; goal <= %.3f)", parallel / sequential, workers, 1.3 / workers)], ..
      out_dir + "/multistart.txt");
