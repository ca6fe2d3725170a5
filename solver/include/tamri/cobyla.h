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
 * are safe. Console messages go through the host's sciprint(). The
 * header is C99 (for the inline cobyla_result_text) and C++.
 */
#ifndef TAMRI_COBYLA_H
#define TAMRI_COBYLA_H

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
 * for a null max_evals) and x is untouched. Codes 0 to 4 end a run that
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
    COBYLA_NONFINITE_VALUES = 4
} cobyla_result;

/* The descriptive text of a result code (quoted above), or "Unknown
 * result code". Inline, so that the library exports nothing but
 * cobyla(). */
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
 *   max_evals    in: evaluation limit (at least one evaluation is made);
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
 * reduced. Subnormal or huge radii are accepted; a run that overflows
 * ends with COBYLA_NONFINITE_VALUES.
 *
 * The callback may return NaN or infinite values: the run goes on while
 * its points stay finite. From a finite start, every point passed to the
 * callback and the point returned in x are finite.
 */
COBYLA_API int cobyla(int n, int m, double *x, double rho_initial,
                      double rho_final, int verbosity, int *max_evals,
                      cobyla_eval_fn eval_fn, void *user_data);

#ifdef __cplusplus
}
#endif

#endif
