// Failed evaluations (a value that is not finite, when the caller asks
// for them to be failures): the point never enters the models, and the
// method tries another one or a smaller radius.
#ifndef TAMRI_FAILED_EVALUATION_H
#define TAMRI_FAILED_EVALUATION_H

#include "state.h"

namespace tamri {

// Whether the evaluation just made gave a value that is not finite.
bool evaluation_failed(const solver_state &s);

// The step after a failed evaluation: a failed start gives way to one
// moved along an axis, and the run ends when those fail too; a vertex of
// the first simplex is tried the other way along its axis and shorter; a
// trust-region trial slides along the edge it ran into, then is halved,
// then the radius is reduced; a geometry point is tried the other way and
// shorter, then the radius is reduced without waiting for a sound simplex.
next_step after_failed_evaluation(solver_state &s);

}  // namespace tamri

#endif
