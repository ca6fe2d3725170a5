// Temporary: ends the run where the trust-region step will go.
#include "state.h"
next_step trust_region_step(solver_state &) { return next_step::finish; }
next_step trial_acceptance_step(solver_state &) { return next_step::finish; }
