// tamrimultistart_gather: the outputs of tamrimultistart from the records
// that its runs left in a folder (the runs of a job array's tasks, of
// worker sessions, or of this session), naming the starts not finished.
// The reading and the rules are the builtin's (tamri_records), the same
// as tamrimultistart's own and Octave's. See help tamrimultistart_gather.

function [x, fval, exitflag, output, solutions, runs] = tamrimultistart_gather(folder, x0, which, ms)
    fname = "tamrimultistart_gather";
    [nout, nin] = argn();
    if nin < 1 | nin > 4 then
        error(msprintf(_("%s: Wrong number of input arguments: %d to %d expected.\n"), fname, 1, 4));
    end
    if type(folder) <> 10 | size(folder, "*") <> 1 then
        error(msprintf(_("%s: Wrong type for input argument #%d: A string expected.\n"), fname, 1));
    end
    if nin < 2 then
        x0 = [];
    end
    if nin < 3 then
        which = [];
    end
    if nin < 4 then
        ms = [];
    end
    [x, fval, exitflag, output, solutions, runs] = tamri_records("gather", folder, x0, which, ms);
endfunction
