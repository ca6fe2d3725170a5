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
    if s.Task <> [] then
        if max(s.Task) > k then
            tamrimultistart_bad(fname, "Task", msprintf("start numbers from 1 to %d (the starts)", k));
        end
    end
    todo = 1:k;
    if s.Task <> [] then
        todo = s.Task;
    end
    // Every run leaves its record in a folder, the given one or one of
    // this call's, and the outputs are read back from the records: one
    // way for the runs of this session, of workers and of a job array.
    own = s.Folder == "";
    folder = s.Folder;
    if own then
        folder = tamrimultistart_scratch();
    elseif ~isdir(folder) then
        mkdir(folder);
    end
    try
        // Every task of a job array puts the same starts there, or finds
        // them there from the first task: a folder of another problem is
        // refused before any run.
        seed = [];
        if s.StartPoints == [] then
            seed = s.Seed;
        end
        tamri_records("starts", folder, starts, tol_con, matrix(x0, 1, -1), ..
                      tamrimultistart_row(lb), tamrimultistart_row(ub), seed);
        if s.UseParallel & size(todo, "*") > 1 then
            tamrimultistart_workers(fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, ..
                                    starts, todo, s, folder, fname);
        else
            for i = todo
                start = matrix(starts(i, :), size(x0));
                opts = options;
                if ~own & s.Journal then
                    opts.Journal = tamrimultistart_file(folder, i, "journal");
                    tamrimultistart_wait_journal(opts.Journal, i, fname);
                end
                [xi, fi, ei, oi] = tamrimin(fun, start, A, b, Aeq, beq, lb, ub, nonlcon, opts);
                tamrimultistart_write_run(folder, i, starts(i, :), xi, fi, ei, oi);
                if s.Display == "iter" then
                    tamrimultistart_line(i, fi, ei, oi, i == todo(1));
                end
            end
        end
        [x, fval, exitflag, output, solutions] = tamrimultistart_gather(folder, x0, todo);
    catch
        message = lasterror();
        // Gone when the workers' interrupt or death kept it elsewhere.
        if own & isdir(folder) then
            removedir(folder);
        end
        error(message);
    end
    if own then
        removedir(folder);
    end
    if s.Display == "iter" & s.UseParallel & size(todo, "*") > 1 then
        for j = 1:size(solutions, "*")
            r = solutions(j);
            tamrimultistart_line(r.Start, r.Fval, r.Exitflag, r.Output, j == 1);
        end
    end
    if or(s.Display == ["final", "iter"]) then
        mprintf("%s: %s\n", fname, output.message);
    end
endfunction

