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
 * are safe. Console messages go through the host's sciprint().
 */
#ifndef TAMRI_COBYLA_H
#define TAMRI_COBYLA_H

#if defined(_WIN32)
#define COBYLA_API __declspec(dllexport)
#else
#define COBYLA_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes returned by cobyla(). */
typedef enum cobyla_result {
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
    COBYLA_USER_STOP = 3
} cobyla_result;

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
 *   rho_initial  initial trust-region radius (> 0), about a tenth of the
 *                expected distance to the solution
 *   rho_final    final radius: the accuracy wanted in x
 *   verbosity    0 silent; 1 final report; 2 also each reduction of rho;
 *                3 also every evaluation; v >= 4 like 3 but reports only
 *                evaluation v-1
 *   max_evals    in: evaluation limit (at least one evaluation is made);
 *                out: evaluations made (0 on the early exits)
 *   eval_fn      the callback; user_data is handed to it unchanged
 * Returns a cobyla_result.
 */
COBYLA_API int cobyla(int n, int m, double *x, double rho_initial,
                      double rho_final, int verbosity, int *max_evals,
                      cobyla_eval_fn eval_fn, void *user_data);

#ifdef __cplusplus
}
#endif

#endif
