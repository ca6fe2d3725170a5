// The method's last simplex and its values, handed to the problem
// layer at the end of a run (for its estimates of the multipliers).
// Internal to the library.
#ifndef TAMRI_FINAL_MODELS_H
#define TAMRI_FINAL_MODELS_H

#include "tamri/cobyla.h"

namespace tamri {

// In the method's own variables and values (constraints con_k >= 0), of
// the rows first_row .. m of its values (m: the objective; `kept` = m + 1
// - first_row of them): the pole, the values at each of the n + 1
// vertices (vertex j's from j * kept, the pole last) and, from the
// method's inverse of its simplex while it is at hand, the gradients of
// the linear models that interpolate them (row t's from t * n). When
// those cannot be had to rounding (the inverse too far off), or when the
// caller asks for them (want_vertices), the n + 1 vertices themselves
// (vertex j from j * n, the pole last) are written instead, for a fit of
// the caller's own. The caller gives the arrays; buffers left unwritten
// cost nothing beyond their allocation.
//
// filled is set when the last simplex is whole and its values are those
// of its vertices: at any end after the first n + 1 evaluations, since a
// vertex of the method changes only together with its values.
struct final_models {
    int first_row = 0;
    bool want_vertices = false;
    double *pole = nullptr;       // n
    double *values = nullptr;     // kept * (n + 1)
    double *gradients = nullptr;  // kept * n
    double *vertices = nullptr;   // n * (n + 1)
    bool filled = false;
    bool gradients_filled = false;
    bool vertices_filled = false;
};

struct solver_state;
struct run_evidence;

// Fills models from the state at the end of a run (see above). Uses the
// step's scratch arrays (face_dist, proj_dist, step), free by then.
void keep_final_models(solver_state &s, final_models &models);

// tamri_minimize() that also fills models (null: none), for the problem
// layer.
int minimize_keeping_models(int n, int m, double *x, cobyla_eval_fn eval_fn, void *eval_data,
                            const tamri_settings *settings, tamri_outcome *outcome,
                            final_models *models, run_evidence *evidence = nullptr);

}  // namespace tamri

#endif