// TolCon (or ConstraintTolerance) of the options (tamrimin's default
// when unset), for the best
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
    // Under either spelling (tamrimin refuses both set at once).
    for name = ["TolCon", "ConstraintTolerance"]
        if or(fieldnames(options) == name) then
            v = options(name);
            if type(v) == 1 & size(v, "*") == 1 then
                tol_con = v;
            end
        end
    end
    if or(fieldnames(options) == "Journal") then
        if type(options.Journal) == 10 & strcat(options.Journal) <> "" then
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
            // The path goes into the workers' script and their shell.
            if strindex(v, ["""", "''", "$", "`"]) <> [] then
                tamrimultistart_bad(fname, name, "a path without quotes, $ or `");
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
// they load it; each worker takes the next start nobody has taken (a
// claim is a folder made by mkdir, which only one can make) and leaves
// its run as a record that this session reads back, or the error that
// ended it. The workers run their starts with journals, in this call's
// own folder too: after Ctrl-C or a worker's death the folder is kept
// and the same call resumes from it.
function tamrimultistart_workers(fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, ..
                                 starts, todo, s, folder, fname)
    workers = s.NumWorkers;
    if workers == 0 then
        workers = strtod(unix_g("nproc 2>/dev/null || echo 2"));
    end
    workers = min(workers, size(todo, "*"));
    // A previous call's errors, left in ms.Folder, are of runs this call
    // makes again: they would stop its workers at once.
    for i = todo
        deletefile(tamrimultistart_file(folder, i, "error"));
    end
    journal = s.Journal;
    save(folder + "/problem.sod", "fun", "x0", "A", "b", "Aeq", "beq", "lb", "ub", "nonlcon", ..
         "options", "starts", "journal");
    loader = tamri_getpath() + "/loader.sce";
    // The libraries of macros this session loaded besides Scilab's own and
    // tamri's (a user's genlib), loaded in each worker under their names:
    // functions that fun and nonlcon call from them reach the workers.
    libraries = [];
    loaded = librarieslist();
    for j = 1:size(loaded, "*")
        [macros, where] = libraryinfo(loaded(j));
        if loaded(j) == "tamrilib" | part(where, 1:4) == "SCI/" | strindex(where, SCI) == 1 then
            continue
        end
        if strindex(where, ["""", "''"]) <> [] then
            continue
        end
        libraries($ + 1) = loaded(j) + " = lib(""" + where + """);";
    end
    cli = "scilab-cli";
    if isfile(SCI + "/bin/scilab-cli") then
        cli = SCI + "/bin/scilab-cli";
    end
    script = [
        "mputl(string(getpid()), """ + folder + "/worker-"" + getenv(""TAMRI_WORKER"") + "".pid"");"
        "ilib_verbose(0); exec(""" + loader + """, -1);"
        libraries
        "setenv(""TAMRI_CLAIMS"", """ + folder + """);"
        "load(""" + folder + "/problem.sod"");"
        "for i = [" + strcat(string(todo), " ") + "]"
        "  if findfiles(""" + folder + """, ""*.error"") <> [] then"
        "    break"
        "  end"
        "  if host(""mkdir """"$TAMRI_CLAIMS/claim-"" + string(i) + """""" 2>/dev/null"") <> 0 then"
        "    continue"
        "  end"
        "  try"
        "    ms = struct(""StartPoints"", starts, ""Task"", i, ""Folder"", """ + folder + """, ""Journal"", journal, ""Display"", ""off"");"
        "    tamrimultistart(fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, ms);"
        "  catch"
        "    mputl(lasterror(), """ + folder + "/start-"" + string(i) + "".error"");"
        "    break"
        "  end"
        "end"
        "exit(0);"];
    mputl(script, folder + "/worker.sce");
    // Marks of an earlier call that did not get to clear them.
    tamrimultistart_unmark(folder);
    mputl(tamrimultistart_launcher(), folder + "/workers.sh");
    // This session ignores SIGINT while host waits: Ctrl-C reaches the
    // launcher, which ends the workers.
    host("exec sh """ + folder + "/workers.sh"" """ + folder + """ " + string(workers) + " """ + cli + ..
         """ -nwni -nb -quit -f """ + folder + "/worker.sce"" >/dev/null 2>&1");
    interrupted = isfile(folder + "/workers.end");
    // The first worker that ended by a signal or with an error.
    death = "";
    for w = 1:workers
        mark = folder + "/worker-" + string(w) + ".status";
        if death == "" & isfile(mark) then
            code = strtod(mgetl(mark));
            if code > 128 then
                death = msprintf("worker %d was killed by signal %d", w, code - 128);
            elseif code <> 0 then
                death = msprintf("worker %d ended with status %d", w, code);
            end
            dead = w;
        end
    end
    // What only the workers needed goes; their logs stay while a run is
    // missing.
    tamrimultistart_unmark(folder);
    for claim = matrix(findfiles(folder, "claim-*"), 1, -1)
        removedir(folder + "/" + claim);
    end
    deletefile(folder + "/problem.sod");
    deletefile(folder + "/worker.sce");
    deletefile(folder + "/workers.sh");
    if interrupted | death <> "" then
        kept = folder;
        if s.Folder == "" then
            kept = tamrimultistart_keep(folder);
        end
        what = "interrupted";
        if ~interrupted then
            what = death + " (its log: " + kept + "/worker-" + string(dead) + ".log)";
        end
        if ~journal then
            rest = "the runs that finished are in " + kept;
        elseif s.Folder == "" then
            rest = "the runs so far are kept in " + kept + ": give ms.Folder = """ + kept + """ to resume";
        else
            rest = "the same call resumes the runs from " + kept;
        end
        error(msprintf(_("%s: %s; %s.\n"), fname, what, rest));
    end
    // The error of the lowest start without its run: the one a run in
    // turn would have met first.
    for i = todo
        if isfile(tamrimultistart_file(folder, i, "result")) then
            if i == todo($) then
                for w = 1:workers
                    deletefile(folder + "/worker-" + string(w) + ".log");
                end
            end
            continue
        end
        if isfile(tamrimultistart_file(folder, i, "error")) then
            message = mgetl(tamrimultistart_file(folder, i, "error"));
            // What a worker most likely lacks: a function defined in this
            // session rather than in a library.
            if strindex(strcat(message, " "), "Undefined variable") <> [] then
                message($ + 1) = msprintf(_("%s: in a worker session, which has fun, nonlcon, their extra arguments and the libraries this session loaded, but not the functions defined in this session: put those in a library (genlib) and load it (lib) before the call.\n"), fname);
            end
            error(strcat(message, ascii(10)));
        end
        error(msprintf(_("%s: the worker sessions ended without the run of start %d (see %s).\n"), ..
                       fname, i, folder + "/worker-*.log"));
    end
endfunction

// The shell that starts the workers, each in a session of its own, and
// waits for them:  sh workers.sh FOLDER COUNT COMMAND...
// Ctrl-C at the terminal reaches it and not the workers (a scilab-cli
// that runs a script never serves the pause that Scilab makes of
// SIGINT); on it, or once a worker has ended by a signal or with an
// error, it kills every worker's session, so that none outlives the call.
// Each worker's exit status goes to worker-<w>.status unless it was
// killed here; an interrupt leaves workers.end.
function lines = tamrimultistart_launcher()
    lines = [
        "if [ ""$1"" = worker ]; then"
        "    folder=$2; w=$3; launcher=$4; shift 4"
        "    TAMRI_WORKER=$w ""$@"""
        "    code=$?"
        "    echo $code >""$folder/worker-$w.status"""
        "    [ $code -eq 0 ] || kill -s USR1 $launcher"
        "    exit $code"
        "fi"
        "folder=$1; count=$2; shift 2"
        "sessions=; over="
        "stop() {"
        "    over=1"
        "    for p in $sessions; do kill -s KILL -- -$p 2>/dev/null; done"
        "}"
        "trap ""echo interrupted >\""$folder/workers.end\""; stop"" INT TERM HUP"
        "trap stop USR1"
        "w=1"
        "while [ $w -le $count ] && [ -z ""$over"" ]; do"
        "    setsid sh ""$0"" worker ""$folder"" $w $$ ""$@"" >""$folder/worker-$w.log"" 2>&1 </dev/null &"
        "    sessions=""$sessions $!"""
        "    w=$((w + 1))"
        "done"
        "# A signal that came before the last session was in the list: now it is."
        "[ -z ""$over"" ] || stop"
        "until wait; do :; done"
        "# The killed take a moment to go: the call returns once they have."
        "for p in $sessions; do"
        "    n=0"
        "    while [ -n ""$over"" ] && [ $n -lt 300 ] && kill -0 -- -$p 2>/dev/null; do"
        "        sleep 0.1; n=$((n + 1))"
        "    done"
        "done"];
