// The main iteration of the solver, internal to the library.
#ifndef TAMRI_ITERATE_H
#define TAMRI_ITERATE_H

#include <cstddef>

#include "tamri/cobyla.h"
#include "messages.h"

namespace tamri {

struct final_models;

// What a run's end shows beyond its code, for the problem layer's
// verdict.
struct run_evidence {
    // Asked by the caller: end the run once its progress is down to the
    // noise in the values (noise_level then says so).
    bool watch_noise = false;
    bool noise_level = false;
    // The last reductions of the radius were forced by failed
    // evaluations: the point is held at the edge of the region where the
    // functions fail without the models showing it is a minimum there.
    bool edge_unresolved = false;
};

// Doubles and ints of the failure edge's storage for n variables and m
// constraints.
std::size_t edge_storage_doubles(int n, int m);
std::size_t edge_storage_ints(int m);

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
    // Storage for the failure edge (run_in_workspace gives it when
    // failed_evaluations is set), and what the run's end shows of it.
    double *edge_storage = nullptr;
    int *edge_ints = nullptr;
    run_evidence *evidence = nullptr;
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
