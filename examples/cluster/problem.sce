// The six-hump camel function in the box [-3, 3] x [-2, 2] and the disc
// x1^2 + x2^2 <= 4: six local minima, the least two at f = -1.0316285.
// Each evaluation waits 20 ms, standing for a simulation.
function f = camel(x)
    sleep(20);
    f = (4 - 2.1 * x(1)^2 + x(1)^4 / 3) * x(1)^2 + x(1) * x(2) + (-4 + 4 * x(2)^2) * x(2)^2;
endfunction
function [c, ceq] = disc(x)
    c = x(1)^2 + x(2)^2 - 4;
    ceq = [];
endfunction
x0 = [0.5; 0.5];
lb = [-3; -2];
ub = [3; 2];
options = struct("TolX", 1e-8);
ms = struct("NumStarts", 16, "Seed", 2026, "Folder", "runs", "Display", "off");
// In a task of the job array, that task's start; its run and journal go
// to runs/.
task = getenv("SLURM_ARRAY_TASK_ID", "");
if task <> "" then
    ms.Task = strtod(task);
    tamrimultistart(camel, x0, [], [], [], [], lb, ub, disc, options, ms);
end
