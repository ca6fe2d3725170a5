## The six-hump camel function (camel.m) in the box [-3, 3] x [-2, 2] and
## the disc x1^2 + x2^2 <= 4: six local minima, the least two at
## f = -1.0316285.
disc = @(x) deal (x(1)^2 + x(2)^2 - 4, []);
x0 = [0.5; 0.5];
lb = [-3; -2];
ub = [3; 2];
options = optimset ("TolX", 1e-8);
ms = struct ("NumStarts", 16, "Seed", 2026, "Folder", "runs", "Display", "off");
## In a task of the job array, that task's start; its run and journal go
## to runs/.
task = getenv ("SLURM_ARRAY_TASK_ID");
if (! isempty (task))
  ms.Task = str2double (task);
  tamrimultistart (@camel, x0, [], [], [], [], lb, ub, disc, options, ms);
endif
