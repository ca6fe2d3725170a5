"""The worker processes of tamri.multistart (use_parallel).

Each worker, a fresh interpreter (multiprocessing's spawn), takes the
next start nobody has taken (a claim is a folder claim-<i>, which only one
mkdir makes), runs it and leaves its record in the folder, where the lead
gathers it, as the workers of Scilab's and Octave's tamrimultistart do. An
exception in a run is left as start-<i>.error and stops every worker after
its current run; the lead raises that of the lowest start without a
record, the one a run in turn would have met first.
"""

import glob
import multiprocessing
import os
import pickle
import shutil
import sys
import traceback


def _not_importable(fun, where):
    qualname = getattr(fun, "__qualname__", "")
    module = getattr(fun, "__module__", None)
    if "<lambda>" in qualname or "<locals>" in qualname:
        return f"{where} is {'a lambda' if '<lambda>' in qualname else 'a closure'} ({qualname})"
    main = sys.modules.get("__main__")
    if module == "__main__" and not getattr(main, "__file__", None):
        return f"{where} ({qualname}) is defined at the prompt, not in a file"
    return None


def payload(problem):
    """The problem as the workers load it; refused when they could not."""
    why = _not_importable(problem.fun, "fun") if callable(problem.fun) else None
    constraints = problem.constraints
    if isinstance(constraints, dict) or hasattr(constraints, "fun"):
        constraints = (constraints,)
    for k, con in enumerate(constraints or ()):
        f = con.get("fun") if isinstance(con, dict) else getattr(con, "fun", None)
        if why is None and callable(f):
            why = _not_importable(f, f"constraints[{k}]'s fun")
    if why is None:
        try:
            return pickle.dumps(problem)
        except Exception as e:
            why = f"{type(e).__name__}: {e}"
    raise TypeError("tamri.multistart: with use_parallel the problem reaches the worker "
                    "processes by pickle, and " + why + ": give functions defined at the top "
                    "level of a module or script file")


def work(folder, data, claims, journal):
    """A worker's loop (in its own process)."""
    problem = pickle.loads(data)
    for i in claims:
        if glob.glob(os.path.join(folder, "*.error")):
            break
        try:
            os.mkdir(os.path.join(folder, f"claim-{i}"))
        except FileExistsError:
            continue
        try:
            problem.run(folder, i, journal)
        except BaseException as e:
            text = traceback.format_exc()
            try:
                left = pickle.dumps((e, text))
            except Exception:
                left = pickle.dumps((None, text))
            path = os.path.join(folder, f"start-{i}.error")
            with open(path + f".{os.getpid()}", "wb") as f:
                f.write(left)
            os.replace(path + f".{os.getpid()}", path)
            break


def _clear(folder, todo):
    for i in todo:
        for name in (f"start-{i}.error",):
            try:
                os.remove(os.path.join(folder, name))
            except FileNotFoundError:
                pass
    for claim in glob.glob(os.path.join(folder, "claim-*")):
        shutil.rmtree(claim, ignore_errors=True)


def run_all(folder, data, todo, count, own, journal):
    """The starts todo in count workers (0: one per CPU). Returns whether
    the folder must be kept (never: an own folder kept is named in the
    error raised)."""
    count = min(count or os.cpu_count() or 1, len(todo))
    # A previous call's errors and claims are of runs this call makes again.
    _clear(folder, todo)
    context = multiprocessing.get_context("spawn")
    workers = [context.Process(target=work, args=(folder, data, todo, journal), daemon=True)
               for _ in range(count)]
    try:
        for w in workers:
            w.start()
        for w in workers:
            w.join()
    except BaseException as e:
        for w in workers:
            if w.is_alive():
                w.kill()
        for w in workers:
            w.join()
        _clear(folder, [])
        if isinstance(e, KeyboardInterrupt) and hasattr(e, "add_note"):
            e.add_note(_kept(folder, own, journal, "interrupted"))
        raise
    _clear(folder, [])
    for k, w in enumerate(workers, start=1):
        if w.exitcode:
            death = (f"worker {k} was killed by signal {-w.exitcode}" if w.exitcode < 0
                     else f"worker {k} ended with status {w.exitcode}")
            raise RuntimeError(_kept(folder, own, journal, death))
    for i in todo:
        if os.path.exists(os.path.join(folder, f"start-{i}.result")):
            continue
        error = os.path.join(folder, f"start-{i}.error")
        if os.path.exists(error):
            with open(error, "rb") as f:
                e, text = pickle.load(f)
            os.remove(error)
            if e is None:
                raise RuntimeError(f"tamri.multistart: the run of start {i} failed in a worker "
                                   f"process:\n{text}")
            if hasattr(e, "add_note"):
                e.add_note(f"tamri.multistart: raised in a worker process, in the run of start "
                           f"{i}; there:\n{text}")
            raise e
        raise RuntimeError(f"tamri.multistart: the worker processes ended without the run of "
                           f"start {i}")
    return False


def _kept(folder, own, journal, what):
    """The folder of an interrupted call, where the same call resumes."""
    kept = folder
    if own:
        import tempfile
        kept = tempfile.mkdtemp(prefix="tamri-multistart-kept-")
        os.rmdir(kept)
        shutil.move(folder, kept)
    if not journal:
        return f"tamri.multistart: {what}; the runs that finished are in {kept}"
    if own:
        return (f"tamri.multistart: {what}; the runs so far are kept in {kept}: give "
                f"folder={kept!r} to resume")
    return f"tamri.multistart: {what}; the same call resumes the runs from {kept}"
