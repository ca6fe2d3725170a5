/*
 * cobyla.h - derivative-free minimisation under inequality constraints.
 *
 * Minimises F(x) over x in R^n subject to c_k(x) >= 0, k = 1..m, by
 * Constrained Optimization BY Linear Approximations (COBYLA): a simplex of
 * n+1 evaluated points carries linear models of the objective and of every
 * constraint; each step solves a linear program inside a trust region of
 * radius rho, which shrinks from rho_initial to rho_final.
 *
 * Only function values are needed. The objective and all constraints are
 * returned together by one callback, so a costly simulation runs once per
 * point.
 *
 * Usage:
 *
 *     static int eval(int n, int m, double *x, double *f, double *con,
 *                     void *user_data)
 *     {
 *         *f = x[0] * x[1];
 *         con[0] = 1.0 - x[0] * x[0] - x[1] * x[1];   // feasible when >= 0
 *         return 0;                                     // nonzero stops
 *     }
 *
 *     double x[2] = {1.0, 1.0};
 *     int evals = 2000;                       // in: limit, out: used
 *     int rc = cobyla(2, 1, x, 0.5, 1e-7, 0, &evals, eval, NULL);
 *
 * The library keeps no global state: concurrent calls on separate data
 * are safe. cobyla() prints its messages on stdout; tamri_cobyla() runs
 * it with the messages sent where the caller says, and tamri_minimize()
 * (at the end of this file) is the entry for bindings and front ends.
 *
 * Names: the C interface is cobyla() with its cobyla_result codes
 * (COBYLA_*), and the functions and types prefixed tamri_ (TAMRI_ for
 * macros); the C++ interface of tamri/cobyla.hpp is namespace tamri.
 *
 * A callback that throws: these entries are compiled as C++ with
 * exceptions, so a C++ exception thrown by eval_fn (or by the progress
 * callback of tamri_minimize()) passes out of cobyla(), tamri_cobyla()
 * or tamri_minimize() to their caller, with the run's workspace freed on
 * the way and nothing else held; x then holds whatever point was being
 * evaluated. (A C caller has no such exceptions; the C++ interface
 * catches its callables' exceptions itself and rethrows them after the
 * run.)
 *
 * The header is C99 and C++; under C89 only the `static inline` of
 * cobyla_result_text() is refused (a C89 compiler that accepts it as an
 * extension works).
 */
#ifndef TAMRI_COBYLA_H
#define TAMRI_COBYLA_H

/* The library's version, the one place it is stated: CMake reads it for
 * the package's version, the pkg-config file and the shared library's
 * SONAME, and the tests hold the Scilab and Octave packages' copies to
 * it. tamri_version() gives the library's own at run time. */
#define TAMRI_VERSION_MAJOR 0
#define TAMRI_VERSION_MINOR 3
#define TAMRI_VERSION_PATCH 0

/* The library's entry points: exported from the shared library while it
 * is built, imported from it by its users; nothing for the static one
 * (built and used with TAMRI_STATIC defined, which its CMake target and
 * pkg-config file pass on). */
#if defined(TAMRI_STATIC)
#define COBYLA_API
#elif defined(_WIN32) || defined(__CYGWIN__)
#if defined(TAMRISOL_BUILDING)
#define COBYLA_API __declspec(dllexport)
#else
#define COBYLA_API __declspec(dllimport)
#endif
#elif defined(__GNUC__)
#define COBYLA_API __attribute__((visibility("default")))
#else
#define COBYLA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes returned by cobyla(), each quoted with its text. The
 * negative codes are the early exits (see the preconditions at cobyla()
 * below): nothing was evaluated, 0 is stored through max_evals (except
 * for a null max_evals) and x is untouched. Codes 0 to 5 end a run that
 * was made (or a call with n == 0); x then holds the result point. */
