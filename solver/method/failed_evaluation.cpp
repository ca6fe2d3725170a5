#include "failed_evaluation.h"

#include <cmath>

#include "box.h"
#include "iterate.h"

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

// The length of an n-vector.
double length(const double *v, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += v[i] * v[i];
    return std::sqrt(sum);
}

// Halvings of a trial's segment before the radius is reduced: each
// tightens the segment's bracket of the edge.
constexpr int kHalvings = 4;

// Bisections of a bracket after its trial succeeded: to kProbeWidth of
// the radius, the edge's accuracy at this radius. The normal from chords
// a radius long between such brackets tilts by about that much, and a
// step along the edge leaves it by that fraction of its length.
constexpr int kProbes = 12;
constexpr double kProbeWidth = 0.002;

// How far inside the model's edge the probes across it lie from a failed
// step along the edge, in radii, the deeper one when the one before
// failed too: beyond what the model's tilt and the edge's curvature put
// the step outside, up to a model that is wrong by some 60 degrees.
constexpr int kAcrossTries = 3;
constexpr double kAcrossDepth[kAcrossTries] = {0.1, 0.4, 1.6};

// Brackets within this many radii of the pole place the edge for its
// step; farther ones, on a curved edge, would tilt it.
constexpr double kReach = 3.0;

// The next bisection of the trial's bracket, or the held trial back in
// place for the acceptance.
next_step probe_or_accept(solver_state &s)
{
    const int n = s.n, m = s.m;
    const double *pole = simplex_col(s, n);
    if (s.edge_slot >= 0 && s.probes < kProbes &&
        edge_gap(*s.edge, s.edge_slot) > kProbeWidth * s.rho) {
        ++s.probes;
        edge_midpoint(*s.edge, s.edge_slot, s.x);
        hold_point(s, s.x);
        for (int i = 0; i < n; ++i)
            s.step[i] = s.x[i] - pole[i];
        return next_step::evaluate;
    }
    const double *held_x = s.held, *held_step = held_x + n, *held_values = held_step + n;
    for (int i = 0; i < n; ++i) {
        s.x[i] = held_x[i];
        s.step[i] = held_step[i];
    }
    for (int k = 0; k < m + 2; ++k)
        s.cur_values[k] = held_values[k];
    s.f = s.cur_values[m];
    s.maxcv = s.cur_values[m + 1];
    s.holding = false;
    s.probes = 0;
    s.edge_slot = -1;
    predict_trial(s);
    return next_step::trial_acceptance;
}

// A step along the modelled edge failed: the edge bends there or the
// model tilts, and halving the step would leave the edge by the same
// angle. A point inside the failed one, across the model's edge (deeper
// while they fail), brackets the edge about a radius from the pole with
// the failed point; bisected, that bracket places the edge where chords
// from the pole's brackets show its direction, and its inner end is the
// trial's point. s.across counts the probes, and the failed step waits
// in proj_dist.
bool try_across(solver_state &s)
{
    const int n = s.n;
    const double *pole = simplex_col(s, n);
    if (s.across == 0)
        for (int i = 0; i < n; ++i)
            s.proj_dist[i] = s.step[i];
    while (s.across < kAcrossTries) {
        const double depth = kAcrossDepth[s.across++] * s.rho;
        for (int i = 0; i < n; ++i)
            s.lp_work[i] = s.proj_dist[i] - depth * s.edge_normal[i];
        if (!offset_in_box(s, s.lp_work))
            continue;
        for (int i = 0; i < n; ++i) {
            s.step[i] = s.lp_work[i];
            s.x[i] = pole[i] + s.step[i];
        }
        hold_point(s, s.x);
        s.tries = 1;
        s.across_pending = true;
        predict_trial(s);
        return true;
    }
    return false;
}

