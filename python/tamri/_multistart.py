"""tamri.multistart and tamri.multistart_gather: minimize from many starts.

The rules (the settings and their checks, the starts, the records, the
best run, the solutions, the summary) are the front end's, shared with
tamrimultistart of Scilab and Octave; this module reads Python's
conventions into them and runs the starts, here or in worker processes.
"""

import os
import pickle
import shutil
import sys
import tempfile

import numpy as np

from . import Result, _bounds, _constraints, _count, _tamri

# The keywords, by the names the other front ends give the settings.
SETTINGS = {
    "num_starts": "NumStarts",
    "start_points": "StartPoints",
    "start_box": "StartBox",
    "seed": "Seed",
    "use_parallel": "UseParallel",
    "num_workers": "NumWorkers",
    "folder": "Folder",
    "task": "Task",
    "journal": "Journal",
    "display": "Display",
    "x_tolerance": "XTolerance",
    "function_tolerance": "FunctionTolerance",
}

# A task that starts again while its previous instance (requeued,
# preempted) is still ending waits this long for the journal.
JOURNAL_WAIT = 300


def settings(ms, keywords, command):
    """ms (a dict by the settings' names, or None) with the keywords."""
    if ms is None:
        ms = {}
    if not isinstance(ms, dict):
        return ms  # the library refuses it and says why
    ms = dict(ms)
    for key, value in keywords.items():
        name = SETTINGS.get(key)
        if name is None:
            raise TypeError(f"{command}() got an unexpected keyword argument {key!r} "
                            f"(settings: {', '.join(SETTINGS)})")
        if name in ms:
            raise ValueError(f"{command}: {key} and ms[{name!r}] are the same setting, given twice")
        ms[name] = value
    for name, value in list(ms.items()):
        if value is None:
            del ms[name]  # unset, as [] in the interpreters
        elif isinstance(value, os.PathLike):
            ms[name] = os.fspath(value)
        elif isinstance(value, (list, tuple)):
            ms[name] = np.asarray(value, dtype=float)
    return ms


def _run_options(options):
    """Every run's options: the multi-start displays its own lines."""
    if options is None:
        return {"Display": "off"}
    if not isinstance(options, dict):
        return options  # the library refuses it and says why
    options = dict(options)
    options["Display"] = "off"
    return options


class Problem:
    """What every run of a multi-start is given: picklable as the user's
    own objects, for the worker processes."""

    def __init__(self, fun, x0, args, bounds, constraints, options, starts, journal):
        self.fun, self.x0, self.args = fun, x0, args
        self.bounds, self.constraints, self.options = bounds, constraints, options
        self.starts, self.journal = starts, journal

    def prepare(self):
        n = _count(self.x0)
        self.lb, self.ub = _bounds(self.bounds, n)
        self.a, self.b, self.a_eq, self.b_eq, self.nonlcon = _constraints(self.constraints, n)
        self.shape = np.shape(self.x0) if isinstance(self.x0, np.ndarray) else (n,)
        return self

    def __getstate__(self):
        return {k: getattr(self, k) for k in
                ("fun", "x0", "args", "bounds", "constraints", "options", "starts", "journal")}

    def __setstate__(self, state):
        self.__dict__.update(state)
        self.prepare()

    def run(self, folder, i, journal):
        """Start i's run (from 1), its record left in folder."""
        start = self.starts[i - 1]
        options = self.options
        if journal and isinstance(options, dict):
            options = dict(options, Journal=os.path.join(folder, f"start-{i}.journal"))
            wait_journal(options["Journal"], i)
        res = _tamri.run(self.fun, np.reshape(start, self.shape, order="F"), self.args, self.a,
                         self.b, self.a_eq, self.b_eq, self.lb, self.ub, self.nonlcon, options)
        _tamri.ms_run(folder, i, start, res["x"], res["fun"], res["status"], res["output"])
        return res


def wait_journal(journal, i):
    if _tamri.ms_wait_journal(journal, 0):
        return
    print(f"tamri.multistart: start {i}: its journal {journal} is held by another run (a "
          f"previous instance of this task still ending?): waiting up to {JOURNAL_WAIT} s",
          flush=True)
    if not _tamri.ms_wait_journal(journal, JOURNAL_WAIT):
        raise RuntimeError(f"tamri.multistart: start {i}: its journal {journal} is still held by "
                           f"another run after {JOURNAL_WAIT} s: end that run, or give this task "
                           "a folder of its own")


def _row(value):
    return None if value is None else np.ravel(np.asarray(value, dtype=float), order="F")


def outcome(d):
    """The gather's dict as a Result: the best run, solutions, runs."""
    out = d["output"]
    return Result(x=d["x"], fun=d["fun"], status=d["status"], success=d["status"] > 0,
                  message=out["message"], nfev=out["funcCount"], output=out,
                  solutions=[Result(s) for s in d["solutions"]],
                  runs=[Result(r) for r in d["runs"]])


