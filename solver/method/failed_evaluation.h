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

// The edge of the failure region as a constraint of the trust-region
// step from the pole: true, with s.edge_normal (a, unit length) and
// *room = b - a pole >= 0, when a learned edge passes within the radius
// of the pole.
bool edge_near_pole(solver_state &s, double *room);

// A trial that succeeded after failed tries of its segment: the bracket
// of that segment is tightened to it and bisected further (the best
// point of those held), then the acceptance judges the best.
next_step edge_trial_success(solver_state &s);

struct run_evidence;
// What the end of the run shows of the failures.
void gather_evidence(const solver_state &s, run_evidence &evidence);

}  // namespace tamri

#endif
