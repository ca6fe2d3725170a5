"""tamri: derivative-free minimisation under constraints, for Python.

The method (COBYLA, constrained optimisation by linear approximations)
needs only values of the objective and of the constraints: no gradients.
It is tamrimin, the command of tamri's Scilab and Octave toolboxes, called
the way Python's optimisation users call a minimiser:

    >>> import tamri
    >>> res = tamri.minimize(lambda x: (x[0] - 1) ** 2 + (x[1] - 2) ** 2, [0.0, 0.0],
    ...                      bounds=[(None, 0.5), (0, None)])
    >>> res.x, res.fun, res.success

The same problem gives the same bits as in Scilab, Octave and C++. The
options, their checks, the run and every message live in the library
behind all of them; this module only reads Python's conventions (bounds
as pairs, constraints as dicts or objects, a callback) into it.
"""

import math
import os

import numpy as np

from . import _tamri

__all__ = ["minimize", "multistart", "multistart_gather", "Result", "defaults"]


class Result(dict):
    """What minimize returns: a dict whose keys are attributes too.

    x            the point found, shaped like x0
    fun          its objective
    success      True when the run ended as it should: a positive status
                 (a feasible point), or ObjectiveLimit reached
    status       the exit flag: 1 converged, 2 rounding errors ended it at
                 a feasible point, 6 progress came down to the noise in
                 the values (NoiseStop), 0 an evaluation or iteration
                 limit, -1 a stop (callback), -2 no feasible point, -3
                 ObjectiveLimit reached, -4 MaxTime, -5 no finite values,
                 -6 at the edge of where the functions fail, not known to
                 be a minimum, -7 a variable's scale unresolved (give
                 TypicalX)
    message      the verdict, one sentence
    nfev, nit    evaluations and iterations made
    maxcv        the largest constraint violation at x (0: feasible)
    multipliers  Lagrange multipliers estimated at x: lower, upper (one
                 per variable), ineqlin, eqlin (the linear constraints'
                 rows as minimize orders them: each row's upper side, then
                 its lower side; equalities apart), ineqnonlin, eqnonlin
                 (the nonlinear ones' values in the order of constraints)
    output       the rest of the run: funcCount, journalCount (evaluations
                 served from the journal), computedCount, nonfiniteCount,
                 firstorderopt, stepsize, bestfeasible, algorithm...
    """

    def __getattr__(self, name):
        try:
            return self[name]
        except KeyError:
            raise AttributeError(name) from None

    def __setattr__(self, name, value):
        self[name] = value

    def __delattr__(self, name):
        try:
            del self[name]
        except KeyError:
            raise AttributeError(name) from None

    def __dir__(self):
        return list(self.keys())

    def __repr__(self):
        if not self:
            return f"{type(self).__name__}()"
        width = max(len(k) for k in self)
        lines = []
        for key, value in self.items():
            text = repr(value)
            if isinstance(value, dict):
                inner = max((len(k) for k in value), default=0)
                text = "\n".join(
                    [""] + [f"{' ' * (width + 2)}{k.rjust(inner)}: {v!r}" for k, v in value.items()])
            lines.append(f"{key.rjust(width)}: {text}")
        return "\n".join(lines)


def defaults():
    """The options minimize honours, by name, with their defaults."""
    return _tamri.defaults()


def _count(x0):
    try:
        return int(np.size(x0))
    except Exception:
        return 0  # the library refuses x0 and says why


def _bounds(bounds, n):
    """lb and ub, one entry per variable (None: unbounded), or None."""
    if bounds is None:
        return None, None
    if hasattr(bounds, "lb") and hasattr(bounds, "ub"):
        def side(value, unbounded):
            if value is None:
                value = unbounded
            value = np.asarray(value)
            return np.full(n, value, dtype=value.dtype) if value.ndim == 0 else value
        return side(bounds.lb, -math.inf), side(bounds.ub, math.inf)
    lows, highs = [], []
    try:
        pairs = list(bounds)
    except TypeError:
        raise TypeError("bounds must be None, a sequence of (low, high) pairs, or an object "
                        f"with lb and ub, not {type(bounds).__name__}") from None
    for k, pair in enumerate(pairs):
        try:
            low, high = pair
        except (TypeError, ValueError):
            raise TypeError(f"bounds[{k}] must be a (low, high) pair, not {pair!r}") from None
        lows.append(-math.inf if low is None else low)
        highs.append(math.inf if high is None else high)
    return np.asarray(lows), np.asarray(highs)


def _values(value, where):
    """What a constraint's function returned, as a 1-d array of numbers."""
    v = np.asarray(value)
    if v.dtype.kind not in "biufc":
        raise TypeError(f"{where} returned {type(value).__name__} {value!r}, real numbers expected")
    return np.ravel(v.astype(float) if v.dtype.kind == "b" else v)


