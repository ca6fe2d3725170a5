// The runs of the job array put together: what tamrimultistart returns,
// and the starts whose tasks have not finished; from the folder the
// problem script names.
exec("problem.sce", -1);
[x, fval, exitflag, output, solutions] = tamrimultistart_gather(ms.Folder, x0);
mprintf("%s\n", output.message);
