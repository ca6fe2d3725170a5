#include "failed_evaluation.h"

#include <cmath>

#include "box.h"

namespace tamri {

namespace {

// Tries of one point: the offset times (-1)^k 2^-(k/2) at try k, or with
// one direction only the even k (the same direction, halved each time).
constexpr int kTries = 6;

double try_factor(int k, bool both_ways)
{
    const double length = std::ldexp(1.0, -(k / 2));
    return both_ways && k % 2 == 1 ? -length : length;
}

// Moves s.tries to the next try whose offset stays within the bounds and
// returns the factor that turns the current offset into it (a signed
// power of two: exact), or 0 when the tries are spent. fits(f) says
// whether f times the current offset stays inside.
template <class Fits>
double next_try(solver_state &s, bool both_ways, Fits fits)
{
    const double now = try_factor(s.tries, both_ways);
    for (int k = s.tries + (both_ways ? 1 : 2); k < kTries; k += both_ways ? 1 : 2) {
        const double factor = try_factor(k, both_ways) / now;
        if (fits(factor)) {
            s.tries = k;
            return factor;
        }
    }
    return 0.0;
}

// Scales s.step by factor into the pole's next point.
void place_step(solver_state &s, double factor)
{
    const double *pole = simplex_col(s, s.n);
    for (int i = 0; i < s.n; ++i) {
        s.step[i] *= factor;
        s.x[i] = pole[i] + s.step[i];
    }
    hold_point(s, s.x);
}

bool scaled_step_in_box(solver_state &s, double factor)
{
    for (int i = 0; i < s.n; ++i)
        s.proj_dist[i] = factor * s.step[i];
    return offset_in_box(s, s.proj_dist);
}

next_step initial_vertex_failed(solver_state &s)
{
    // The start itself: there is nothing to go on from.
    if (s.initial_made == 0) {
        s.result = COBYLA_NONFINITE_VALUES;
        return next_step::finish;
    }
    const int j = s.drop_index - 1;
    const double offset = simplex_at(s, j, j);
    const double *pole = simplex_col(s, s.n);
    const double factor = next_try(s, true, [&](double f) {
        for (int i = 0; i < s.n; ++i)
            s.proj_dist[i] = i == j ? f * offset : 0.0;
        return offset_in_box(s, s.proj_dist);
    });
    if (factor == 0.0) {
        // The first simplex cannot be completed around this start.
        s.result = COBYLA_NONFINITE_VALUES;
        return next_step::finish;
    }
    // Until its vertex is stored, column j of the simplex and of its
    // inverse hold the axis offset alone: changing it keeps the two exact
    // inverses.
    simplex_at(s, j, j) = factor * offset;
    simplex_inv_at(s, j, j) = 1.0 / simplex_at(s, j, j);
    s.x[j] = pole[j] + simplex_at(s, j, j);
    hold_point(s, s.x);
    return next_step::evaluate;
}

}  // namespace

bool evaluation_failed(const solver_state &s)
{
    if (!std::isfinite(s.f))
        return true;
    for (int k = 0; k < s.m; ++k)
        if (!std::isfinite(s.cur_values[k]))
            return true;
    return false;
}

next_step after_failed_evaluation(solver_state &s)
{
    // A failed point is never returned as the run's last trial.
    s.full_step = 0;
    if (s.initial_phase)
        return initial_vertex_failed(s);
    if (s.trial_pending) {
        const double factor =
            next_try(s, false, [&](double f) { return scaled_step_in_box(s, f); });
        if (factor == 0.0)
            return next_step::radius_reduction;
        place_step(s, factor);
        predict_trial(s);
        return next_step::evaluate;
    }
    const double factor = next_try(s, true, [&](double f) { return scaled_step_in_box(s, f); });
    if (factor == 0.0) {
        // No geometry point of this radius has values: a smaller radius
        // brings the next one nearer the pole.
        s.trial_pending = false;
        return reduce_radius(s);
    }
    place_step(s, factor);
    return next_step::evaluate;
}

}  // namespace tamri
