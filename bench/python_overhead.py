"""Overhead per evaluation of tamri.minimize against a bare Python loop
that calls the same functions on the same points, side by side in one
interpreter. The points are those of the run itself (recorded once: the
runs are bit-identical), so the loop makes exactly the calls the run made:
fun, then the constraint, on each point. The ratio
    (time of the runs / evaluations) / (time of the loop / points)
is 1 for a binding that adds nothing to the user's functions. Prints
`python-overhead-ratio: R` and the figures behind it."""

import time

import numpy as np

import tamri


def cheap_f(x):
    return (x[0] - 1.0) ** 2 + (x[1] - 2.0) ** 2


def cheap_c(x):
    return 1.0 - x[0] ** 2 - x[1] ** 2  # >= 0: inside the unit disc


def main():
    x0 = np.zeros(2)
    options = {"Display": "off", "TolX": 1e-10, "MaxFunEvals": 100000}
    points = []

    def recording_f(x):
        points.append(np.array(x, copy=True))
        return cheap_f(x)

    constraints = [{"type": "ineq", "fun": cheap_c}]
    r = tamri.minimize(recording_f, x0, constraints=constraints, options=options)
    evaluations = r.nfev
    runs, samples = 50, 9
    t_run = t_loop = float("inf")
    for _ in range(samples):
        start = time.perf_counter()
        for _ in range(runs):
            tamri.minimize(cheap_f, x0, constraints=constraints, options=options)
        t_run = min(t_run, time.perf_counter() - start)
        start = time.perf_counter()
        for _ in range(runs):
            for p in points:
                cheap_f(p)
                cheap_c(p)
        t_loop = min(t_loop, time.perf_counter() - start)
    per_eval = t_run / (runs * evaluations)
    per_point = t_loop / (runs * len(points))
    print("evals %d points %d run-us-per-eval %.3f loop-us-per-point %.3f"
          % (evaluations, len(points), per_eval * 1e6, per_point * 1e6))
    print("python-overhead-ratio: %.4f" % (per_eval / per_point))


if __name__ == "__main__":
    main()
