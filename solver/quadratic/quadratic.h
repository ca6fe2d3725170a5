// A second method for tamri::solve(): quadratic models of the objective
// and constraints interpolating 2n + 1 evaluated points (each update the
// least change of their second derivatives), a trust-region SQP step on
// them judged by an l-infinity merit function, and geometry steps that
// keep the points well poised. It takes what the linear method takes
// (m constraints c_k >= 0, tamri_settings with its bounds, failed
// evaluations, progress callback and limits) and returns its codes.
#ifndef TAMRI_QUADRATIC_QUADRATIC_H
#define TAMRI_QUADRATIC_QUADRATIC_H

#include "method/final_models.h"
#include "method/iterate.h"
#include "tamri/cobyla.h"

namespace tamri {
namespace quadratic {

// As minimize_keeping_models(): the same checks and refusals, x in: the
// start, out: the result point; models (may be null) receive n + 1
// points near the result with the models' values there, for the
// multipliers' estimates; evidence (may be null) receives
// edge_unresolved when evaluations failed at the last two resolutions.
int minimize(int n, int m, double *x, cobyla_eval_fn eval_fn, void *eval_data,
             const tamri_settings *settings, tamri_outcome *outcome, final_models *models,
             run_evidence *evidence = nullptr);

}  // namespace quadratic
}  // namespace tamri

#endif
