"""tamri.multistart and tamri.multistart_gather: the bits of Scilab's
tamrimultistart for the same problem and seed (camel_multistart.txt), the
same bits from worker processes as in turn, a job array's tasks gathered
as one call, the records resumed from their journals, and the refusals."""

import os
import pathlib

import numpy as np
import pytest

import tamri

import ms_problems as m

HERE = pathlib.Path(__file__).parent
CAMEL = dict(bounds=[(-3, 3), (-2, 2)], constraints={"type": "ineq", "fun": m.inside_disc},
             options={"TolX": 1e-8}, num_starts=16, seed=2026, display="off")
X0 = np.array([0.5, 0.5])


def camel(**settings):
    return tamri.multistart(m.camel, X0, **dict(CAMEL, **settings))


def scilab_answer():
    best, runs, solutions = None, {}, []
    for line in (HERE / "camel_multistart.txt").read_text().splitlines():
        if line.startswith("#"):
            continue
        head, rest = line.split(":", 1)
        parts = [[float(v) for v in p.split()] for p in rest.split("|")]
        if head == "best":
            best = parts
        elif head.startswith("run"):
            runs[int(head.split()[1])] = parts
        else:
            solutions.append([int(v) for v in parts[0]])
    return best, runs, solutions


def same_run(a, b):
    """Two runs' outputs to the bit."""
    assert a.x.tobytes() == b.x.tobytes() and a.fun == b.fun and a.status == b.status
    assert a.output == b.output


def test_the_bits_of_scilab():
    best, runs, solutions = scilab_answer()
    r = camel()
    assert list(r.x) == best[0] and r.fun == best[1][0]
    assert [r.status, r.nfev, len(r.solutions)] == [int(v[0]) for v in best[2:]]
    assert [s.starts for s in r.solutions] == solutions
    assert [run.start for run in r.runs] == sorted(runs)
    for run in r.runs:
        x, fval, evaluations, start = runs[run.start]
        assert list(run.x) == x and run.fun == fval[0] and run.output["funcCount"] == evaluations[0]
        assert list(run.x0) == start
    assert r.solutions[0].x.tobytes() == r.x.tobytes() and r.output["bestStart"] == 12


def test_workers_give_the_bits_of_runs_in_turn(tmp_path):
    in_turn = camel()
    workers = camel(use_parallel=True, num_workers=4)
    same_run(in_turn, workers)
    assert workers.output == in_turn.output
    for a, b in zip(in_turn.runs, workers.runs):
        same_run(a, b)
    assert [s.starts for s in workers.solutions] == [s.starts for s in in_turn.solutions]


def test_tasks_gathered_and_resumed(tmp_path):
    folder = tmp_path / "runs"
    one = camel()
    # A job array's tasks, each a few starts; the gather before the last
    # names the starts not finished.
    for task in ([1, 2, 3, 4, 5], [6, 7, 8, 9, 10, 11]):
        camel(folder=folder, task=task)
    part = tamri.multistart_gather(folder, X0)
    assert part.output["unfinished"] == list(range(12, 17)) and "Not finished: start 12" in part.message
    camel(folder=folder, task=list(range(12, 17)))
    gathered = tamri.multistart_gather(folder, X0)
    same_run(one, gathered)
    assert gathered.output == one.output
    # The same call again: the evaluations served from the journals.
    again = camel(folder=folder)
    same_run(one, again)
    for a, b in zip(one.runs, again.runs):
        assert a.x.tobytes() == b.x.tobytes() and a.fun == b.fun
        assert b.output["journalCount"] > 0
        assert b.output["journalCount"] + b.output["computedCount"] == b.output["funcCount"]
    assert [r.start for r in tamri.multistart_gather(folder, which=[3, 5]).runs] == [3, 5]


def closure():
    scale = 2.0
    return lambda x: scale * x[0] ** 2


def make_closure():
    def inner(x):
        return x[0] ** 2
    return inner


@pytest.mark.parametrize("fun, constraints, said", [
    (lambda x: x[0] ** 2, (), "fun is a lambda"),
    (make_closure(), (), "fun is a closure"),
    (closure(), (), "fun is a lambda"),
    (m.far_fails, {"type": "ineq", "fun": lambda x: 1 - x[0]}, "constraints[0]'s fun is a lambda"),
])
def test_a_function_workers_cannot_import_is_refused_before_any_run(tmp_path, fun, constraints, said):
    folder = tmp_path / "runs"
    with pytest.raises(TypeError, match="use_parallel.*" + said.replace("[", r"\[").replace("]", r"\]")):
        tamri.multistart(fun, [0.5, 0.5], bounds=[(-2, 2), (-2, 2)], constraints=constraints,
                         num_starts=4, use_parallel=True, folder=folder, display="off")
    assert not folder.exists()


@pytest.mark.parametrize("parallel", [False, True])
def test_an_exception_in_a_run_comes_out_as_raised(parallel):
    with pytest.raises(ArithmeticError, match="cannot evaluate at 1.8") as e:
        tamri.multistart(m.far_fails, [0.0, 0.0], start_points=m.FAR_STARTS, display="off",
                         use_parallel=parallel, num_workers=2)
    if parallel:
        assert any("run of start 3" in note for note in e.value.__notes__)


@pytest.mark.parametrize("settings, error, said", [
    (dict(task=17), ValueError, r"ms.Task must be start numbers from 1 to 16 \(the starts\)"),
    (dict(task=0), ValueError, "ms.Task must be start numbers from 1"),
    (dict(task=3, folder=None), ValueError, "ms.Task needs ms.Folder"),
    (dict(num_starts=0), ValueError, "ms.NumStarts must be an integer >= 1"),
    (dict(use_parallel=1), ValueError, "ms.UseParallel must be True or False"),
    (dict(ms={"NumStart": 3}), ValueError, "unknown setting ms.NumStart"),
    (dict(ms={"NumStarts": 3}), ValueError, "num_starts and ms\\['NumStarts'\\] are the same setting"),
    (dict(numstarts=3), TypeError, "unexpected keyword argument 'numstarts'"),
])
def test_refused_settings(tmp_path, settings, error, said):
    settings.setdefault("folder", tmp_path)
    with pytest.raises(error, match="^tamri.multistart.*" + said):
        camel(**settings)


def test_the_gather_refuses_a_start_out_of_range_and_another_x0(tmp_path):
    camel(folder=tmp_path, task=[1, 2])
    with pytest.raises(ValueError, match="^tamri.multistart_gather: start 17 is not one of the 16 starts"):
        tamri.multistart_gather(tmp_path, which=[17])
    with pytest.raises(ValueError, match="holds the runs of a problem with another x0"):
        tamri.multistart_gather(tmp_path, [0.5, 0.25])
    with pytest.raises(ValueError, match="no such|starts.txt"):
        tamri.multistart_gather(tmp_path / "none")
