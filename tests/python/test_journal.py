"""A journal resumes a run that an exception or Ctrl-C ended, with the
bits of the run that nothing stopped, and is refused for another
function."""

import os
import signal

import numpy as np
import pytest

import tamri


def hs71(x):
    return x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2]


CONSTRAINTS = [
    {"type": "ineq", "fun": lambda x: x[0] * x[1] * x[2] * x[3] - 25},
    {"type": "eq", "fun": lambda x: x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40},
]


def run(fun, **kw):
    return tamri.minimize(fun, [1.0, 5.0, 5.0, 1.0], bounds=[(1, 5)] * 4,
                          constraints=CONSTRAINTS, **kw)


class Crash(Exception):
    pass


def stops_after(k, how):
    """hs71 that ends the run at its k-th call: by an exception of its own
    or by Ctrl-C (SIGINT to this process)."""
    calls = [0]

    def fun(x):
        calls[0] += 1
        if calls[0] == k:
            if how == "crash":
                raise Crash("the simulation died")
            os.kill(os.getpid(), signal.SIGINT)
        return hs71(x)
    return fun


@pytest.fixture(scope="module")
def uninterrupted():
    return run(hs71)


@pytest.mark.parametrize("how, error", [("crash", Crash), ("ctrl-c", KeyboardInterrupt)])
def test_resume_gives_the_same_bits(tmp_path, uninterrupted, how, error):
    journal = tmp_path / "run.journal"
    with pytest.raises(error) as caught:
        run(stops_after(40, how), journal=journal)
    if how == "ctrl-c":
        assert caught.value.__notes__[-1].endswith("; the same call resumes it from the journal")
    assert journal.stat().st_size > 0
    res = run(hs71, journal=str(journal))
    assert [v.hex() for v in res.x] == [v.hex() for v in uninterrupted.x]
    assert res.fun.hex() == uninterrupted.fun.hex()
    assert (res.status, res.nfev) == (uninterrupted.status, uninterrupted.nfev)
    assert res.output["journalCount"] >= 38
    assert res.output["computedCount"] == res.nfev - res.output["journalCount"]
    # Once more: everything comes from the journal.
    again = run(hs71, journal=journal)
    assert (again.output["journalCount"], again.output["computedCount"]) == (again.nfev - 1, 1)
    assert again.x.tobytes() == res.x.tobytes()


def test_refused_for_another_function(tmp_path):
    journal = tmp_path / "run.journal"
    with pytest.raises(Crash):
        run(stops_after(10, "crash"), journal=journal)
    with pytest.raises(RuntimeError) as caught:
        run(lambda x: hs71(x) + 1, journal=journal)
    message = str(caught.value)
    assert message.startswith(f'tamri.minimize: options.Journal "{journal}": it was written with '
                              "another function: fun gives 17 at the start, the journal holds 16"), message
    # And for another problem: other bounds.
    with pytest.raises(RuntimeError, match="it holds another problem"):
        tamri.minimize(hs71, [1.0, 5.0, 5.0, 1.0], bounds=[(1, 6)] * 4, constraints=CONSTRAINTS,
                       journal=journal)


@pytest.mark.parametrize("x0, bounds, said", [
    ([0.5, 0.25], [(0, 2), (-1, 1)], "x0[1] held within the bounds is 0.5 there, 0.25 here"),
    ([0.5, 0.5], [(0, 2), (-1, 3)], "bounds[1]'s high is 1 there, 3 here"),
    ([0.5, 0.5], [(0.25, 2), (-1, 1)], "bounds[0]'s low is 0 there, 0.25 here"),
])
def test_another_problem_is_named_as_python_counts(tmp_path, x0, bounds, said):
    journal = tmp_path / "j"
    fun = lambda x: (x[0] - 1) ** 2 + x[1] ** 2  # noqa: E731
    tamri.minimize(fun, [0.5, 0.5], bounds=[(0, 2), (-1, 1)], journal=journal)
    with pytest.raises(RuntimeError, match="it holds another problem: " + said.replace("[", r"\[").replace("]", r"\]")):
        tamri.minimize(fun, x0, bounds=bounds, journal=journal)


def test_a_start_the_first_steps_cannot_move_is_named_as_python_counts():
    with pytest.raises(RuntimeError, match=r"cannot move x0\[0\] = 1e\+20"):
        tamri.minimize(lambda x: x[0] ** 2 + x[1] ** 2, [1e20, 0.0],
                       options={"TypicalX": [1.0, 1.0], "InitTrustRegionRadius": 1e-30})
