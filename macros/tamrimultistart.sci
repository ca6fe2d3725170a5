// tamrimultistart: tamrimin from many starts, in this session or in
// worker sessions of scilab-cli, or one start per task of a job array
// (ms.Folder, ms.Task); the best run, the solutions and every run. See
// help tamrimultistart.
//
// The rules (the settings, the starts, the records, the best run and the
// solutions) are the front end's, in the builtin tamri_records, the same
// for Octave; this macro keeps what lives in Scilab: the call forms, the
// calls of tamrimin (through tamri_records("call"), which hides this
// macro's variables from the user's functions) and the worker sessions.

function [x, fval, exitflag, output, solutions, runs] = tamrimultistart(varargin)
    fname = "tamrimultistart";
    [nout, nin] = argn();
    if nout > 6 then
        error(msprintf(_("%s: Wrong number of output arguments: %d to %d expected.\n"), fname, 1, 6));
    end
    if nin == 2 then
        // fmincon's problem structure, then the multi-start settings.
        problem = varargin(1);
        ms = varargin(2);
        if typeof(problem) <> "st" then
            error(msprintf(_("%s: Wrong type for input argument #%d: A struct of the problem (fields objective, x0, Aineq, bineq, Aeq, beq, lb, ub, nonlcon, options) expected.\n"), fname, 1));
        end
        names = fieldnames(problem);
        for name = ["objective", "x0"]
            if ~or(names == name) then
                error(msprintf(_("%s: Wrong value for input argument #%d: problem.%s expected.\n"), fname, 1, name));
            end
        end
        fun = problem.objective;
        x0 = problem.x0;
        parts = list();
        for name = ["Aineq", "bineq", "Aeq", "beq", "lb", "ub", "nonlcon", "options"]
            if or(names == name) then
                parts($ + 1) = problem(name);
            else
                parts($ + 1) = [];
            end
        end
        [A, b, Aeq, beq, lb, ub, nonlcon, options] = parts(1:8);
    elseif nin == 11 then
        [fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, ms] = varargin(1:11);
    else
        error(msprintf(_("%s: Wrong number of input arguments: %d or %d expected.\n"), fname, 2, 11));
    end
    p = tamri_records("plan", x0, lb, ub, options, ms);
    // The multi-start displays its own lines.
    if type(options) == 1 then
        options = struct("Display", "off");
    else
        options.Display = "off";
    end
    // Every run leaves its record in a folder, the given one or one of
    // this call's, and the outputs are read back from the records: one
    // way for the runs of this session, of workers and of a job array.
    own = p.folder == "";
    folder = p.folder;
    if own then
        folder = tamrimultistart_scratch();
    elseif ~isdir(folder) then
        mkdir(folder);
    end
    try
        // Every task of a job array puts the same starts there, or finds
        // them there from the first task: a folder of another problem is
        // refused before any run.
        tamri_records("starts", folder, p.starts, p.tolcon, matrix(x0, 1, -1), ..
                      tamrimultistart_row(lb), tamrimultistart_row(ub), p.seed);
        if p.parallel & size(p.todo, "*") > 1 then
            tamrimultistart_workers(fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options, p, folder, fname);
        else
            for i = p.todo
                opts = options;
                if ~own & p.journal then
                    opts.Journal = tamrimultistart_file(folder, i, "journal");
                    tamrimultistart_wait_journal(opts.Journal, i, fname);
                end
                [xi, fi, ei, oi] = tamri_records("call", tamrimin, fun, matrix(p.starts(i, :), size(x0)), ..
                                                 A, b, Aeq, beq, lb, ub, nonlcon, opts);
                tamri_records("run", folder, i, p.starts(i, :), xi, fi, ei, oi);
                if p.display == "iter" then
                    if i == p.todo(1) then
                        mprintf("%s\n", tamri_records("header"));
                    end
                    mprintf("%s\n", tamri_records("line", i, fi, ei, oi));
                end
            end
        end
        [x, fval, exitflag, output, solutions, runs] = tamri_records("gather", folder, x0, p.todo, ms);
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
    // The workers' runs, a line each in start order once they are back.
    if p.display == "iter" & p.parallel & size(p.todo, "*") > 1 then
        for j = 1:size(runs, "*")
            if j == 1 then
                mprintf("%s\n", tamri_records("header"));
            end
            r = runs(j);
            mprintf("%s\n", tamri_records("line", r.Start, r.Fval, r.Exitflag, r.Output));
        end
    end
    if or(p.display == ["final", "iter"]) then
        mprintf("%s: %s\n", fname, output.message);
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
                                 p, folder, fname)
    starts = p.starts;
    todo = p.todo;
    workers = p.workers;
    if workers == 0 then
        workers = strtod(unix_g("nproc 2>/dev/null || echo 2"));
    end
    workers = min(workers, size(todo, "*"));
    // A previous call's errors, left in ms.Folder, are of runs this call
    // makes again: they would stop its workers at once.
    for i = todo
        deletefile(tamrimultistart_file(folder, i, "error"));
    end
    journal = p.journal;
    save(folder + "/problem.sod", "fun", "x0", "A", "b", "Aeq", "beq", "lb", "ub", "nonlcon", ..
         "options", "starts", "todo", "journal");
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
        "tamrimultistart_worker(""" + folder + """);"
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
        if p.folder == "" then
            kept = tamrimultistart_keep(folder);
        end
        what = "interrupted";
        if ~interrupted then
            what = death + " (its log: " + kept + "/worker-" + string(dead) + ".log)";
        end
        if ~journal then
            rest = "the runs that finished are in " + kept;
        elseif p.folder == "" then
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

