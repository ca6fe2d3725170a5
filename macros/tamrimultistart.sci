// tamrimultistart: tamrimin from many starts, in this session or in
// worker sessions of scilab-cli, or one start per task of a job array
// (ms.Folder, ms.Task); the best run and every run. See help
// tamrimultistart.
//
// Every run is a call of tamrimin: its arguments are checked there. This
// macro checks the multi-start settings, draws the starts (the Latin
// hypercube of the C++ library's start_points, to the bit), runs them and
// picks the best by the rule of tamrimin's best point.

function [x, fval, exitflag, output, solutions] = tamrimultistart(fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, ms)
    fname = "tamrimultistart";
    [nout, nin] = argn();
    if nin <> 11 then
        error(msprintf(_("%s: Wrong number of input arguments: %d expected.\n"), fname, 11));
    end
    if nout > 5 then
        error(msprintf(_("%s: Wrong number of output arguments: %d to %d expected.\n"), fname, 1, 5));
    end
    if type(x0) <> 1 | ~isreal(x0) | size(x0, "*") == 0 then
        error(msprintf(_("%s: Wrong type for input argument #%d: A non-empty real matrix expected.\n"), fname, 2));
    end
    n = size(x0, "*");
    [tol_con, options] = tamrimultistart_tolcon(options, fname);
    s = tamrimultistart_settings(ms, n, fname);
    starts = tamrimultistart_starts(s, x0, lb, ub, fname);
    k = size(starts, 1);
    if s.Task <> [] & max(s.Task) > k then
        tamrimultistart_bad(fname, "Task", msprintf("start numbers from 1 to %d (the starts)", k));
    end
    todo = 1:k;
    if s.Task <> [] then
        todo = s.Task;
    end
    if s.Folder <> "" then
        if ~isdir(s.Folder) then
            mkdir(s.Folder);
        end
        tamrimultistart_write_starts(s.Folder, starts, tol_con);
    end

    runs = list();
    if s.UseParallel & size(todo, "*") > 1 then
        runs = tamrimultistart_workers(fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, ..
                                       starts, todo, s, fname);
    else
        for i = todo
            start = matrix(starts(i, :), size(x0));
            opts = options;
            if s.Folder <> "" & s.Journal then
                opts.Journal = tamrimultistart_file(s.Folder, i, "journal");
            end
            [xi, fi, ei, oi] = tamrimin(fun, start, A, b, Aeq, beq, lb, ub, nonlcon, opts);
            if s.Folder <> "" then
                tamrimultistart_write_run(s.Folder, i, starts(i, :), xi, fi, ei, oi);
            end
            runs(i) = list(xi, fi, ei, oi);
            if s.Display == "iter" then
                tamrimultistart_line(i, fi, ei, oi, size(runs) == todo(1));
            end
        end
    end
    if s.Display == "iter" & s.UseParallel & size(todo, "*") > 1 then
        for i = todo
            r = runs(i);
            tamrimultistart_line(i, r(2), r(3), r(4), i == todo(1));
        end
    end
    [x, fval, exitflag, output, solutions] = tamrimultistart_result(runs, starts, todo, [], x0, tol_con);
    if or(s.Display == ["final", "iter"]) then
        mprintf("%s: %s\n", fname, output.message);
    end
endfunction

// TolCon of the options (tamrimin's default when unset), for the best
// run's rule; and the options with Display "off" for every run (the
// multi-start displays its own lines).
function [tol_con, options] = tamrimultistart_tolcon(options, fname)
    tol_con = 1e-6;
    if type(options) == 1 & size(options, "*") == 0 then
        options = struct("Display", "off");
        return
    end
    if typeof(options) <> "st" then
        error(msprintf(_("%s: Wrong type for input argument #%d: A struct (from optimset) expected.\n"), fname, 10));
    end
    if or(fieldnames(options) == "TolCon") then
        if type(options.TolCon) == 1 & size(options.TolCon, "*") == 1 then
            tol_con = options.TolCon;
        end
    end
    if or(fieldnames(options) == "Journal") then
        if options.Journal <> [] & options.Journal <> "" then
            error(msprintf(_("%s: Wrong value for input argument #%d: options.Journal would be shared by every run: give ms.Folder, which keeps one journal per start.\n"), fname, 10));
        end
    end
    options.Display = "off";
endfunction