endfunction

// Removes the marks that the workers and their launcher leave.
function tamrimultistart_unmark(folder)
    for name = matrix(findfiles(folder, "worker-*.status"), 1, -1)
        deletefile(folder + "/" + name);
    end
    for name = matrix(findfiles(folder, "worker-*.pid"), 1, -1)
        deletefile(folder + "/" + name);
    end
    if isfile(folder + "/workers.end") then
        deletefile(folder + "/workers.end");
    end
endfunction

// This call's folder, moved out of TMPDIR (which goes with the session)
// beside it, under the same name; the new path.
function kept = tamrimultistart_keep(folder)
    [where, name] = fileparts(folder);
    kept = fileparts(TMPDIR, "path") + name;
    if ~movefile(folder, kept) then
        copyfile(folder, kept);
    end
endfunction

// A new folder of this call's under TMPDIR.
function folder = tamrimultistart_scratch()
    for attempt = 1:100
        folder = TMPDIR + msprintf("/tamrimultistart-%d-%d", getdate("s"), floor(rand() * 1e9));
        if ~isdir(folder) then
            mkdir(folder);
            return
        end
    end
    error(msprintf(_("%s: cannot make a folder under %s.\n"), "tamrimultistart", TMPDIR));
endfunction

// The file of start i in folder: start-<i>.journal, start-<i>.result.
function path = tamrimultistart_file(folder, i, kind)
    path = folder + "/start-" + string(i) + "." + kind;