typedef enum cobyla_result {
    /* "Invalid rho_initial: too small to move every start coordinate":
     * x[i] + rho_initial == x[i] for some i, so the first simplex would
     * be one point (for example x[i] = 1e300, rho_initial = 0.5). */
    COBYLA_RHO_TOO_SMALL = -7,
    /* "Null pointer argument: x, max_evals and eval_fn are required":
     * max_evals is null, or (with n > 0) x or eval_fn is. */
    COBYLA_NULL_ARGUMENT = -6,
    /* "Invalid start point: every coordinate must be finite": some x[i]
     * is NaN or infinite. */
    COBYLA_BAD_START = -5,
    /* "Invalid rho_final: must be finite and >= 0". */
    COBYLA_BAD_RHO_FINAL = -4,
    /* "Invalid rho_initial: must be finite and > 0". */
    COBYLA_BAD_RHO_INITIAL = -3,
    /* "N<0 or M<0": n or m negative (with n != 0). */
    COBYLA_BAD_DIMENSIONS = -2,
    /* "Memory allocation failed": the workspace could not be allocated
     * (or its size cannot be represented). */
    COBYLA_OUT_OF_MEMORY = -1,
    /* "Normal return from cobyla": rho reached rho_final, or n == 0. */
    COBYLA_NORMAL_RETURN = 0,
    /* "Maximum number of function evaluations reached": an evaluation
     * was due after the limit was reached. */
    COBYLA_EVAL_LIMIT = 1,
    /* "Rounding errors are becoming damaging": the inverse of the
     * simplex lost its accuracy. */
    COBYLA_ROUNDING_DAMAGE = 2,
    /* "User requested end of minimization": the callback returned
     * nonzero. */
    COBYLA_USER_STOP = 3,
    /* "Non-finite values entered the iteration": the next point to
     * evaluate (or the next best vertex) was not finite: values of the
     * callback that are infinite or NaN, or an overflow in the models or
     * the step, put it out of range. x holds the best point evaluated so
     * far, which is finite. */
    COBYLA_NONFINITE_VALUES = 4,
    /* "The returned point's objective or violation is not finite": the
     * run ended as 0 or 2 would end it, at a point where the callback
     * gave NaN or an infinite value; such a point is no answer. */
    COBYLA_NONFINITE_RESULT = 5,

    /* Codes of tamri_minimize() only (below); cobyla() never returns
     * them. */

    /* "Invalid n: at least one variable is required". */
    COBYLA_BAD_N = -8,
    /* "Invalid m: must be >= 0". */
    COBYLA_BAD_M = -9,
    /* "Null pointer argument: x is required". */
    COBYLA_NULL_X = -10,
    /* "Null pointer argument: eval_fn is required". */
    COBYLA_NULL_EVAL_FN = -11,
    /* "Null pointer argument: settings is required". */
    COBYLA_NULL_SETTINGS = -12,
    /* "Invalid rho_initial: must be at least TAMRI_MIN_RADIUS (1e-150)",
     * for a finite positive rho_initial below it. */
    COBYLA_RHO_INITIAL_BELOW_MIN = -13,
    /* "Invalid max_evals: must be >= 1, or 0 for the default limit". */
    COBYLA_BAD_MAX_EVALS = -14,
    /* "Invalid bounds: each must be finite or infinite outward, and lower
     * <= upper": a NaN bound, a lower bound of +inf, an upper bound of
     * -inf, or lower[i] > upper[i]. */
    COBYLA_BAD_BOUNDS = -15,

    /* Codes of the C++ entries (tamri/cobyla.hpp) only, for the ends
     * their options ask for. */

    /* "A feasible point reached the target value of the objective": an
     * evaluated point within the feasibility tolerance had an objective
     * at or below the target. */
    COBYLA_TARGET_REACHED = 6,
    /* "The time limit was reached": the run's wall-clock time reached
     * its limit after an evaluation. */
    COBYLA_TIME_LIMIT = 7,
    /* "The iteration limit was reached": the method made as many
     * iterations as it was allowed (tamri::solve_options::max_iterations). */
    COBYLA_ITERATION_LIMIT = 8,
    /* Verdicts of the C++ problem layer on a run that the method ended
     * normally, when its end shows that the point is not known to be a
     * minimum, or is as good as the values allow. */
    /* "The point is held at the edge of the region where the functions
     * fail, not known to be a minimum there": the last reductions of the
     * radius were forced by failed evaluations rather than by the models. */
    COBYLA_EDGE_UNRESOLVED = 20,
    /* "Progress is down to the noise in the values": the changes the
     * models predict within the radius are below the scatter of the
     * values about them. */
    COBYLA_NOISE_LEVEL = 21,
    /* "The radius ended far below a variable's scale while the models
     * still show descent": the point is not known to be a minimum. */
    COBYLA_SCALE_UNRESOLVED = 22
} cobyla_result;

