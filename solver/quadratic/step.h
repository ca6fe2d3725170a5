// The trust-region SQP step of the quadratic method: the model of the
// Lagrangian minimised under the linearised constraints, the bounds and
// a box of half-width delta around the best point, with one variable v
// for the violation that the linearisation cannot remove (penalised
// linearly, so v = 0 whenever the linearised constraints can be met);
// then a correction for the constraints' curvature along the step, from
// their own quadratic models (no evaluation).
#ifndef TAMRI_QUADRATIC_STEP_H
#define TAMRI_QUADRATIC_STEP_H

#include "quadratic/state.h"

namespace tamri {
namespace quadratic {

struct step_outcome {
    bool ok = false;
    double model_change = 0.0;  // g'd + d'Bd/2 of the uncorrected step
    double violation = 0.0;     // at the best point
    double linear_violation = 0.0;  // of the linearisation after the step
    double multiplier_sum = 0.0;    // of the subproblem's constraints
};

// Fills s.step (and s.lambda) from the models at the best point.
step_outcome sqp_step(run_state &s);

// The largest violation max(0, -c_k) of m values; NaN when one is NaN.
double violation_of(const double *c, int m);

}  // namespace quadratic
}  // namespace tamri

#endif
