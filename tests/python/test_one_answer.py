"""tamri.minimize gives, to the bit, the x, fval, exitflag and number of
evaluations that tamri::solve gives in C++ and tamrimin in Scilab and
Octave, for each problem of tests/one_answer/problems.txt (expected.txt
holds the bits; the functions are written there in the operations and
order used here, with x(1) as x[0]). The problems' A x <= b and
Aeq x = beq come as objects with A, lb and ub, their c(x) <= 0 as "ineq"
constraints -c(x) >= 0 (negation is exact)."""

import os
import pathlib

import numpy as np
import pytest

import tamri

TABLE = pathlib.Path(os.environ.get("TAMRI_SOURCE_DIR", pathlib.Path(__file__).parents[2])) / "tests" / "one_answer"


def objective(name):
    return {
        "hs71": lambda x: x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2],
        "hs21": lambda x: 0.01 * x[0] * x[0] + x[1] * x[1] - 100,
        "lp": lambda x: -x[0] - 2 * x[1],
        "hs28": lambda x: (x[0] + x[1]) * (x[0] + x[1]) + (x[1] + x[2]) * (x[1] + x[2]),
        "disc": lambda x: x[0] * x[1],
        "hs43": lambda x: (x[0] * x[0] + x[1] * x[1] + 2 * x[2] * x[2] + x[3] * x[3]
                           - 5 * x[0] - 5 * x[1] - 21 * x[2] + 7 * x[3]),
    }[name]


def constraints(name):
    """c(x) <= 0 as "ineq" dicts, ceq(x) = 0 as "eq" ones."""
    c = {
        "hs71": lambda x: 25 - x[0] * x[1] * x[2] * x[3],
        "disc": lambda x: x[0] * x[0] + x[1] * x[1] - 1,
        "hs43": lambda x: np.array([
            x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] + x[0] - x[1] + x[2] - x[3] - 8,
            x[0] * x[0] + 2 * x[1] * x[1] + x[2] * x[2] + 2 * x[3] * x[3] - x[0] - x[3] - 10,
            2 * x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + 2 * x[0] - x[1] - x[3] - 5]),
    }
    out = []
    if name in c:
        out.append({"type": "ineq", "fun": lambda x, g=c[name]: -g(x)})
    if name == "hs71":
        out.append({"type": "eq",
                    "fun": lambda x: x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40})
    return out


def cases(file):
    rows = []
    for line in (TABLE / file).read_text().splitlines():
        if line and not line.startswith("#"):
            rows.append([field.strip() for field in line.split("|")])
    return rows


def matrix(text):
    """"1 2; 3 4" as rows of numbers; None when empty."""
    if not text:
        return None
    return np.array([[float(v) for v in row.split()] for row in text.split(";")])


class Linear:
    def __init__(self, A, lb=None, ub=None):
        self.A, self.lb, self.ub = A, lb, ub


class Box:
    def __init__(self, lb, ub):
        self.lb, self.ub = lb, ub


PROBLEMS = cases("problems.txt")
EXPECTED = {row[0]: row for row in cases("expected.txt")}


def test_every_case_has_an_answer():
    assert len(PROBLEMS) == len(EXPECTED) > 0


@pytest.mark.parametrize("case", PROBLEMS, ids=[p[0] for p in PROBLEMS])
def test_same_bits(case):
    name, functions, x0, lb, ub, a, b, a_eq, b_eq, opts = case
    options = {}
    for pair in opts.split():
        key, value = pair.split("=")
        try:
            options[key] = float(value)
        except ValueError:
            options[key] = value
    cons = constraints(functions)
    if a:
        cons.append(Linear(matrix(a), ub=matrix(b).ravel()))
    if a_eq:
        cons.append(Linear(matrix(a_eq), lb=matrix(b_eq).ravel(), ub=matrix(b_eq).ravel()))
    low, high = matrix(lb), matrix(ub)
    bounds = None
    if low is not None or high is not None:
        bounds = Box(None if low is None else low.ravel(), None if high is None else high.ravel())
    res = tamri.minimize(objective(functions), matrix(x0).ravel(), bounds=bounds,
                         constraints=cons, options=options)
    expected = EXPECTED[name]
    assert (res.status, res.nfev) == (int(expected[1]), int(expected[2]))
    # The hexadecimal floats are the bits themselves.
    assert [v.hex() for v in res.x] == [float.fromhex(v).hex() for v in expected[5].split()]
    assert res.fun.hex() == float.fromhex(expected[6]).hex()
