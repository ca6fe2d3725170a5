"""tamri.minimize as a Python user calls it: the conventions, the refusals,
the user's exceptions, the callback and the limits."""

import math
import re
import traceback

import numpy as np
import pytest

import tamri


def hs71(x):
    return x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2]


HS71_CONSTRAINTS = [
    {"type": "ineq", "fun": lambda x: x[0] * x[1] * x[2] * x[3] - 25},
    {"type": "eq", "fun": lambda x: x[0] ** 2 + x[1] ** 2 + x[2] ** 2 + x[3] ** 2 - 40},
]


class Linear:
    """lb <= A @ x <= ub, read by its attributes."""

    def __init__(self, A, lb=None, ub=None):
        self.A, self.lb, self.ub = A, lb, ub


class Ring:
    fun = staticmethod(lambda x: x @ x)
    lb, ub = 1, 4


class Box:
    def __init__(self, lb, ub):
        self.lb, self.ub = lb, ub


def test_bounds_and_constraints():
    res = tamri.minimize(hs71, [1, 5, 5, 1], bounds=[(1, 5)] * 4, constraints=HS71_CONSTRAINTS)
    assert res.success and res.status == 1
    assert res.fun == pytest.approx(17.0140173, abs=1e-6)
    np.testing.assert_allclose(res.x, [1, 4.7429994, 3.8211503, 1.3794082], atol=1e-5)
    assert res.maxcv <= 1e-6
    assert res.nfev == res.output["funcCount"] and res.nit == res.output["iterations"] > 0
    assert all(type(res.output[k]) is int for k in ("funcCount", "journalCount", "computedCount"))
    # Active: the bound x[0] >= 1 and both constraints.
    assert res.multipliers["lower"][0] > 0 and res.multipliers["ineqnonlin"][0] > 0
    assert isinstance(res.x, np.ndarray) and res.x.dtype == np.float64
    text = repr(res)
    assert re.search(r"^\s+x: array\(", text, re.M) and re.search(r"^\s+fun: 17\.01", text, re.M)


def test_calling_conventions():
    # An object with lb and ub (numbers for every variable), linear
    # constraints as objects, x keeping x0's shape.
    res = tamri.minimize(lambda x: -x[0] - 2 * x[1], np.zeros(2), bounds=Box(0, np.inf),
                         constraints=[Linear([[1, 1], [1, 3]], ub=[4, 6])])
    np.testing.assert_allclose(res.x, [3, 1], atol=1e-6)
    assert res.x.shape == (2,)
    # lb = ub is an equality; a 2-d x0 is kept as it is; args reach fun.
    res = tamri.minimize(lambda x, p: float(np.sum((x - p) ** 2)), np.full((1, 3), 3.0),
                         args=(np.array([[0.0, 1.0, 5.0]]),),
                         constraints=Linear(np.ones((1, 3)), lb=3, ub=3))
    assert res.x.shape == res.output["bestfeasible"]["x"].shape == (1, 3)
    np.testing.assert_allclose(res.x, [[-1, 0, 4]], atol=1e-5)
    # An object with fun, lb and ub (1 <= |x|^2 <= 4), a dict with args.
    res = tamri.minimize(lambda x: x[0] + x[1], [1.0, 1.0],
                         constraints=[{"type": "ineq", "fun": lambda x, k: k - x[0], "args": (0.5,)},
                                      Ring()])
    assert res.success
    assert res.x @ res.x == pytest.approx(4, abs=1e-5)
    assert res.x[0] <= 0.5 + 1e-6


@pytest.mark.parametrize("call, error, message", [
    (dict(bounds=[(0, 1), (3, 1)]), ValueError, "tamri.minimize: bounds[1]: low 3 exceeds high 1"),
    (dict(bounds=[(0, 1)]), ValueError,
     "tamri.minimize: bounds must give 2 entries, one (low, high) pair per variable"),
    (dict(bounds=[(math.inf, None), (0, 1)]), ValueError, "tamri.minimize: bounds[0]: low must not be inf"),
    (dict(bounds=[(0, 1), 5]), TypeError, "bounds[1] must be a (low, high) pair, not 5"),
    (dict(x0=[1.0, math.nan]), ValueError, "tamri.minimize: x0[1] must be finite, not nan"),
    (dict(x0="ab"), ValueError, "tamri.minimize: x0 must be an array of real numbers"),
    (dict(fun=3), ValueError, "tamri.minimize: fun must be callable"),
    (dict(options={"TolY": 1e-3}), ValueError,
     'tamri.minimize: options["TolY"] is not an option of tamri.minimize: did you mean "TolX"? (known: Display,'),
    (dict(options={"MaxTime": -1}), ValueError,
     'tamri.minimize: options["MaxTime"] must be a real > 0, or math.inf for no limit'),
    (dict(options={"HonorBounds": "yes"}), ValueError, 'tamri.minimize: options["HonorBounds"] must be True or False'),
    (dict(options=[("TolX", 1)]), ValueError, "tamri.minimize: options must be a dict or None"),
    (dict(options={"Journal": "a"}, journal="b"), ValueError, "journal and options['Journal'] are the same setting"),
    (dict(constraints={"type": "le", "fun": abs}), ValueError, "constraints[0]['type'] must be 'ineq' or 'eq', not 'le'"),
    (dict(constraints=[{"type": "eq"}]), ValueError, "constraints[0] has no 'fun'"),
    (dict(constraints=[Linear([[1, 1]], ub=1), Linear([[1, 2, 3]], ub=1)]), ValueError,
     "constraints[1].A must have 2 columns (one per variable), not 3"),
    (dict(constraints=[Linear([[1, 1]], lb=2, ub=1)]), ValueError, "constraints[0]: row 0 must have lb <= ub"),
    (dict(constraints=[3]), TypeError, "constraints[0] must be a dict with 'type' and 'fun', or an object"),
    (dict(fun=lambda x: "low"), RuntimeError,
     "tamri.minimize: fun returned a value of type str at evaluation 1, a real number expected"),
    (dict(fun=lambda x: x), RuntimeError,
     "tamri.minimize: fun returned a 2x1 float64 array at evaluation 1, a real number expected"),
    (dict(constraints={"type": "ineq", "fun": lambda x: "no"}), TypeError,
     "constraints[0]['fun'] returned str 'no', real numbers expected"),
    (dict(callback=5), TypeError, "callback must be callable"),
])
def test_refusals_name_the_argument(call, error, message):
    given = dict(fun=lambda x: x[0] ** 2 + x[1] ** 2, x0=[1.0, 2.0])
    given.update(call)
    with pytest.raises(error) as caught:
        tamri.minimize(given.pop("fun"), given.pop("x0"), **given)
    assert str(caught.value).startswith(message), str(caught.value)