// The settings struct ms, checked, with its defaults.
function s = tamrimultistart_settings(ms, n, fname)
    s = struct("NumStarts", [], "StartPoints", [], "Seed", 0, "StartBox", [], ..
               "UseParallel", %f, "NumWorkers", 0, "Display", "final", "Folder", "", ..
               "Task", [], "Journal", %t);
    if typeof(ms) <> "st" then
        error(msprintf(_("%s: Wrong type for input argument #%d: A struct of multi-start settings expected.\n"), fname, 11));
    end
    known = fieldnames(s);
    names = fieldnames(ms);
    for i = 1:size(names, "*")
        name = names(i);
        v = ms(name);
        if ~or(known == name) then
            error(msprintf(_("%s: Wrong value for input argument #%d: unknown setting ""%s"" (known: %s).\n"), ..
                           fname, 11, name, strcat(known, ", ")));
        end
        if type(v) == 1 & size(v, "*") == 0 then
            continue
        end
        select name
        case "NumStarts" then
            tamrimultistart_whole(v, 1, name, fname);
        case "Seed" then
            tamrimultistart_whole(v, 0, name, fname);
        case "NumWorkers" then
            tamrimultistart_whole(v, 1, name, fname);
        case "StartPoints" then
            if type(v) <> 1 | ~isreal(v) | size(v, 2) <> n then
                tamrimultistart_bad(fname, name, msprintf("a real matrix of %d columns (a start a row)", n));
            end
            if or(isnan(v) | isinf(v)) then
                tamrimultistart_bad(fname, name, "finite");
            end
        case "StartBox" then
            if type(v) <> 1 | ~isreal(v) | or(size(v) <> [2 n]) then
                tamrimultistart_bad(fname, name, msprintf("[lower; upper], 2 rows of %d finite reals", n));
            end
            if or(isnan(v) | isinf(v)) | or(v(1, :) > v(2, :)) then
                tamrimultistart_bad(fname, name, msprintf("[lower; upper], 2 rows of %d finite reals", n) + ", lower <= upper");
            end
        case "UseParallel" then
            if type(v) <> 4 | size(v, "*") <> 1 then
                tamrimultistart_bad(fname, name, "%t or %f");
            end
        case "Journal" then
            if type(v) <> 4 | size(v, "*") <> 1 then
                tamrimultistart_bad(fname, name, "%t or %f");
            end
        case "Display" then
            if type(v) <> 10 | size(v, "*") <> 1 then
                tamrimultistart_bad(fname, name, """off"", ""final"" or ""iter""");
            end
            if ~or(v == ["off", "final", "iter"]) then
                tamrimultistart_bad(fname, name, """off"", ""final"" or ""iter""");
            end
        case "Folder" then
            if type(v) <> 10 | size(v, "*") <> 1 then
                tamrimultistart_bad(fname, name, "the path of a folder (a string)");
            end
        case "Task" then
            if type(v) <> 1 | ~isreal(v) then
                tamrimultistart_bad(fname, name, "start numbers from 1");
            end
            if or(v < 1 | v <> floor(v)) then
                tamrimultistart_bad(fname, name, "start numbers from 1");
            end
            v = matrix(v, 1, -1);
        end
        s(name) = v;
    end
    if s.NumStarts <> [] & s.StartPoints <> [] then
        error(msprintf(_("%s: Wrong value for input argument #%d: give ms.NumStarts or ms.StartPoints, not both.\n"), fname, 11));
    end
    if s.NumStarts == [] & s.StartPoints == [] then
        error(msprintf(_("%s: Wrong value for input argument #%d: ms.NumStarts or ms.StartPoints expected.\n"), fname, 11));
    end
    if s.Task <> [] & s.Folder == "" then
        error(msprintf(_("%s: Wrong value for input argument #%d: ms.Task needs ms.Folder, where the task leaves its run.\n"), fname, 11));
    end
endfunction

function tamrimultistart_whole(v, least, name, fname)
    rule = msprintf("an integer >= %d", least);
    if type(v) <> 1 | size(v, "*") <> 1 then
        tamrimultistart_bad(fname, name, rule);
    end
    if ~isreal(v) then
        tamrimultistart_bad(fname, name, rule);
    end
    if isnan(v) | isinf(v) | v < least | v <> floor(v) | v >= 2^53 then
        tamrimultistart_bad(fname, name, rule);
    end