/* The descriptive text of a result code (quoted above), or "Unknown
 * result code". Inline, so that a C program reads it without a library
 * call (tamri_result_text() below is the same, exported). */
static inline const char *cobyla_result_text(int code)
{
    switch (code) {
    case COBYLA_RHO_TOO_SMALL:
        return "Invalid rho_initial: too small to move every start coordinate";
    case COBYLA_NULL_ARGUMENT:
        return "Null pointer argument: x, max_evals and eval_fn are required";
    case COBYLA_BAD_START:
        return "Invalid start point: every coordinate must be finite";
    case COBYLA_BAD_RHO_FINAL:
        return "Invalid rho_final: must be finite and >= 0";
    case COBYLA_BAD_RHO_INITIAL:
        return "Invalid rho_initial: must be finite and > 0";
    case COBYLA_BAD_DIMENSIONS:
        return "N<0 or M<0";
    case COBYLA_OUT_OF_MEMORY:
        return "Memory allocation failed";
    case COBYLA_NORMAL_RETURN:
        return "Normal return from cobyla";
    case COBYLA_EVAL_LIMIT:
        return "Maximum number of function evaluations reached";
    case COBYLA_ROUNDING_DAMAGE:
        return "Rounding errors are becoming damaging";
    case COBYLA_USER_STOP:
        return "User requested end of minimization";
    case COBYLA_NONFINITE_VALUES:
        return "Non-finite values entered the iteration";
    case COBYLA_NONFINITE_RESULT:
        return "The returned point's objective or violation is not finite";
    case COBYLA_BAD_N:
        return "Invalid n: at least one variable is required";
    case COBYLA_BAD_M:
        return "Invalid m: must be >= 0";
    case COBYLA_NULL_X:
        return "Null pointer argument: x is required";
    case COBYLA_NULL_EVAL_FN:
        return "Null pointer argument: eval_fn is required";
    case COBYLA_NULL_SETTINGS:
        return "Null pointer argument: settings is required";
    case COBYLA_RHO_INITIAL_BELOW_MIN:
        return "Invalid rho_initial: must be at least TAMRI_MIN_RADIUS (1e-150)";
    case COBYLA_BAD_MAX_EVALS:
        return "Invalid max_evals: must be >= 1, or 0 for the default limit";
    case COBYLA_BAD_BOUNDS:
        return "Invalid bounds: each must be finite or infinite outward, and lower <= upper";
    case COBYLA_TARGET_REACHED:
        return "A feasible point reached the target value of the objective";
    case COBYLA_TIME_LIMIT:
        return "The time limit was reached";
    case COBYLA_ITERATION_LIMIT:
        return "The iteration limit was reached";
    case COBYLA_EDGE_UNRESOLVED:
        return "The point is held at the edge of the region where the functions fail, not known to be a minimum there";
    case COBYLA_NOISE_LEVEL:
        return "Progress is down to the noise in the values";
    case COBYLA_SCALE_UNRESOLVED:
        return "The radius ended far below a variable's scale while the models still show descent";
    }
    return "Unknown result code";
}

/*
 * Evaluation callback.
 *   n, m       as passed to cobyla()
 *   x          the point to evaluate: the caller's own x array (read only)
 *   f          out: the objective value at x
 *   con        out: the m constraint values at x (feasible when all >= 0)
 *   user_data  the pointer given to cobyla(), unchanged
 * Returns 0 to go on; nonzero ends the run with COBYLA_USER_STOP and the
 * values of this call are discarded. Entries left unwritten keep whatever
 * the solver's storage held before the call.
 */
typedef int (*cobyla_eval_fn)(int n, int m, double *x, double *f,
                              double *con, void *user_data);

