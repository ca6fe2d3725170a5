// A second, deliberately literal implementation of the solver, written
// from the description of the method and kept apart from the library's
// own sources. It exists only to be compared with the library bit for bit
// by the differential tests; it is compiled into the test binary alone.
#ifndef TAMRI_REFERENCE_COBYLA_H
#define TAMRI_REFERENCE_COBYLA_H

#include "tamri/cobyla.h"

namespace reference {

// Same contract as ::cobyla.
int cobyla(int n, int m, double *x, double rho_initial, double rho_final,
           int verbosity, int *max_evals, cobyla_eval_fn eval_fn,
           void *user_data);

// Same contract as ::lp_trust_step.
int lp_trust_step(const int *n, const int *m, const double *lin_grad,
                  const double *cur_values, const double *rho, double *step,
                  int *full_step, int *active_set, double *ortho_basis,
                  double *basis_dot, double *mult, double *search_dir,
                  double *trial_step, double *trial_mult);

}  // namespace reference

#endif