endfunction

// v as %.17g, which reads back to the bit; Nan and Inf as Scilab writes them.
function t = tamrimultistart_numbers(v)
    t = strcat(msprintf(" %.17g", matrix(v, -1, 1)));
endfunction

// lb or ub as a row for the starts file: [] when not n numbers (tamrimin
// refuses those before any run).
function v = tamrimultistart_row(v)
    if type(v) <> 1 | ~isreal(v) then
        v = [];
    end
    v = matrix(v, 1, -1);
endfunction

// A task that starts again while its previous instance (stopped by a
// requeue or a preemption) is still ending finds the journal held: it
// waits for it, a bounded time, rather than failing.
function tamrimultistart_wait_journal(journal, i, fname)
    if tamri_records("wait_journal", journal, 0) then
        return
    end
    wait = 300;
    mprintf("%s: start %d: its journal %s is held by another run (a previous instance of this task still ending?): waiting up to %d s\n", ..
            fname, i, journal, wait);
    if ~tamri_records("wait_journal", journal, wait) then
        error(msprintf(_("%s: start %d: its journal %s is still held by another run after %d s: end that run, or give this task a folder of its own.\n"), ..
                       fname, i, journal, wait));
    end
endfunction

function tamrimultistart_write_run(folder, i, x0, x, fval, exitflag, output)
    lines = ["tamri-multistart-run 1"; "start " + string(i); "n " + string(size(x0, "*")); ..
             "x0" + tamrimultistart_numbers(x0); "x" + tamrimultistart_numbers(x); ..
             "fval" + tamrimultistart_numbers(fval); "exitflag " + string(exitflag)];
    // Every field of tamrimin's output, as it made it: numbers, or a text
    // after a quote.
    names = fieldnames(output);
    for f = 1:size(names, "*")
        v = output(names(f));
        if type(v) == 10 then
            lines($ + 1) = "output." + names(f) + " """ + strcat(v, " ");
        else
            lines($ + 1) = "output." + names(f) + tamrimultistart_numbers(v);
        end
    end
    lines($ + 1) = "end";
    tamri_records("record", tamrimultistart_file(folder, i, "result"), lines);
endfunction

function tamrimultistart_line(i, fval, exitflag, output, first)
    if first then
        mprintf(" start  f(x)               violation   exitflag  evaluations\n");
    end
    mprintf("%6d  %-17s  %-10s  %8d  %11d\n", i, tamrimultistart_number(fval, 10), ..
            tamrimultistart_number(output.constrviolation, 3), exitflag, output.funcCount);
endfunction

// v with `digits` significant digits (%g), Nan and Inf as Scilab writes them.
function t = tamrimultistart_number(v, digits)
    if isnan(v) | isinf(v) then
        t = string(v);
    else
        t = msprintf("%." + string(digits) + "g", v);
    end
endfunction
