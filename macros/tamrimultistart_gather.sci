// tamrimultistart_gather: the outputs of tamrimultistart from the records
// that its runs left in a folder (the runs of a job array's tasks, of
// worker sessions, or of this session), naming the starts not finished.
// See help tamrimultistart_gather.

function [x, fval, exitflag, output, solutions] = tamrimultistart_gather(folder, x0, which)
    fname = "tamrimultistart_gather";
    [nout, nin] = argn();
    if nin < 1 | nin > 3 then
        error(msprintf(_("%s: Wrong number of input arguments: %d to %d expected.\n"), fname, 1, 3));
    end
    if type(folder) <> 10 | size(folder, "*") <> 1 then
        error(msprintf(_("%s: Wrong type for input argument #%d: A string expected.\n"), fname, 1));
    end
    l = tamrimultistart_gather_lines(folder + "/starts.txt", "tamri-multistart 1", fname);
    k = tamrimultistart_gather_values(l, "count", folder + "/starts.txt", fname);
    n = tamrimultistart_gather_values(l, "n", folder + "/starts.txt", fname);
    tol_con = tamrimultistart_gather_values(l, "tolcon", folder + "/starts.txt", fname);
    if nin < 2 then
        x0 = zeros(n, 1);
    end
    if type(x0) <> 1 | size(x0, "*") <> n then
        error(msprintf(_("%s: Wrong size for input argument #%d: %d entries expected (the starts'').\n"), fname, 2, n));
    end
    // The x0 of the problem whose runs the folder holds, when it says so:
    // a gather with another problem's script is refused.
    if nin >= 2 & or(part(l, 1:3) == "x0 ") then
        here = tamrimultistart_gather_values(l, "x0", folder + "/starts.txt", fname);
        if or(matrix(here, 1, -1) <> matrix(x0, 1, -1)) then
            error(msprintf(_("%s: Wrong value for input argument #%d: %s holds the runs of a problem with another x0: gather with the x0 of the problem that ran there (its script), or give this problem a folder of its own.\n"), ..
                           fname, 2, folder + "/starts.txt"));
        end
    end
    if nin < 3 then
        which = 1:k;
    end
    starts = zeros(k, n);
    for i = 1:k
        starts(i, :) = matrix(tamrimultistart_gather_values(l, "start." + string(i), folder + "/starts.txt", fname), 1, -1);
    end
    runs = list();
    for i = 1:k
        runs(i) = 0;
    end
    done = [];
    missing = [];
    for i = matrix(which, 1, -1)
        path = folder + "/start-" + string(i) + ".result";
        if ~isfile(path) then
            missing($ + 1) = i;
            continue
        end
        r = tamrimultistart_gather_lines(path, "tamri-multistart-run 1", fname);
        x0i = tamrimultistart_gather_values(r, "x0", path, fname);
        if tamrimultistart_gather_values(r, "start", path, fname) <> i | ..
           or(matrix(x0i, 1, -1) <> starts(i, :)) then
            error(msprintf(_("%s: %s: not the run of start %d of %s.\n"), fname, path, i, folder + "/starts.txt"));
        end
        xi = matrix(tamrimultistart_gather_values(r, "x", path, fname), size(x0));
        fi = tamrimultistart_gather_values(r, "fval", path, fname);
        ei = tamrimultistart_gather_values(r, "exitflag", path, fname);
        // The output struct, field after field as the run made it.
        oi = struct();
        for j = 1:size(r, "*")
            if part(r(j), 1:7) <> "output." then
                continue
            end
            space = strindex(r(j), " ");
            if space == [] then
                space = length(r(j)) + 1;
            end
            name = part(r(j), 8:space(1) - 1);
            rest = part(r(j), space(1) + 1:length(r(j)));
            if part(rest, 1) == """" then
                oi(name) = part(rest, 2:length(rest));
            else
                oi(name) = tamrimultistart_gather_values(r, "output." + name, path, fname);
            end
        end
        if ~or(fieldnames(oi) == "constrviolation") | ~or(fieldnames(oi) == "funcCount") then
            error(msprintf(_("%s: %s: not a whole record.\n"), fname, path));
        end
        runs(i) = list(xi, fi, ei, oi);
        done($ + 1) = i;
    end
    [x, fval, exitflag, output, solutions] = tamrimultistart_gather_result(runs, starts, done, missing, x0, tol_con);
endfunction

// A record's lines, refused unless whole.
function lines = tamrimultistart_gather_lines(path, magic, fname)
    if ~isfile(path) then
        error(msprintf(_("%s: %s not found.\n"), fname, path));
    end
    lines = mgetl(path);
    if size(lines, "*") < 2 then
        error(msprintf(_("%s: %s: not a whole record.\n"), fname, path));
    end
    if lines(1) <> magic | lines($) <> "end" then
        error(msprintf(_("%s: %s: not a whole record.\n"), fname, path));
    end
endfunction

// The numbers on the line of key (strtod reads neither Nan nor Inf).
function v = tamrimultistart_gather_values(lines, key, path, fname)
    k = find(part(lines, 1:length(key) + 1) == key + " " | lines == key);
    if k == [] then
        error(msprintf(_("%s: %s: %s missing.\n"), fname, path, key));
    end
    line = lines(k(1));
    words = strsplit(stripblanks(part(line, length(key) + 2:length(line))), " ");
    words(words == "") = [];
    if words == [] then
        v = [];
        return
    end
    nans = words == "Nan" | words == "NaN" | words == "nan";
    v = strtod(words);
    v(nans) = %nan;
    v(words == "Inf" | words == "inf") = %inf;
    v(words == "-Inf" | words == "-inf") = -%inf;
    if or(isnan(v) & ~nans) then
        error(msprintf(_("%s: %s: a value of %s is not a number.\n"), fname, path, key));
    end
endfunction

// The best run and the outputs, from the runs of the starts in `done`
// (runs(i) = list(x, fval, exitflag, output)); `missing`: starts without
// a run. The best: among runs whose objective and violation are finite,
// those within tol_con first and the least objective among them, else the
// least violation (then objective); the first among equals.
function [x, fval, exitflag, output, solutions] = tamrimultistart_gather_result(runs, starts, done, missing, x0, tol_con)
    solutions = struct();
    best = 0;
    evaluations = 0;
    positive = 0;
    incomplete = 0;
    failed = 0;
    for j = 1:size(done, "*")
        i = done(j);
        r = runs(i);
        f = r(2);
        v = r(4).constrviolation;
        solutions(j).X = r(1);
        solutions(j).Fval = f;
        solutions(j).Exitflag = r(3);
        solutions(j).Output = r(4);
        solutions(j).X0 = matrix(starts(i, :), size(x0));
        solutions(j).Start = i;
        solutions(j).Feasible = v <= tol_con;
        evaluations = evaluations + r(4).funcCount;
        if r(3) > 0 then
            positive = positive + 1;
        elseif r(3) == 0 then
            incomplete = incomplete + 1;
        else
            failed = failed + 1;
        end
        if isnan(f) | isinf(f) | isnan(v) | isinf(v) then
            continue
        end
        if best == 0 then
            best = j;
            continue
        end
        fb = solutions(best).Fval;
        vb = solutions(best).Output.constrviolation;
        feasible = v <= tol_con;
        feasible_best = vb <= tol_con;
        if feasible & ~feasible_best then
            best = j;
        elseif feasible & feasible_best then
            if f < fb then
                best = j;
            end
        elseif ~feasible & ~feasible_best then
            if v < vb | (v == vb & f < fb) then
                best = j;
            end
        end
    end
    if done == [] then
        solutions = [];
    end
    total = size(done, "*") + size(missing, "*");
    // Only the runs that have finished are runs; the others are named.
    runs_text = msprintf("%d runs", total);
    if missing <> [] then
        runs_text = msprintf("%d of %d runs finished", size(done, "*"), total);
    end
    best_start = 0;
    if best == 0 then
        x = x0;
        fval = %nan;
        exitflag = -2;
        message = msprintf("%s, none with finite values.", runs_text);
    else
        x = solutions(best).X;
        fval = solutions(best).Fval;
        best_start = solutions(best).Start;
        feasible = solutions(best).Feasible;
        if ~feasible then
            exitflag = -2;
        elseif positive == total then
            exitflag = 1;
        elseif positive > 0 then
            exitflag = 2;
        else
            exitflag = 0;
        end
        words = ["not feasible", "feasible"];
        fv = msprintf("%.10g", fval);
        message = msprintf("%s, %d converged; the best, f(x) = %s (%s), from start %d.", ..
                           runs_text, positive, fv, words(bool2s(feasible) + 1), best_start);
    end
    if missing <> [] then
        message = message + msprintf(" Not finished: start %s.", strcat(string(missing), ", "));
    end
    output = struct("funcCount", evaluations, "localSolverTotal", total, ..
                    "localSolverSuccess", positive, "localSolverIncomplete", incomplete, ..
                    "localSolverNoSolution", failed, "bestStart", best_start, ..
                    "unfinished", missing, "message", message);
endfunction