endfunction

function tamrimultistart_bad(fname, name, rule)
    error(msprintf(_("%s: Wrong value for input argument #%d: ms.%s must be %s.\n"), fname, 11, name, rule));
endfunction

// The starts, one a row: ms.StartPoints, or x0 then NumStarts - 1 points
// of the Latin hypercube over ms.StartBox or the finite bounds.
function starts = tamrimultistart_starts(s, x0, lb, ub, fname)
    n = size(x0, "*");
    if s.StartPoints <> [] then
        starts = s.StartPoints;
        return
    end
    starts = matrix(x0, 1, -1);
    k = s.NumStarts;
    if k == 1 then
        return
    end
    if s.StartBox <> [] then
        lower = s.StartBox(1, :);
        upper = s.StartBox(2, :);
    else
        lower = -%inf * ones(1, n);
        upper = %inf * ones(1, n);
        if type(lb) == 1 & size(lb, "*") == n then
            lower = matrix(lb, 1, -1);
        end
        if type(ub) == 1 & size(ub, "*") == n then
            upper = matrix(ub, 1, -1);
        end
        j = find(isinf(lower) | isinf(upper) | isnan(lower) | isnan(upper));
        if j <> [] then
            error(msprintf(_("%s: Wrong value for input argument #%d: variable %d has no finite bounds to spread starts within: give ms.StartBox = [lower; upper] or ms.StartPoints.\n"), fname, 11, j(1)));
        end
        if or(lower > upper) then
            j = find(lower > upper);
            error(msprintf(_("%s: Wrong value for input arguments #%d and #%d: lb(%d) exceeds ub(%d).\n"), fname, 7, 8, j(1), j(1)));
        end
    end
    starts = [starts; tamrimultistart_design(lower, upper, k - 1, s.Seed)];
endfunction

// The Latin hypercube of the C++ library's tamri::start_points, drawn
// with the same operations in doubles (every state and product is an
// integer below 2^47, so exact): Park and Miller's generator with
// multiplier 48271; per variable a Fisher-Yates permutation, then one
// offset per point.
function points = tamrimultistart_design(lower, upper, k, seed)
    m = 2147483647;
    state = 1 + (seed - floor(seed / (m - 1)) * (m - 1));
    n = size(lower, "*");
    points = zeros(k, n);
    for j = 1:n
        cells = 0:k - 1;
        for i = k - 1:-1:1
            state = 48271 * state;
            state = state - floor(state / m) * m;
            r = state - floor(state / (i + 1)) * (i + 1);
            t = cells(i + 1);
            cells(i + 1) = cells(r + 1);
            cells(r + 1) = t;
        end
        width = upper(j) - lower(j);
        for i = 1:k
            state = 48271 * state;
            state = state - floor(state / m) * m;
            u = (cells(i) + state / m) / k;
            points(i, j) = lower(j) + width * u;
        end
    end
endfunction

