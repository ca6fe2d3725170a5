// The main iteration of the solver, internal to the library.
#ifndef TAMRI_ITERATE_H
#define TAMRI_ITERATE_H

#include "tamri/cobyla.h"
#include "messages.h"

namespace tamri {

struct final_models;

// What a caller adds to the run beyond the arguments of cobyla().
struct run_hooks {
    message_sink sink;
    tamri_progress_fn progress;  // null: none
    void *progress_data;
    // A run that would end with code 0 or 2 at a point whose objective or
    // violation is not finite ends with COBYLA_NONFINITE_RESULT instead.
    bool refuse_nonfinite_result;
    tamri_outcome *outcome;  // filled at the end unless null
    final_models *models = nullptr;  // the last simplex and its values, unless null
    // Bounds of the steps (null: none), and whether a non-finite value
    // is a failed evaluation (tamri_settings says how each works).
    const double *lower = nullptr;
    const double *upper = nullptr;
    bool failed_evaluations = false;
};

// Runs one minimisation on the arrays that cobyla() cut from its
// workspace; stores the number of evaluations through max_evals and
// returns the cobyla_result of the run. Without hooks the run prints
// nothing.
int cobyla_iterate(int n, int m, int mp, double *x, double rho_initial,
                   double rho_final, int verbosity, int *max_evals,
                   double *cur_values, double *simplex, double *simplex_inv,
                   double *vertex_values, double *lin_grad, double *face_dist,
                   double *edge_len, double *proj_dist, double *step,
                   double *lp_work, int *active_set, cobyla_eval_fn eval_fn,
                   void *user_data, const run_hooks *hooks = nullptr);

}  // namespace tamri

#endif