def _side(value, rows, unbounded, where):
    v = np.asarray(unbounded if value is None else value, dtype=float)
    try:
        return np.broadcast_to(v, (rows,))
    except ValueError:
        raise ValueError(f"{where} must be a number or {rows} numbers, not shape {v.shape}") from None


def _constraints(constraints, n):
    """A, b, Aeq, beq (A x <= b, Aeq x = beq) and nonlcon(x) -> (c, ceq),
    c <= 0 and ceq = 0, from Python's constraints."""
    if constraints is None:
        constraints = ()
    if isinstance(constraints, dict) or hasattr(constraints, "fun") or hasattr(constraints, "A"):
        constraints = (constraints,)
    a_rows, b, aeq_rows, beq = [], [], [], []
    parts = []  # each adds its values to (c, ceq) at a point
    for k, con in enumerate(constraints):
        if isinstance(con, dict):
            kind = con.get("type")
            if kind not in ("ineq", "eq"):
                raise ValueError(f"constraints[{k}]['type'] must be 'ineq' or 'eq', not {kind!r}")
            if "fun" not in con:
                raise ValueError(f"constraints[{k}] has no 'fun'")
            fun, args = con["fun"], con.get("args", ())
            if not callable(fun):
                raise TypeError(f"constraints[{k}]['fun'] must be callable")
            if not isinstance(args, tuple):
                args = (args,)
            where = f"constraints[{k}]['fun']"
            if kind == "ineq":
                # fun(x) >= 0 is -fun(x) <= 0, exactly.
                parts.append(lambda x, c, ceq, f=fun, a=args, w=where: c.append(-_values(f(x, *a), w)))
            else:
                parts.append(lambda x, c, ceq, f=fun, a=args, w=where: ceq.append(_values(f(x, *a), w)))
        elif hasattr(con, "A"):
            a = np.asarray(con.A)
            if a.ndim == 1:
                a = a[np.newaxis, :]
            if a.ndim != 2 or a.dtype.kind not in "biuf":
                raise TypeError(f"constraints[{k}].A must be a matrix of real numbers")
            if a.shape[1] != n:
                raise ValueError(f"constraints[{k}].A must have {n} columns (one per variable), "
                                 f"not {a.shape[1]}")
            a = a.astype(float)
            rows = a.shape[0]
            lb = _side(getattr(con, "lb", None), rows, -math.inf, f"constraints[{k}].lb")
            ub = _side(getattr(con, "ub", None), rows, math.inf, f"constraints[{k}].ub")
            for i in range(rows):
                low, high = lb[i], ub[i]
                if math.isnan(low) or math.isnan(high) or low > high or low == math.inf or high == -math.inf:
                    raise ValueError(f"constraints[{k}]: row {i} must have lb <= ub, finite on one "
                                     f"side at least (lb[{i}] = {low}, ub[{i}] = {high})")
                if low == high:
                    aeq_rows.append(a[i])
                    beq.append(high)
                    continue
                if high < math.inf:
                    a_rows.append(a[i])
                    b.append(high)
                if low > -math.inf:
                    a_rows.append(-a[i])
                    b.append(-low)
        elif hasattr(con, "fun"):
            fun = con.fun
            if not callable(fun):
                raise TypeError(f"constraints[{k}].fun must be callable")
            low_given, high_given = getattr(con, "lb", None), getattr(con, "ub", None)
            where = f"constraints[{k}].fun"

            def part(x, c, ceq, f=fun, lo=low_given, hi=high_given, w=where):
                v = _values(f(x), w)
                low = _side(lo, v.size, -math.inf, w.replace(".fun", ".lb"))
                high = _side(hi, v.size, math.inf, w.replace(".fun", ".ub"))
                eq = low == high
                upper = ~eq & (high < math.inf)
                lower = ~eq & (low > -math.inf)
                c.append(np.concatenate([v[upper] - high[upper], low[lower] - v[lower]]))
                ceq.append(v[eq] - low[eq])
            parts.append(part)
        else:
            raise TypeError(f"constraints[{k}] must be a dict with 'type' and 'fun', or an object "
                            f"with A or fun, lb and ub, not {type(con).__name__}")

    def matrix(rows):
        return np.array(rows, dtype=float).reshape(len(rows), n) if rows else None

    nonlcon = None
    if parts:
        def nonlcon(x):
            c, ceq = [], []
            for p in parts:
                p(x, c, ceq)
            return (np.concatenate(c) if c else np.empty(0),
                    np.concatenate(ceq) if ceq else np.empty(0))
    return (matrix(a_rows), np.array(b, dtype=float) if b else None, matrix(aeq_rows),
            np.array(beq, dtype=float) if beq else None, nonlcon)