// The starts in worker sessions of scilab-cli: the problem saved where
// they load it, each worker a share of the starts (start w, w + P, ...),
// each run left as a record that this session reads back.
function runs = tamrimultistart_workers(fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, ..
                                        starts, todo, s, fname)
    workers = s.NumWorkers;
    if workers == 0 then
        workers = strtod(unix_g("nproc 2>/dev/null || echo 2"));
    end
    workers = min(workers, size(todo, "*"));
    own = s.Folder == "";
    folder = s.Folder;
    if own then
        folder = TMPDIR + "/tamrimultistart-" + string(getdate("s")) + "-" + string(floor(rand() * 1e9));
        mkdir(folder);
    end
    journal = s.Journal & ~own;
    save(folder + "/problem.sod", "fun", "x0", "A", "b", "Aeq", "beq", "lb", "ub", "nonlcon", ..
         "options", "starts", "journal");
    loader = tamri_getpath() + "/loader.sce";
    cli = "scilab-cli";
    if isfile(SCI + "/bin/scilab-cli") then
        cli = SCI + "/bin/scilab-cli";
    end
    commands = [];
    for w = 1:workers
        mine = todo(w:workers:$);
        task = folder + "/worker-" + string(w);
        // The worker runs its starts in turn; the first error ends it,
        // kept for this session to raise as the user's error.
        script = [
            "try"
            "  ilib_verbose(0); exec(""" + loader + """, -1);"
            "  load(""" + folder + "/problem.sod"");"
            "  for i = [" + strcat(string(mine), " ") + "]"
            "    ms = struct(""StartPoints"", starts, ""Task"", i, ""Folder"", """ + folder + """, ""Journal"", journal, ""Display"", ""off"");"
            "    tamrimultistart(fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, ms);"
            "  end"
            "catch"
            "  mputl(lasterror(), """ + task + ".error"");"
            "end"
            "exit(0);"];
        mputl(script, task + ".sce");
        commands($ + 1) = "( """ + cli + """ -nwni -nb -quit -f """ + task + ".sce"" >""" + task + ".log"" 2>&1 </dev/null ) &";
    end
    unix_g(strcat(commands, " ") + " wait");
    runs = list();
    for i = todo
        record = tamrimultistart_file(folder, i, "result");
        if ~isfile(record) then
            // The failing start is the first without a record of the worker that failed.
            for w = 1:workers
                if isfile(folder + "/worker-" + string(w) + ".error") & or(todo(w:workers:$) == i) then
                    message = strcat(mgetl(folder + "/worker-" + string(w) + ".error"), ascii(10));
                    if own then
                        removedir(folder);
                    end
                    error(message);
                end
            end
            if own then
                removedir(folder);
            end
            error(msprintf(_("%s: the worker session of start %d ended without its run (see %s).\n"), ..
                           fname, i, folder + "/worker-*.log"));
        end
        [x0i, xi, fi, ei, oi] = tamrimultistart_read_run(record, size(x0));
        runs(i) = list(xi, fi, ei, oi);
    end
    if own then
        removedir(folder);
    end
endfunction

// The file of start i in folder: start-<i>.journal, start-<i>.result.
function path = tamrimultistart_file(folder, i, kind)
    path = folder + "/start-" + string(i) + "." + kind;
endfunction

// v as %.17g, which reads back to the bit; Nan and Inf as Scilab writes them.
function t = tamrimultistart_numbers(v)
    t = strcat(msprintf(" %.17g", matrix(v, -1, 1)));
endfunction

// Written beside its name and moved into place: a reader sees it whole.
function tamrimultistart_put(lines, path)
    mputl(lines, path + ".part");
    if isfile(path) then
        deletefile(path);
    end
    movefile(path + ".part", path);
endfunction

function tamrimultistart_write_starts(folder, starts, tol_con)
    k = size(starts, 1);
    lines = ["tamri-multistart 1"; "count " + string(k); "n " + string(size(starts, 2)); ..
             "tolcon" + tamrimultistart_numbers(tol_con)];
    for i = 1:k
        lines($ + 1) = "start " + string(i) + tamrimultistart_numbers(starts(i, :));
    end
    lines($ + 1) = "end";
    tamrimultistart_put(lines, folder + "/starts.txt");
endfunction

function tamrimultistart_write_run(folder, i, x0, x, fval, exitflag, output)
    lines = ["tamri-multistart-run 1"; "start " + string(i); "n " + string(size(x0, "*")); ..
             "x0" + tamrimultistart_numbers(x0); "x" + tamrimultistart_numbers(x); ..
             "fval" + tamrimultistart_numbers(fval); "exitflag " + string(exitflag); ..
             "constrviolation" + tamrimultistart_numbers(output.constrviolation); ..
             "funcCount " + string(output.funcCount); "iterations " + string(output.iterations); ..
             "journalCount " + string(output.journalCount); ..
             "computedCount " + string(output.computedCount); ..
             "nonfiniteCount " + string(output.nonfiniteCount); "message " + output.message; "end"];
    tamrimultistart_put(lines, tamrimultistart_file(folder, i, "result"));
endfunction

// The values after key on the line (strtod reads neither Nan nor Inf).
function v = tamrimultistart_values(line, key, path)
    if part(line, 1:length(key) + 1) <> key + " " then
        error(msprintf(_("%s: %s: %s expected, not ""%s"".\n"), "tamrimultistart", path, key, line));
    end
    words = strsplit(stripblanks(part(line, length(key) + 2:length(line))), " ");
    v = strtod(words);
    v(words == "Nan" | words == "NaN" | words == "nan") = %nan;
    v(words == "Inf" | words == "inf") = %inf;
    v(words == "-Inf" | words == "-inf") = -%inf;
    if or(isnan(v) & ~(words == "Nan" | words == "NaN" | words == "nan")) then
        error(msprintf(_("%s: %s: a value of %s is not a number.\n"), "tamrimultistart", path, key));
    end
