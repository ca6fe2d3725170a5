"""tamri_minimize() as a binding reaches it: the shared library loaded by
Python's ctypes, the structs declared field by field, the callbacks
written in Python.

    python3 ctypes_binding_test.py /path/to/libtamrisol.so
"""
import ctypes
import math
import sys

lib = ctypes.CDLL(sys.argv[1])

EVAL_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_int, ctypes.c_int,
                           ctypes.POINTER(ctypes.c_double), ctypes.POINTER(ctypes.c_double),
                           ctypes.POINTER(ctypes.c_double), ctypes.c_void_p)
MESSAGE_FN = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_void_p)


class Progress(ctypes.Structure):
    _fields_ = [("n", ctypes.c_int), ("x", ctypes.POINTER(ctypes.c_double)),
                ("evaluations", ctypes.c_int), ("f", ctypes.c_double),
                ("maxcv", ctypes.c_double), ("rho", ctypes.c_double),
                ("parmu", ctypes.c_double), ("iteration", ctypes.c_int),
                ("step_kind", ctypes.c_int)]


PROGRESS_FN = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.POINTER(Progress), ctypes.c_void_p)


class Settings(ctypes.Structure):
    _fields_ = [("rho_initial", ctypes.c_double), ("rho_final", ctypes.c_double),
                ("max_evals", ctypes.c_int), ("verbosity", ctypes.c_int),
                ("message_fn", MESSAGE_FN), ("message_data", ctypes.c_void_p),
                ("progress_fn", PROGRESS_FN), ("progress_data", ctypes.c_void_p),
                ("lower", ctypes.POINTER(ctypes.c_double)),
                ("upper", ctypes.POINTER(ctypes.c_double)),
                ("failed_evaluations", ctypes.c_int)]


class Outcome(ctypes.Structure):
    _fields_ = [("evaluations", ctypes.c_int), ("iterations", ctypes.c_int),
                ("f", ctypes.c_double), ("maxcv", ctypes.c_double),
                ("rho", ctypes.c_double), ("parmu", ctypes.c_double)]


lib.tamri_default_settings.argtypes = [ctypes.POINTER(Settings)]
lib.tamri_default_settings.restype = None
lib.tamri_minimize.argtypes = [ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_double),
                               EVAL_FN, ctypes.c_void_p, ctypes.POINTER(Settings),
                               ctypes.POINTER(Outcome)]
lib.tamri_minimize.restype = ctypes.c_int
lib.tamri_result_text.argtypes = [ctypes.c_int]
lib.tamri_result_text.restype = ctypes.c_char_p
lib.tamri_default_max_evals.argtypes = [ctypes.c_int]
lib.tamri_default_max_evals.restype = ctypes.c_int

failures = []


def check(what, ok):
    if not ok:
        failures.append(what)


calls = []


@EVAL_FN
def disc(n, m, x, f, con, data):
    calls.append((x[0], x[1]))
    f[0] = x[0] * x[1]
    con[0] = 1.0 - x[0] * x[0] - x[1] * x[1]
    return 0


printed = []


@MESSAGE_FN
def collect(text, data):
    printed.append(text.decode())


reports = []


@PROGRESS_FN
def progress(p, data):
    r = p.contents
    reports.append((r.evaluations, r.rho, r.parmu, r.iteration, r.step_kind, r.f))
    return 0


settings = Settings()
lib.tamri_default_settings(ctypes.byref(settings))
check("default rho_initial", settings.rho_initial == 0.5)
check("default rho_final", settings.rho_final == 1e-6)
check("default max_evals", settings.max_evals == 0)
check("default limit", lib.tamri_default_max_evals(2) == 2000)

settings.verbosity = 1
settings.message_fn = collect
settings.progress_fn = progress
x = (ctypes.c_double * 2)(1.0, 1.0)
outcome = Outcome()
code = lib.tamri_minimize(2, 1, x, disc, None, ctypes.byref(settings), ctypes.byref(outcome))
check("normal return, got %d" % code, code == 0)
check("the optimum", abs(outcome.f + 0.5) < 1e-9 and abs(abs(x[0]) - math.sqrt(0.5)) < 1e-6)
check("one report per evaluation", len(reports) == len(calls) == outcome.evaluations)
check("the first simplex", [r[4] for r in reports[:3]] == [0, 0, 0])
check("trust-region steps", any(r[4] == 1 for r in reports))
check("the radius comes down to rho_final",
      reports[0][1] == 0.5 and reports[-1][1] == 1e-6 and
      all(a[1] >= b[1] for a, b in zip(reports, reports[1:])))
check("the final report on the sink", "".join(printed).startswith("cobyla: normal return.\n"))
check("reports see the values", all(r[5] == c[0] * c[1] for r, c in zip(reports, calls)))

# A refused setting: its own code and text, nothing evaluated.
settings.max_evals = -1
settings.verbosity = 0
before = len(calls)
code = lib.tamri_minimize(2, 1, x, disc, None, ctypes.byref(settings), None)
check("max_evals refused, got %d" % code, code == -14)
check("its text", lib.tamri_result_text(code) ==
      b"Invalid max_evals: must be >= 1, or 0 for the default limit")
check("nothing evaluated", len(calls) == before)

if failures:
    print("ctypes binding: FAILED:", "; ".join(failures))
    sys.exit(1)
print("ctypes binding: ok, %d evaluations, f = %.9f" % (outcome.evaluations, outcome.f))