// A trust-region trial failed, with the failure edge learned: its segment
// from the pole brackets the edge. The first retry is the step the
// program gives once it knows this bracket (along the edge, when the
// bracket and those near it show its direction); then the segment is
// halved; once those fail too the radius is reduced, forced by the
// failures.
next_step edge_trial_failed(solver_state &s)
{
    const int n = s.n;
    const double *pole = simplex_col(s, n);
    if (s.holding) {
        edge_tighten(*s.edge, s.edge_slot, s.x, false);
        edge_confirm(*s.edge, s.edge_slot);
        return probe_or_accept(s);
    }
    if (s.across_pending) {
        // Inside the failed step too: the edge lies further in than the
        // model puts it, and this point brackets it with the pole. A
        // deeper probe, or the step itself tried as without the probes.
        s.across_pending = false;
        edge_tighten(*s.edge, s.edge_slot, s.x, false);
        edge_confirm(*s.edge, s.edge_slot);
        if (try_across(s))
            return next_step::evaluate;
        for (int i = 0; i < n; ++i)
            s.step[i] = s.proj_dist[i];
        s.tries = 0;
    } else if (s.edge_slot >= 0) {
        edge_tighten(*s.edge, s.edge_slot, s.x, false);
        edge_confirm(*s.edge, s.edge_slot);
    } else {
        // Beside an edge already confirmed, a failure is taken as more of
        // it.
        s.edge_slot = edge_add(*s.edge, pole, s.x);
        edge_confirm(*s.edge, s.edge_slot);
    }
    if (s.tries == 0 && s.across == 0 && try_across(s))
        return next_step::evaluate;
    ++s.tries;
    if (s.tries == 1) {
        for (int i = 0; i < n; ++i)
            s.proj_dist[i] = s.step[i];
        solve_trust_subproblem(s);
        clip_step(s, s.step);
        for (int i = 0; i < n; ++i)
            s.lp_work[i] = s.step[i] - s.proj_dist[i];
        const double moved = length(s.lp_work, n);
        if (moved > 0.1 * length(s.proj_dist, n) && length(s.step, n) > 0.1 * s.rho) {
            s.edge_slot = -1;  // another segment
            place_step(s, 1.0);
            predict_trial(s);
            return next_step::evaluate;
        }
        for (int i = 0; i < n; ++i)
            s.step[i] = s.proj_dist[i];
        ++s.tries;
    }
    if (s.tries <= 1 + kHalvings) {
        place_step(s, 0.5);
        predict_trial(s);
        return next_step::evaluate;
    }
    s.edge_slot = -1;
    s.edge_forced = true;
    return next_step::radius_reduction;
}

// A failed try of a trial that the learned edge did not guide: the tries
// are those of a run without it, and the brackets they show are kept. The
// half step (try 2) lies on the first try's segment: when it fails too,
// that bracket is tightened to it and confirmed.
void note_plain_trial_failure(solver_state &s)
{
    const double *pole = simplex_col(s, s.n);
    if (s.tries == 0)
        s.edge_slot = edge_add(*s.edge, pole, s.x);
    else if (s.tries == 2 && s.edge_slot >= 0) {
        edge_tighten(*s.edge, s.edge_slot, s.x, false);
        edge_confirm(*s.edge, s.edge_slot);
    }
}

}  // namespace

bool edge_near_pole(solver_state &s, double *room)
{
    if (s.edge == nullptr || s.edge->count == 0)
        return false;
    const int n = s.n;
    const double *pole = simplex_col(s, n);
    double b = 0.0;
    if (!edge_halfspace(*s.edge, pole, kReach * s.rho, s.edge_normal, &b))
        return false;
    double at = 0.0;
    for (int i = 0; i < n; ++i)
        at += s.edge_normal[i] * pole[i];
    // The pole has values: where the model puts it outside, the edge is
    // taken through it.
    *room = std::fmax(0.0, b - at);
    return *room < s.rho;
}

// How far beyond a trial along a guessed edge the probe for the edge
// lies, in radii.
constexpr double kOutwardDepth = 1.0;