/*
 * Minimise from the starting point in x.
 *   n, m         numbers of variables and of constraints
 *   x            in: starting point (n values); during the run: the point
 *                being evaluated; out: the result point
 *   rho_initial  initial trust-region radius, about a tenth of the
 *                expected distance to the solution
 *   rho_final    final radius: the accuracy wanted in x
 *   verbosity    0 silent; 1 final report; 2 also each reduction of rho;
 *                3 also every evaluation; v >= 4 like 3 but reports only
 *                evaluation v-1
 *   max_evals    in: evaluation limit (at least one evaluation is made:
 *                0 or a negative limit makes exactly one and ends with
 *                COBYLA_EVAL_LIMIT, unlike tamri_minimize(), where 0 is
 *                the default limit and a negative one is refused);
 *                out: evaluations made (0 on the early exits)
 *   eval_fn      the callback; user_data is handed to it unchanged
 * Returns a cobyla_result.
 *
 * Preconditions, checked in this order before anything is allocated or
 * evaluated; the first one that fails ends the call with its code (and,
 * at verbosity >= 1, a line saying what was wrong):
 *   max_evals not null                              COBYLA_NULL_ARGUMENT
 *   n == 0: nothing else is examined, the result is COBYLA_NORMAL_RETURN
 *   n > 0 and m >= 0                                COBYLA_BAD_DIMENSIONS
 *   x and eval_fn not null                          COBYLA_NULL_ARGUMENT
 *   rho_initial finite and > 0                      COBYLA_BAD_RHO_INITIAL
 *   rho_final finite and >= 0                       COBYLA_BAD_RHO_FINAL
 *   a workspace of n*(3n + 2m + 11) + 4m + 6 doubles and m + 1 ints,
 *   whose size can be represented                   COBYLA_OUT_OF_MEMORY
 *   x[0..n-1] all finite                            COBYLA_BAD_START
 *   x[i] + rho_initial != x[i] for every i          COBYLA_RHO_TOO_SMALL
 *   the workspace allocated                         COBYLA_OUT_OF_MEMORY
 * A rho_final at or above rho_initial is allowed: rho is then never
 * reduced. No radius below TAMRI_MIN_RADIUS can be worked with: a smaller
 * rho_final (0 included) ends the run as reaching rho_final does once rho
 * has come down to TAMRI_MIN_RADIUS (or at rho_initial, when that is
 * smaller). Subnormal or huge radii are accepted; a run that overflows
 * ends with COBYLA_NONFINITE_VALUES.
 *
 * The callback may return NaN or infinite values: the run goes on while
 * its points stay finite. From a finite start, every point passed to the
 * callback and the point returned in x are finite.
 */
COBYLA_API int cobyla(int n, int m, double *x, double rho_initial,
                      double rho_final, int verbosity, int *max_evals,
                      cobyla_eval_fn eval_fn, void *user_data);

/*
 * Where messages go: the solver hands each piece of text it prints, as
 * printed (nothing added, no line end of its own), to a sink. A report
 * of a point arrives in several pieces: the NFVALS line, then the X block
 * value by value. message_data is the pointer given with the sink.
 */
typedef void (*tamri_message_fn)(const char *text, void *message_data);

/*
 * cobyla() with its messages sent to message_fn instead of stdout (a null
 * message_fn means stdout): the same checks, codes, run and text, byte
 * for byte. cobyla() is this call with a null sink. An interpreter
 * passes its console here.
 */
COBYLA_API int tamri_cobyla(int n, int m, double *x, double rho_initial,
                            double rho_final, int verbosity, int *max_evals,
                            cobyla_eval_fn eval_fn, void *user_data,
                            tamri_message_fn message_fn, void *message_data);

/*
 * ========================================================================
 * tamri_minimize(): the entry for bindings (Python's ctypes, Julia,
 * Octave) and front ends. The same method and callback as cobyla(), with
 * the settings in a struct, every bad setting refused with a code of its
 * own, a progress callback that sees the method's state, and the result
 * point's values returned.
 *
 *     tamri_settings s;
 *     tamri_default_settings(&s);
 *     s.rho_final = 1e-8;
 *     tamri_outcome out;
 *     int rc = tamri_minimize(2, 1, x, eval, NULL, &s, &out);
 *     if (rc < 0) puts(tamri_result_text(rc));   (a refused setting)
 * ========================================================================
 */

