// The workspace of one run and the rules on the arguments that both
// entries, cobyla() and tamri_minimize(), apply.
#ifndef TAMRI_WORKSPACE_H
#define TAMRI_WORKSPACE_H

#include "iterate.h"

namespace tamri {

// Number of doubles in the workspace, n*(3n + 2m + 11) + 4m + 6, or -1
// when it (or its size in bytes, or m + 2) cannot be represented.
long long workspace_doubles(int n, int m);

// Allocates the two blocks (doubles of them in the first), cuts them into
// the iteration's arrays and runs it. COBYLA_OUT_OF_MEMORY, with 0 stored
// through max_evals and nothing printed, when an allocation fails.
int run_in_workspace(int n, int m, double *x, double rho_initial, double rho_final,
                     int verbosity, int *max_evals, cobyla_eval_fn eval_fn, void *user_data,
                     long long doubles, const run_hooks &hooks);

// rho_initial finite and > 0: an infinite radius never shrinks (the run
// would not end), a NaN one makes NaN points, a zero or negative one no
// simplex.
bool valid_rho_initial(double rho);

// rho_final finite and >= 0: a negative one is never reached; an
// infinite or NaN one would end the run at its first radius reduction.
bool valid_rho_final(double rho);

// The final radius a run works down to: below TAMRI_MIN_RADIUS (0
// included) the models overflow before the radius gets there, so such a
// run ends, as reaching rho_final does, at the smallest radius the method
// can use (or at rho_initial, when the run starts below it).
double reachable_rho_final(double rho_initial, double rho_final);

// Index of the first coordinate of x that is not finite (a start that is
// not finite would make every later point NaN), or -1.
int first_nonfinite(const double *x, int n);

// Index of the first coordinate that rho does not move (every vertex of
// the first simplex would be the same point there), or -1.
int first_unmoved(const double *x, int n, double rho);

// Bounds as tamri_settings takes them: either list null, or n values,
// none NaN, no lower one +inf, no upper one -inf, lower <= upper.
bool valid_bounds(const double *lower, const double *upper, int n);

}  // namespace tamri

#endif
