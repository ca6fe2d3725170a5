## The runs of the job array put together: what tamrimultistart returns,
## and the starts whose tasks have not finished.
source ("problem.m");
[x, fval, exitflag, output, solutions] = tamrimultistart_gather ("runs", x0);
printf ("%s\n", output.message);