/* Which step ordered the point of an evaluation. */
typedef enum tamri_step_kind {
    /* Evaluations 1..n+1: the start point and the vertices of the first
     * simplex, the pole moved by rho along each coordinate. */
    TAMRI_STEP_INITIAL = 0,
    /* The pole plus the step of the linear program in the trust region of
     * radius rho: the step that makes progress. */
    TAMRI_STEP_TRUST_REGION = 1,
    /* A point that repairs the shape of the simplex (a vertex replaced
     * by one at distance rho/2 from the pole, along the normal of the
     * opposite face). */
    TAMRI_STEP_GEOMETRY = 2
} tamri_step_kind;

/* What the progress callback sees after each evaluation. x is valid
 * during the call only. */
typedef struct tamri_progress {
    int n;
    const double *x;     /* the point just evaluated */
    int evaluations;     /* made so far, this one included */
    double f;            /* its objective */
    double maxcv;        /* its largest violation max(0, -con_k) */
    /* The method's state when the point was ordered: */
    double rho;          /* the trust-region radius, rho_initial down to
                          * rho_final: how far the run has come */
    double parmu;        /* the penalty weighing violation against f */
    int iteration;       /* the method's iterations so far, this point's
                          * included: its steps that may move the point,
                          * a trust-region or a geometry step, each
                          * evaluating one point; 0 in the first simplex,
                          * so never more than the evaluations */
    int step_kind;       /* a tamri_step_kind */
} tamri_progress;

/* Called after each evaluation (not after one whose callback asked to
 * stop). Returns 0 to go on; nonzero ends the run at once with
 * COBYLA_USER_STOP, as a stop request of the evaluation callback does
 * (x then holds the best vertex, the pole). */
typedef int (*tamri_progress_fn)(const tamri_progress *progress, void *progress_data);

/* Defaults, as tamri_default_settings() fills them. */
#define TAMRI_DEFAULT_RHO_INITIAL 0.5
#define TAMRI_DEFAULT_RHO_FINAL 1e-6
#define TAMRI_DEFAULT_MAX_EVALS 0 /* 0: tamri_default_max_evals(n) */
#define TAMRI_DEFAULT_VERBOSITY 0
/* The smallest radius the method can work with: below it the squares of
 * the simplex's inverse (about 1/rho^2) overflow. */
#define TAMRI_MIN_RADIUS 1e-150

typedef struct tamri_settings {
    /* First trust-region radius, finite and >= TAMRI_MIN_RADIUS: about a
     * tenth of the expected distance from the start to the solution. */
    double rho_initial;
    /* Last radius, finite and >= 0: the accuracy wanted in x. A value
     * below TAMRI_MIN_RADIUS (0 included) ends the run normally once rho
     * has come down to TAMRI_MIN_RADIUS. */
    double rho_final;
    /* Limit on the evaluations, >= 1; 0 for tamri_default_max_evals(n);
     * negative: refused (cobyla() makes one evaluation for both). */
    int max_evals;
    /* Message level, as cobyla()'s verbosity: 0 silent, 1 final report,
     * 2 also each reduction of rho, 3 also every evaluation. */
    int verbosity;
    /* The message sink (null: stdout) and its pointer. */
    tamri_message_fn message_fn;
    void *message_data;
    /* The progress callback (null: none) and its pointer. */
    tamri_progress_fn progress_fn;
    void *progress_data;
    /* Bounds the method never steps beyond: null (none), or n values
     * each (-HUGE_VAL / +HUGE_VAL: none for that variable). The start is
     * first held within them; the first simplex steps along each axis
     * the way that stays inside (shorter where neither does), and every
     * later step is kept inside, so every point given to eval_fn, which
     * is also the point the models are built on, lies in the box. A
     * variable with lower == upper cannot be stepped along: the method
     * moves it as without bounds and the caller evaluates its bound
     * value (the models then see the function flat along it). */
    const double *lower;
    const double *upper;
    /* Nonzero: an evaluation whose objective or a constraint value is NaN
     * or infinite has failed. Its values never enter the models; the
     * method tries a shorter step (the first simplex and the geometry
     * steps also the opposite direction) and, when those fail too, a
     * smaller radius, going on from the best point it has. A failed start
     * gives way to the start moved along an axis (each way, axis after
     * axis); when all of those fail too the run ends with
     * COBYLA_NONFINITE_RESULT, and a first simplex that cannot be
     * completed ends it with COBYLA_NONFINITE_VALUES at the start. 0 (the
     * default): such values are taken as cobyla() takes them. */
    int failed_evaluations;
} tamri_settings;