endfunction

// A record's lines, refused unless whole.
function lines = tamrimultistart_lines(path, magic)
    if ~isfile(path) then
        error(msprintf(_("%s: %s not found.\n"), "tamrimultistart", path));
    end
    lines = mgetl(path);
    if size(lines, "*") < 2 then
        error(msprintf(_("%s: %s: not a whole record.\n"), "tamrimultistart", path));
    end
    if lines(1) <> magic | lines($) <> "end" then
        error(msprintf(_("%s: %s: not a whole record.\n"), "tamrimultistart", path));
    end
endfunction

// One run's record, as tamrimin returned it (x shaped as x0).
function [x0, x, fval, exitflag, output] = tamrimultistart_read_run(path, shape)
    l = tamrimultistart_lines(path, "tamri-multistart-run 1");
    if size(l, "*") <> 15 then
        error(msprintf(_("%s: %s: not a whole record.\n"), "tamrimultistart", path));
    end
    x0 = tamrimultistart_values(l(4), "x0", path);
    x = tamrimultistart_values(l(5), "x", path);
    if size(x, "*") <> prod(shape) | size(x0, "*") <> prod(shape) then
        error(msprintf(_("%s: %s: not a run of %d variables.\n"), "tamrimultistart", path, prod(shape)));
    end
    x = matrix(x, shape);
    fval = tamrimultistart_values(l(6), "fval", path);
    exitflag = tamrimultistart_values(l(7), "exitflag", path);
    if part(l(14), 1:8) <> "message " then
        error(msprintf(_("%s: %s: message expected.\n"), "tamrimultistart", path));
    end
    output = struct("iterations", tamrimultistart_values(l(10), "iterations", path), ..
                    "funcCount", tamrimultistart_values(l(9), "funcCount", path), ..
                    "constrviolation", tamrimultistart_values(l(8), "constrviolation", path), ..
                    "message", part(l(14), 9:length(l(14))), ..
                    "algorithm", "COBYLA: constrained optimization by linear approximations", ..
                    "journalCount", tamrimultistart_values(l(11), "journalCount", path), ..
                    "computedCount", tamrimultistart_values(l(12), "computedCount", path), ..
                    "nonfiniteCount", tamrimultistart_values(l(13), "nonfiniteCount", path));
endfunction

function tamrimultistart_line(i, fval, exitflag, output, first)
    if first then
        mprintf(" start  f(x)               violation   exitflag  evaluations\n");
    end
    mprintf("%6d  %-17s  %-10s  %8d  %11d\n", i, tamrimin_number(fval, 10), ..
            tamrimin_number(output.constrviolation, 3), exitflag, output.funcCount);
endfunction

// The best run and the outputs, from the runs of the starts in `done`
// (runs(i) = list(x, fval, exitflag, output)); `missing`: starts without
// a run (gathered before they finished).
function [x, fval, exitflag, output, solutions] = tamrimultistart_result(runs, starts, done, missing, x0, tol_con)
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
        if v <= tol_con <> vb <= tol_con then
            if v <= tol_con then
                best = j;
            end
        elseif v <= tol_con then
            if f < fb then
                best = j;
            end
        elseif v < vb | (v == vb & f < fb) then
            best = j;
        end
    end
    total = size(done, "*") + size(missing, "*");
    if best == 0 then
        x = x0;
        fval = %nan;
        exitflag = -2;
        best_start = 0;
        message = msprintf("%d runs, none with finite values.", total);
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
        message = msprintf("%d runs, %d converged; the best, f(x) = %s (%s), from start %d.", ..
                           total, positive, tamrimin_number(fval, 10), words(bool2s(feasible) + 1), best_start);
    end
    if missing <> [] then
        message = message + msprintf(" Not finished: start %s.", strcat(string(missing), ", "));
    end
    output = struct("funcCount", evaluations, "localSolverTotal", total, ..
                    "localSolverSuccess", positive, "localSolverIncomplete", incomplete, ..
                    "localSolverNoSolution", failed, "bestStart", best_start, ..
                    "unfinished", missing, "message", message);
endfunction
