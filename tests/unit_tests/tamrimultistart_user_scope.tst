// <-- CLI SHELL MODE -->
// <-- NO CHECK REF -->
//
// The user's functions see the session's variables, never those of the
// multi-start: Scilab lets a function read its callers' variables, and
// tamrimultistart, its workers and its gather have locals of their own.

funcprot(0);
ms = struct("StartPoints", [0 0; 1 1], "Display", "off");

// ---- In this session ----------------------------------------------------
// For each name, a session variable of that name (7, or a struct whose
// field is 7), and an objective that reads it: the runs end at (7, 7),
// as tamrimin's do. Given the command's variable instead (its k is the
// number of starts, its s a struct of settings...) they ended elsewhere
// or failed ("Undefined operation ... %st_s_s").
names = ["n", "k", "i", "j", "lb", "ub", "options", "opts", "A", "b", "Aeq", "beq", "nonlcon", ..
         "x0", "fun", "ms", "s", "p", "starts", "todo", "folder", "own", "xi", "fi", "ei", "oi", ..
         "varargin", "fname", "message"];
for name = names
    for kind = ["number", "struct"]
        if kind == "number" then
            execstr(name + " = 7;");
            deff("f = reads_it(z)", "f = sum((z - " + name + ").^2);");
        else
            execstr(name + " = struct(""v"", 7);");
            deff("f = reads_it(z)", "f = sum((z - " + name + ".v).^2);");
        end
        [x, fval, exitflag] = tamrimin(reads_it, [0 0]);
        [xm, fm, em] = tamrimultistart(reads_it, [0 0], [], [], [], [], [], [], [], [], ..
                                       struct("StartPoints", [0 0; 1 1], "Display", "off"));
        if norm(xm - [7 7]) > 1e-4 | em <> 1 | norm(x - [7 7]) > 1e-4 then
            error(msprintf("%s (%s): tamrimin ended at (%g, %g), tamrimultistart at (%g, %g) with exitflag %d", ..
                           name, kind, x(1), x(2), xm(1), xm(2), em));
        end
        execstr("clear " + name);
    end
end
ms = struct("StartPoints", [0 0; 1 1], "Display", "off");

// The constraint and the objective alike, from the problem structure too.
k = 2;
function f = near_k(z)
    f = sum((z - k).^2);
endfunction
function [c, ceq] = below_k(z)
    c = z(1) - k;
    ceq = [];
endfunction
[x, fval, exitflag] = tamrimultistart(struct("objective", near_k, "x0", [0 0], "nonlcon", below_k), ms);
assert_checkalmostequal(x, [2 2], 1e-5);
assert_checkequal(exitflag, 1);

// Called from a function, the multi-start is as transparent as tamrimin:
// the objective sees the variables of the function that called it.
function x = solve_near(centre)
    function f = near(z)
        f = sum((z - centre).^2);
    endfunction
    x = tamrimultistart(near, [0 0], [], [], [], [], [], [], [], [], ..
                        struct("StartPoints", [0 0; 1 1], "Display", "off"));
endfunction
assert_checkalmostequal(solve_near([5 -1]), [5 -1], 1e-5);

// ---- In worker sessions --------------------------------------------------
// A worker has none of this session's variables: a function that reads
// one fails there, naming it, rather than reading the worker's own (its
// k, its start i, its settings s...).
msw = struct("StartPoints", [0 0; 1 1; 2 2], "Display", "off", "UseParallel", %t, "NumWorkers", 2);
for name = ["k", "i", "s", "starts", "todo", "journal"]
    execstr(name + " = 7;");
    deff("f = reads_it(z)", "f = sum((z - " + name + ").^2);");
    try
        tamrimultistart(reads_it, [0 0], [], [], [], [], [], [], [], [], msw);
        error(name + ": a worker read a variable of its own");
    catch
        message = strcat(lasterror(), " ");
    end
    if strindex(message, "Undefined variable: " + name) == [] then
        error(name + ": " + message);
    end
end
