// The bounds of the method's steps: the variables they hold, and offsets
// from the pole that stay inside them. Without bounds every variable is
// free and nothing here changes a step.
#ifndef TAMRI_BOX_H
#define TAMRI_BOX_H

#include "state.h"

namespace tamri {

// Whether variable i is held: bounds given and lower_i < upper_i (a fixed
// variable cannot be stepped along inside them).
bool held(const solver_state &s, int i);

// Point x (n values) with each held coordinate brought into its bounds:
// the last guard against a rounding error of pole + step.
void hold_point(const solver_state &s, double *x);

// The start x held within the bounds, fixed variables included.
void hold_point_as_start(solver_state &s);

// Whether the pole plus offset d lies within the bounds.
bool offset_in_box(const solver_state &s, const double *d);

// Whether the pole moved by offset along axis i, held within the bounds
// as the point evaluated is, has coordinate v there (lp_work: scratch).
bool lands_on(const solver_state &s, int i, double offset, double v);

// The first simplex's offset along axis i from coordinate x_i: +rho where
// that stays inside, else -rho, else the longer way to a bound.
double initial_offset(const solver_state &s, int i, double x_i);

// Whether the pole sits on (within 1e-12 rho of) the bound of held
// variable i that a move of sign d along it would cross.
bool pole_on_bound_toward(const solver_state &s, int i, double d);

// Replaces each coordinate of step that would carry the pole beyond a
// bound by the way to that bound.
void clip_step(const solver_state &s, double *step);

// The largest t in [0, 1] with the pole plus t d within the bounds.
double box_fraction(const solver_state &s, const double *d);

}  // namespace tamri

#endif