def _output_function(callback):
    """callback(intermediate_result) as an output function: True returned
    or StopIteration raised stops the run."""
    def output_function(x, values, state):
        if state == "done":
            return False
        result = Result(x=x, fun=values["fval"], nfev=values["funccount"],
                        nit=values["iteration"], maxcv=values["constrviolation"])
        try:
            return bool(callback(result))
        except StopIteration:
            return True
    return output_function


def _options(options, callback, journal):
    if options is None:
        options = {}
    if not isinstance(options, dict):
        return options  # the library refuses it and says why
    options = dict(options)
    if journal is not None:
        if "Journal" in options:
            raise ValueError("journal and options['Journal'] are the same setting, given twice")
        options["Journal"] = os.fspath(journal) if isinstance(journal, os.PathLike) else journal
    if callback is not None:
        if not callable(callback):
            raise TypeError("callback must be callable")
        given = options.get("OutputFcn")
        given = [] if given is None else list(given) if isinstance(given, (list, tuple)) else [given]
        options["OutputFcn"] = given + [_output_function(callback)]
    return options


def minimize(fun, x0, *, args=(), bounds=None, constraints=(), options=None, callback=None,
             journal=None):
    """Minimise fun(x, *args) from x0 without derivatives, under bounds and
    constraints.

    fun          the objective: fun(x, *args) -> a real number, x a float64
                 array shaped like x0. Returning NaN says that a point
                 cannot be evaluated (the method steps back from it); an
                 exception it raises ends the run and comes out of
                 minimize as raised.
    x0           the start: a number, a sequence or an array of finite
                 reals.
    args         extra arguments of fun (a tuple).
    bounds       None; a sequence of (low, high) pairs, one per variable,
                 None for no bound on that side; or an object with
                 attributes lb and ub (arrays, or numbers for every
                 variable). By default they are honoured: fun is never
                 called outside them.
    constraints  a dict or an object, or a sequence of them:
                   {"type": "ineq", "fun": g, "args": (...)}: g(x, *args) >= 0
                   {"type": "eq", "fun": h, "args": (...)}: h(x, *args) = 0
                   an object with attributes A, lb, ub: lb <= A @ x <= ub
                   an object with attributes fun, lb, ub: lb <= fun(x) <= ub
                 (an lb or ub that is absent or None is unbounded; lb = ub
                 is an equality).
    options      a dict of tamrimin's options, by the names its Scilab and
                 Octave commands take (tamri.defaults() lists the main
                 ones with their defaults): TolX (the final trust-region
                 radius, 1e-8), InitTrustRegionRadius (0.5),
                 MaxFunEvals or MaxFunctionEvaluations (1000 per
                 variable), MaxIter or MaxIterations, TolCon or
                 ConstraintTolerance (1e-6), ObjectiveLimit (stop at a
                 feasible point with f at most this), MaxTime (seconds),
                 TypicalX, ScaleProblem ("obj-and-constr", "bounds",
                 "none"), AlwaysHonorConstraints ("bounds", "none") or
                 HonorBounds (True, False), FunValCheck ("off", "on"),
                 Display ("notify", "off", "final", "iter"), OutputFcn,
                 Algorithm ("cobyla", linear models, the default;
                 "quadratic", quadratic models: often far fewer
                 evaluations on smooth problems of a few dozen variables),
                 NoiseStop (True: end at the noise level, status 6).
                 Names of fmincon's options that mean nothing here are
                 accepted and ignored; others are refused.
    callback     callback(intermediate_result) after each evaluation,
                 with the best point so far: intermediate_result.x, .fun,
                 .nfev, .nit, .maxcv. Returning True, or raising
                 StopIteration, stops the run (status -1).
    journal      the path of an evaluation journal: every evaluation is
                 written to it as it is made, and the same call after a
                 crash or an interrupt (Ctrl-C) serves the evaluations it
                 holds and goes on, ending with the bits of an
                 uninterrupted run. A journal of another problem or of
                 another function is refused.

    Returns a Result (see its help): x, fun, success, status, message,
    nfev, nit, maxcv, multipliers, output.

    Refused arguments raise ValueError or TypeError naming them, e.g.
    "tamri.minimize: bounds[2]: low 3 exceeds high 1"; a refused journal
    or run raises RuntimeError.
    """
    if not isinstance(args, tuple):
        args = (args,)
    n = _count(x0)
    lb, ub = _bounds(bounds, n)
    a, b, a_eq, b_eq, nonlcon = _constraints(constraints, n)
    options = _options(options, callback, journal)
    return Result(_tamri.run(fun, x0, args, a, b, a_eq, b_eq, lb, ub, nonlcon, options))


# Beside the helpers above, which it uses.
from ._multistart import multistart, multistart_gather  # noqa: E402