/* How a run ended, beside the code and the point in x. */
typedef struct tamri_outcome {
    int evaluations;     /* calls of eval_fn, one that asked to stop included */
    int iterations;      /* as tamri_progress.iteration, at the end */
    double f;            /* objective of the point in x, as evaluated (NaN
                          * when it was never evaluated) */
    double maxcv;        /* its largest violation */
    double rho;          /* the radius the run ended with */
    double parmu;        /* the penalty the run ended with */
} tamri_outcome;

/* Fills settings with the defaults above. */
COBYLA_API void tamri_default_settings(tamri_settings *settings);

/* The default evaluation limit for n variables: 2000, or 20 (n + 1) when
 * that is more (at most INT_MAX), so the first simplex of n + 1 points
 * always completes and the method has room to move. */
COBYLA_API int tamri_default_max_evals(int n);

/*
 * Minimise from the starting point in x (n values; out: the result
 * point) under m constraints, eval_fn being called as by cobyla() with
 * eval_data as its user_data. outcome may be null. Returns a
 * cobyla_result: 0 to 5 for a run that was made (5 when its point has no
 * finite values), a negative code, with nothing evaluated and x
 * untouched, for the first setting that breaks its rule, checked in this
 * order:
 *   settings not null                             COBYLA_NULL_SETTINGS
 *   eval_fn not null                              COBYLA_NULL_EVAL_FN
 * then those of tamri_check_settings():
 *   n >= 1                                        COBYLA_BAD_N
 *   m >= 0                                        COBYLA_BAD_M
 *   x not null                                    COBYLA_NULL_X
 *   rho_initial finite and > 0                    COBYLA_BAD_RHO_INITIAL
 *   rho_initial >= TAMRI_MIN_RADIUS               COBYLA_RHO_INITIAL_BELOW_MIN
 *   rho_final finite and >= 0                     COBYLA_BAD_RHO_FINAL
 *   max_evals >= 0                                COBYLA_BAD_MAX_EVALS
 *   the workspace's size representable            COBYLA_OUT_OF_MEMORY
 *   x[0..n-1] all finite                          COBYLA_BAD_START
 *   x[i] + rho_initial != x[i] for every i        COBYLA_RHO_TOO_SMALL
 *   lower and upper (when given) not NaN, lower
 *   not +inf, upper not -inf, lower <= upper      COBYLA_BAD_BOUNDS
 * and last
 *   the workspace allocated                       COBYLA_OUT_OF_MEMORY
 * At verbosity >= 1 a refusal also sends "cobyla: <its text>.\n" to the
 * sink. Without bounds and with failed_evaluations 0, the points
 * evaluated are those cobyla() evaluates with the same radii, limit and
 * level (the final radius raised to TAMRI_MIN_RADIUS, a limit of 0
 * replaced by the default).
 */
COBYLA_API int tamri_minimize(int n, int m, double *x, cobyla_eval_fn eval_fn,
                              void *eval_data, const tamri_settings *settings,
                              tamri_outcome *outcome);

/* The checks of tamri_minimize() on the problem's size, the start and the
 * settings, without a run: COBYLA_NORMAL_RETURN (0) when all hold, else
 * the code of the first rule broken (settings may not be null here:
 * COBYLA_NULL_SETTINGS). Nothing is printed. */
COBYLA_API int tamri_check_settings(int n, int m, const double *x,
                                    const tamri_settings *settings);

/* cobyla_result_text() for callers that cannot use an inline function
 * (bindings through a foreign-function interface). */
COBYLA_API const char *tamri_result_text(int code);

/* The library's version, "MAJOR.MINOR.PATCH" as the TAMRI_VERSION_*
 * macros of the header it was built with say: a program can compare it
 * with the macros it was compiled with. */
COBYLA_API const char *tamri_version(void);

#ifdef __cplusplus
}
#endif

#endif
