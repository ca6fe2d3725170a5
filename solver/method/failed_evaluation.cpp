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

// lp_work is free between a step's choice and its acceptance.
bool scaled_step_in_box(solver_state &s, double factor)
{
    for (int i = 0; i < s.n; ++i)
        s.lp_work[i] = factor * s.step[i];
    return offset_in_box(s, s.lp_work);
}

// The next try of a trust-region trial, whose step the trust-region step
// kept in proj_dist: the step without its largest coordinate, at the
// step's length (it slides along the edge of a region where the functions
// fail, when the step ran into it across that coordinate), then half the
// step, then half the slide. False when the tries are spent.
bool next_trial_try(solver_state &s)
{
    const int n = s.n;
    const double *base = s.proj_dist;
    while (++s.tries <= 3) {
        for (int i = 0; i < n; ++i)
            s.step[i] = base[i];
        if (s.tries != 2) {
            int largest = 0;
            for (int i = 1; i < n; ++i)
                if (std::fabs(base[i]) > std::fabs(base[largest]))
                    largest = i;
            s.step[largest] = 0.0;
            double full = 0.0, left = 0.0;
            for (int i = 0; i < n; ++i) {
                full += base[i] * base[i];
                left += s.step[i] * s.step[i];
            }
            if (!(left > 0.0))
                continue;
            const double stretch = std::sqrt(full / left);
            for (int i = 0; i < n; ++i)
                s.step[i] *= stretch;
            clip_step(s, s.step);
        }
        if (s.tries >= 2)
            for (int i = 0; i < n; ++i)
                s.step[i] *= 0.5;
        return true;
    }
    return false;
}

// The start failed: a start moved along one axis in turn, by its first
// simplex offset and the opposite one, takes its place; once they have
// all failed there is nothing to go on from.
next_step start_failed(solver_state &s)
{
    const double *pole = simplex_col(s, s.n);
    for (int i = 0; i < s.n; ++i)
        s.x[i] = pole[i];
    while (s.tries < 2 * s.n) {
        const int axis = s.tries / 2;
        const double offset = (s.tries % 2 == 0 ? 1.0 : -1.0) * simplex_at(s, axis, axis);
        ++s.tries;
        for (int i = 0; i < s.n; ++i)
            s.lp_work[i] = i == axis ? offset : 0.0;
        if (!offset_in_box(s, s.lp_work))
            continue;
        s.x[axis] = pole[axis] + offset;
        hold_point(s, s.x);
        return next_step::evaluate;
    }
    // No point had values: the run's point is the start, without them.
    s.result = COBYLA_NONFINITE_RESULT;
    return next_step::finish;
}

next_step initial_vertex_failed(solver_state &s)
{
    if (s.initial_made == 0)
        return start_failed(s);
    const int j = s.drop_index - 1;
    const double offset = simplex_at(s, j, j);
    const double *pole = simplex_col(s, s.n);
    const double factor = next_try(s, true, [&](double f) {
        // Never back onto a start that failed.
        if (j == s.moved_axis && lands_on(s, j, f * offset, s.failed_start))
            return false;
        for (int i = 0; i < s.n; ++i)
            s.lp_work[i] = i == j ? f * offset : 0.0;
        return offset_in_box(s, s.lp_work);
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
        if (!next_trial_try(s))
            return next_step::radius_reduction;
        place_step(s, 1.0);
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
