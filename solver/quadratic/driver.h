// The steps of the quadratic method's driver that share its record:
// evaluations, changes of the interpolation set, geometry steps, the
// first points. Internal to minimize.cpp and its parts.
#ifndef TAMRI_QUADRATIC_DRIVER_H
#define TAMRI_QUADRATIC_DRIVER_H

#include "quadratic/state.h"

namespace tamri {
namespace quadratic {

constexpr int go_on = -1;  // no end yet: a code >= 0 ends the run

enum class evaluated { ok, failed, ended };

// Largest |a_i - b_i|.
double distance(const double *a, const double *b, int n);
// Whether variable i has bounds the method keeps to (lower < upper).
bool bounded(const run_state &s, int i);
// Keeps z inside the bounds; a variable with lower == upper moves freely
// (the caller evaluates it at its bound).
void hold_in_bounds(const run_state &s, double *z);
// One call of the callback at z; c receives the m values. ended sets code.
evaluated evaluate(run_state &s, const double *z, tamri_step_kind kind, double &f, double *c,
                   int &code);
// Point k's values.
void store_values(run_state &s, int k, double f, const double *c);

// The models moved from one reference point to another.
void shift_models(run_state &s, const double *from, const double *to);
// The best point by the merit function (the current one among equals);
// the models follow it. True when it changed.
bool take_best(run_state &s);
// Corrects every model for its residuals at all points (rounding in the
// one-point updates accumulates), W formed around the best point.
bool refit(run_state &s);
// The point to give way to z: the largest determinant ratio, weighted
// towards points far from the best; never the best itself. -1: none.
int choose_slot(run_state &s, const double *z);
// Point t becomes z with its values, and every model takes the least
// change that interpolates them. False (nothing changed) when the set
// would be degenerate.
bool insert_point(run_state &s, int t, const double *z, double fz, const double *cz);
// After an evaluated point went into slot t: it becomes the best point
// when its merit is lower.
void accept_if_better(run_state &s, int t);
// The next resolution, or the end (COBYLA_NORMAL_RETURN) once rho_final
// is reached.
int reduce_rho(run_state &s);
// The point farthest from the best one, and its distance.
int farthest(const run_state &s, double &far);

// Replaces point t by one at distance about dg from the best point where
// t's Lagrange function is largest in size.
int geometry_step(run_state &s, int t, double dg);

// Evaluations 1 .. 2n + 1: the start and two points along each axis, and
// the first models.
int initial_set(run_state &s);

}  // namespace quadratic
}  // namespace tamri

#endif
