"""Hock and Schittkowski's problem 71: bounds, a nonlinear inequality and
an equality; the best known objective is 17.0140173."""
import numpy as np

import tamri


def objective(x):
    return x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2]


constraints = [
    {"type": "ineq", "fun": lambda x: np.prod(x) - 25},   # x1 x2 x3 x4 >= 25
    {"type": "eq", "fun": lambda x: x @ x - 40},          # |x|^2 = 40
]
res = tamri.minimize(objective, [1, 5, 5, 1], bounds=[(1, 5)] * 4, constraints=constraints)
print(res.message)
print(f"x = {np.array2string(res.x, precision=7)}, f = {res.fun:.7f}")
print(f"status {res.status}, {res.nfev} evaluations, violation {res.maxcv:.1e}")