next_step edge_trial_success(solver_state &s)
{
    const int n = s.n, m = s.m;
    if (s.tries == 0) {
        // A step along an edge whose normal a lone bracket guessed: the
        // step tells little of the edge, and a wrong guess keeps the run
        // from it (or walks it along a direction the edge does not take).
        // The trial is held while the point beyond it across the guessed
        // edge is tried, so that a second bracket, about a radius from the
        // first, places the edge's direction.
        double *held_x = s.held, *held_step = held_x + n, *held_values = held_step + n;
        for (int i = 0; i < n; ++i) {
            held_x[i] = s.x[i];
            held_step[i] = s.step[i];
            s.lp_work[i] = s.step[i] + kOutwardDepth * s.rho * s.edge_normal[i];
        }
        for (int k = 0; k < m + 2; ++k)
            held_values[k] = s.cur_values[k];
        s.edge_guessed = false;
        if (!offset_in_box(s, s.lp_work)) {
            s.edge_slot = -1;
            return next_step::trial_acceptance;
        }
        const double *pole = simplex_col(s, n);
        for (int i = 0; i < n; ++i) {
            s.step[i] = s.lp_work[i];
            s.x[i] = pole[i] + s.step[i];
        }
        hold_point(s, s.x);
        s.edge_slot = edge_add(*s.edge, held_x, s.x);
        s.holding = true;
        s.tries = 1;
        return next_step::evaluate;
    }
    if (!s.edge_in_step && !s.holding) {
        // A try of a run without the edge: the half step narrows its
        // segment's bracket from inside.
        if (s.tries == 2 && s.edge_slot >= 0)
            edge_tighten(*s.edge, s.edge_slot, s.x, true);
        s.edge_slot = -1;
        return next_step::trial_acceptance;
    }
    double *held_x = s.held, *held_step = held_x + n, *held_values = held_step + n;
    const bool better = !s.holding || s.f + s.parmu * s.maxcv <
                                          held_values[m] + s.parmu * held_values[m + 1];
    if (better) {
        for (int i = 0; i < n; ++i) {
            held_x[i] = s.x[i];
            held_step[i] = s.step[i];
        }
        for (int k = 0; k < m + 2; ++k)
            held_values[k] = s.cur_values[k];
        s.holding = true;
    }
    s.across_pending = false;
    if (s.edge_slot >= 0)
        edge_tighten(*s.edge, s.edge_slot, s.x, true);
    return probe_or_accept(s);
}

// Whether the run ends at a learned edge whose model leaves much of the
// objective's descent along the edge: a minimum held by the edge has the
// objective's gradient across it.
bool descent_along_edge(const solver_state &s)
{
    // Only when failures came in the run's last radii. The edge is then
    // modelled from the brackets out to a thousand times the nearest one:
    // near the end they lie closer than their widths allow chords between
    // them, and a normal from one bracket's direction alone (the step that
    // crossed, along the objective's descent) would confirm any point.
    if ((s.failure_history & 0xffu) == 0 || s.edge->count == 0)
        return false;
    const int n = s.n;
    const double *pole = simplex_col(s, n);
    const double nearest = edge_nearest_distance(*s.edge, pole);
    double b = 0.0;
    if (!std::isfinite(nearest) ||
        !edge_halfspace(*s.edge, pole, 1e3 * (nearest + s.rho), s.edge_normal, &b))
        return false;
    const double *g = lin_grad_col(s, s.m);
    double across = 0.0, total = 0.0;
    for (int i = 0; i < n; ++i) {
        across += g[i] * s.edge_normal[i];
        total += g[i] * g[i];
    }
    const double along_sq = total - across * across;
    return total > 0.0 && along_sq > 0.01 * total;
}

void gather_evidence(const solver_state &s, run_evidence &evidence)
{
    // The end itself, or two of the last three reductions, forced by
    // failures.
    const unsigned last = s.forced_history & 7u;
    const int forced = static_cast<int>((last & 1u) + ((last >> 1) & 1u) + ((last >> 2) & 1u));
    evidence.edge_unresolved =
        s.edge != nullptr && ((last & 1u) != 0 || forced >= 2 || descent_along_edge(s));
    evidence.noise_level = s.noise_level;
}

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
    s.failure_history |= 1u;
    // A failed point is never returned as the run's last trial.
    s.full_step = 0;
    if (s.edge != nullptr && !s.trial_pending && !(s.initial_phase && s.initial_made == 0))
        edge_add(*s.edge, simplex_col(s, s.n), s.x);
    if (s.initial_phase)
        return initial_vertex_failed(s);
    if (s.trial_pending && s.edge != nullptr && (s.edge_in_step || s.holding))
        return edge_trial_failed(s);
    if (s.trial_pending) {
        if (s.edge != nullptr)
            note_plain_trial_failure(s);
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
        s.edge_forced = true;
        return reduce_radius(s);
    }
    place_step(s, factor);
    return next_step::evaluate;
}

}  // namespace tamri