def multistart(fun, x0, *, args=(), bounds=None, constraints=(), options=None, ms=None,
               **keywords):
    """Minimise fun from many starts (tamri.minimize from each) and return
    the best run, the distinct solutions found and every run.

    fun, x0, args, bounds, constraints, options: as for tamri.minimize,
    given to every run unchanged (but Display, which the runs take as
    "off"; options["Journal"] is refused: folder keeps one per start).

    The settings, as keywords or as a dict ms by the names Scilab's and
    Octave's tamrimultistart take (NumStarts, ...):
      num_starts          k starts: x0, then k-1 points of a Latin
                          hypercube over the bounds (or start_box), drawn
                          from seed
      start_points        the starts instead, one a row (x0 not added)
      seed                a whole number >= 0 (default 0): the same seed
                          draws the same starts as in Scilab, Octave, C++
      start_box           [lower, upper], 2 rows of n finite values
      use_parallel        True: the runs go to worker processes, each the
                          same to the bit; fun, args and the constraints
                          reach them by pickle, so they must be importable
                          (functions at a module's top level, not a lambda
                          or a closure), and the calling script must guard
                          its top level with if __name__ == "__main__"
      num_workers         how many (default: os.cpu_count(), at most one
                          per start)
      display             "off", "final" (default: a summary) or "iter"
      folder              where each run leaves its record
                          (start-<i>.result) and journal (start-<i>.journal):
                          the same call resumes the runs where they stopped
      task                with folder: run these starts only (their numbers
                          from 1, as in the folder: a task of a job array;
                          multistart_gather puts the runs together)
      journal             False: no journals (default True)
      x_tolerance, function_tolerance
                          how near two runs' ends are to be one solution
                          (default 1e-6 each)

    Returns a Result: x, fun (of the best run: the least objective among
    the feasible runs, else the least violation; the lower start among
    equals), status (1 the best is feasible and every run converged, 2
    some did, 0 none did, -2 no run ended feasible), success, message,
    nfev (all runs), output (funcCount, localSolverTotal,
    localSolverSuccess, localSolverIncomplete, localSolverNoSolution,
    bestStart, unfinished, message), solutions (best first, each with x,
    fun, status, output, feasible, x0 the starts whose runs ended there and
    starts their numbers) and runs (every run in start order: x, fun,
    status, output, x0, start, feasible).

    An exception raised in a run comes out as raised (from a worker: that
    of the lowest start that failed). Refused settings raise ValueError
    or TypeError, saying why.
    """
    ms = settings(ms, keywords, "tamri.multistart")
    if not isinstance(args, tuple):
        args = (args,)
    n = _count(x0)
    lb, ub = _bounds(bounds, n)
    p = _tamri.ms_plan(x0, lb, ub, options, ms)
    problem = Problem(fun, x0, args, bounds, constraints, _run_options(options), p["starts"],
                      p["journal"]).prepare()
    todo = p["todo"]
    parallel = p["use_parallel"] and len(todo) > 1
    payload = None
    if parallel:
        from . import _worker
        payload = _worker.payload(problem)  # refused before any run when not importable

    own = not p["folder"]
    folder = tempfile.mkdtemp(prefix="tamri-multistart-") if own else p["folder"]
    os.makedirs(folder, exist_ok=True)
    kept = False
    try:
        _tamri.ms_starts(folder, p["starts"], p["tol_con"], _row(x0), lb, ub, p["seed"])
        iter_lines = p["display"] == "iter"
        if parallel:
            from . import _worker
            kept = _worker.run_all(folder, payload, todo, p["workers"], own, p["journal"])
        else:
            for i in todo:
                res = problem.run(folder, i, not own and p["journal"])
                if iter_lines:
                    if i == todo[0]:
                        print(_tamri.ms_header())
                    print(_tamri.ms_line(i, res["fun"], res["status"], res["output"]))
        result = outcome(_tamri.ms_gather(folder, x0, todo, ms))
    finally:
        if own and not kept:
            shutil.rmtree(folder, ignore_errors=True)
    if iter_lines and parallel:
        for j, r in enumerate(result.runs):
            if j == 0:
                print(_tamri.ms_header())
            print(_tamri.ms_line(r.start, r.fun, r.status, r.output))
    if p["display"] in ("final", "iter"):
        print(f"tamri.multistart: {result.message}")
        sys.stdout.flush()
    return result


def multistart_gather(folder, x0=None, which=None, ms=None, **keywords):
    """The Result of tamri.multistart from the records its runs left in
    folder: the runs of a job array's tasks (folder and task), of worker
    processes, or of this process, to the bit the same as the one call's.

    x0           the problem's start, as the script gave it (checked
                 against the folder's; None: not checked, x comes 1-d)
    which        start numbers (from 1) to gather, default all
    ms, x_tolerance, function_tolerance
                 how near runs' ends are to be one solution (default 1e-6)

    A start without a record is not finished: it is in
    output["unfinished"] and the message, and counts as not converged.
    """
    ms = settings(ms, keywords, "tamri.multistart_gather")
    if isinstance(ms, dict):
        other = [name for name in ms if name not in ("XTolerance", "FunctionTolerance")]
        if other:
            raise TypeError("tamri.multistart_gather: only x_tolerance and function_tolerance "
                            f"group the runs here, not {', '.join(other)}")
    folder = os.fspath(folder)
    if which is not None:
        which = [which] if np.ndim(which) == 0 else list(np.ravel(which))
    return outcome(_tamri.ms_gather(folder, x0, which, ms))
