// The method's last simplex and its values, handed to the problem
// layer at the end of a run (for its estimates of the multipliers).
// Internal to the library.
#ifndef TAMRI_FINAL_MODELS_H
#define TAMRI_FINAL_MODELS_H

#include "tamri/cobyla.h"

namespace tamri {

// In the method's own variables and values (constraints con_k >= 0):
// the n + 1 vertices (vertex j from j * n, the pole last) and at each the
// m constraint values and the objective (vertex j's from j * (m + 1)),
// on which the method builds its linear models. The caller gives the
// arrays; the run fills them and sets filled when its last simplex is
// whole and its values are those of its vertices (not when the run ends
// in its first n + 1 evaluations, or while a vertex that moved awaits
// its values).
struct final_models {
    double *vertices = nullptr;  // n * (n + 1)
    double *values = nullptr;    // (m + 1) * (n + 1)
    bool filled = false;
};

struct solver_state;
struct run_evidence;

// Fills models from the state at the end of a run (see above).
void keep_final_models(const solver_state &s, final_models &models);

// tamri_minimize() that also fills models (null: none), for the problem
// layer.
int minimize_keeping_models(int n, int m, double *x, cobyla_eval_fn eval_fn, void *eval_data,
                            const tamri_settings *settings, tamri_outcome *outcome,
                            final_models *models, run_evidence *evidence = nullptr);

}  // namespace tamri

#endif
