// tamrimin: minimises fun(x) subject to bounds, linear and nonlinear
// constraints, without derivatives (COBYLA). See help tamrimin.
//
// The builtin tamrimin_run reads the arguments and the options, with the
// messages a user reads, and runs the evaluation loop. Here only what
// needs the interpreter: how many arguments came, and [] for those that
// did not, which the macro must name (an argument not passed would be
// looked up in the caller's variables).

// varargin and varargout only take what is too many, so that the counts
// are refused with the command's name rather than by the interpreter.
function [x, fval, exitflag, output, lambda, varargout] = tamrimin(fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, varargin)
    [nout, nin] = argn();
    if nout > 5 then
        error(msprintf(_("%s: Wrong number of output arguments: %d to %d expected.\n"), "tamrimin", 1, 5));
    end
    // With one argument, fmincon's problem structure, which the builtin reads.
    one = %f;
    if nin == 1 then
        one = typeof(fun) == "st";
    end
    if (nin < 2 & ~one) | nin > 10 then
        error(msprintf(_("%s: Wrong number of input arguments: %d to %d expected.\n"), "tamrimin", 2, 10));
    end
    if nin < 2 then x0 = []; end
    if nin < 3 then A = []; end
    if nin < 4 then b = []; end
    if nin < 5 then Aeq = []; end
    if nin < 6 then beq = []; end
    if nin < 7 then lb = []; end
    if nin < 8 then ub = []; end
    if nin < 9 then nonlcon = []; end
    if nin < 10 then options = []; end
    [x, fval, exitflag, output, lambda] = tamrimin_run(nout, nin, fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options);
endfunction
