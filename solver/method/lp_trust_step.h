// The trust-region linear program of one iteration, internal to the
// library. Scalars by address; the six work arrays are consecutive slices
// of the solver's lp_work.
#ifndef TAMRI_LP_TRUST_STEP_H
#define TAMRI_LP_TRUST_STEP_H

namespace tamri {

// Returns 0 always. On exit step holds a step of length at most rho and
// full_step is 1 when the last move ran the whole way to the boundary.
int lp_trust_step(const int *n, const int *m, const double *lin_grad,
                  const double *cur_values, const double *rho, double *step,
                  int *full_step, int *active_set, double *ortho_basis,
                  double *basis_dot, double *mult, double *search_dir,
                  double *trial_step, double *trial_mult);

}  // namespace tamri

#endif