class Broken(Exception):
    pass


def failing_objective(x):
    failing_objective.calls += 1
    if failing_objective.calls == 4:
        raise Broken("no value here")
    return float(x @ x)


def failing_constraint(x):
    failing_constraint.calls += 1
    if failing_constraint.calls == 3:
        raise Broken("no constraint here")
    return 1 - x[0]


@pytest.mark.parametrize("where", ["fun", "constraints"])
def test_user_exceptions_come_out_unchanged(where):
    failing_objective.calls = failing_constraint.calls = 0
    if where == "fun":
        call = lambda: tamri.minimize(failing_objective, [1.0, 1.0])
        frame, evaluation = "failing_objective", 4
    else:
        call = lambda: tamri.minimize(lambda x: float(x @ x), [1.0, 1.0],
                                      constraints={"type": "ineq", "fun": failing_constraint})
        frame, evaluation = "failing_constraint", 3
    with pytest.raises(Broken) as caught:
        call()
    assert type(caught.value) is Broken and str(caught.value).startswith("no ")
    # The traceback reaches the line in the user's function that raised.
    last = traceback.extract_tb(caught.tb)[-1]
    assert last.name == frame and "raise Broken" in last.line
    assert caught.value.__notes__ == [f"tamri.minimize: {where} failed at evaluation {evaluation}"]


def test_keyboard_interrupt_stops_the_run():
    def interrupted(x):
        interrupted.calls += 1
        if interrupted.calls == 6:
            raise KeyboardInterrupt
        return float(x @ x)
    interrupted.calls = 0
    with pytest.raises(KeyboardInterrupt) as caught:
        tamri.minimize(interrupted, [1.0, 1.0])
    assert interrupted.calls == 6
    assert caught.value.__notes__[-1].startswith("tamri.minimize: interrupted after 5 evaluations")


@pytest.mark.parametrize("how", ["true", "stopiteration"])
def test_callback_stops_the_run(how):
    seen = []

    def callback(intermediate_result):
        seen.append(intermediate_result)
        if intermediate_result.nfev >= 5:
            if how == "true":
                return True
            raise StopIteration
        return None

    res = tamri.minimize(lambda x: float(x @ x), [1.0, 1.0], callback=callback)
    assert (res.status, res.nfev, res.success) == (-1, 5, False)
    assert [r.nfev for r in seen] == [1, 2, 3, 4, 5]
    assert all(isinstance(r.x, np.ndarray) and r.fun == float(r.x @ r.x) for r in seen)
    assert res.fun == seen[-1].fun


def test_callback_error_comes_out():
    def callback(intermediate_result):
        raise Broken("callback")
    with pytest.raises(Broken):
        tamri.minimize(lambda x: float(x @ x), [1.0, 1.0], callback=callback)


def test_target_and_time_limit():
    res = tamri.minimize(hs71, [1, 5, 5, 1], bounds=[(1, 5)] * 4, constraints=HS71_CONSTRAINTS,
                         options={"ObjectiveLimit": 17.5})
    assert (res.status, res.success) == (-3, True)
    assert res.fun <= 17.5 and res.maxcv <= 1e-6

    def slow(x):
        import time
        time.sleep(0.005)
        return float(x @ x)
    res = tamri.minimize(slow, np.ones(3), options={"MaxTime": 0.05, "Display": "off"})
    assert res.status == -4 and 1 <= res.nfev < 50


def test_options_as_the_other_front_ends_name_them(capsys):
    res = tamri.minimize(lambda x: float(x @ x), [1.0, 1.0],
                         options={"MaxFunctionEvaluations": 7, "Display": "off"})
    assert (res.status, res.nfev) == (0, 7)
    assert capsys.readouterr().out == ""
    tamri.minimize(lambda x: float(x @ x), [1.0, 1.0], options={"Display": "iter", "TolX": 1e-4})
    out = capsys.readouterr().out
    assert "tamri.minimize: The trust-region radius reached" in out
    assert "Iter" in out or "iter" in out.lower()
    assert tamri.defaults()["TolX"] == 1e-8


def test_help_and_types():
    assert "bounds" in tamri.minimize.__doc__ and "journal" in tamri.minimize.__doc__
    import importlib.resources
    files = importlib.resources.files("tamri")
    assert files.joinpath("py.typed").is_file() and files.joinpath("_tamri.pyi").is_file()
