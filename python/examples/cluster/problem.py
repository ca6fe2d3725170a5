"""The six-hump camel function in the box [-3, 3] x [-2, 2] and the disc
x1^2 + x2^2 <= 4: six local minima, the least two at f = -1.0316285. The
same problem as the Scilab and Octave examples beside tamri's
examples/cluster, to the bit.

In a task of a job array (SLURM_ARRAY_TASK_ID), that task's start; its
run and journal go to runs/ (multistart-python.sbatch).
"""

import os
import time

import numpy as np

import tamri


def camel(x):
    """Each evaluation waits 20 ms, standing for a simulation."""
    time.sleep(0.02)
    return (4 - 2.1 * x[0] ** 2 + x[0] ** 4 / 3) * x[0] ** 2 + x[0] * x[1] + (-4 + 4 * x[1] ** 2) * x[1] ** 2


def inside_disc(x):
    """>= 0 inside the disc (4 - s is exactly -(s - 4), the others' c)."""
    return 4 - (x[0] ** 2 + x[1] ** 2)


X0 = np.array([0.5, 0.5])
BOUNDS = [(-3, 3), (-2, 2)]
CONSTRAINTS = {"type": "ineq", "fun": inside_disc}
OPTIONS = {"TolX": 1e-8}
MS = {"NumStarts": 16, "Seed": 2026, "Folder": "runs", "Display": "off"}

if __name__ == "__main__":
    task = os.environ.get("SLURM_ARRAY_TASK_ID")
    if task:
        tamri.multistart(camel, X0, bounds=BOUNDS, constraints=CONSTRAINTS, options=OPTIONS,
                         ms=dict(MS, Task=int(task)))
