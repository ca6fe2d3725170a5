// The radius reduction: repair the geometry at the same rho, end the run
// once rho has reached rho_final, or halve rho and lower the penalty.
#include <cmath>

#include "report.h"
#include "state.h"

namespace tamri {

namespace {

// Lowers parmu to what the spread of the values over the simplex needs.
void reset_parmu(solver_state &s)
{
    const int n = s.n, m = s.m;
    double constraint_spread = 0.0;
    double row_min = 0.0, row_max = 0.0;
    for (int k = 0; k <= m; ++k) {
        row_min = row_max = vertex_value(s, k, n);
        for (int j = 0; j < n; ++j) {
            const double v = vertex_value(s, k, j);
            if (v < row_min)
                row_min = v;
            if (v > row_max)
                row_max = v;
        }
        if (k < m && row_min < 0.5 * row_max) {
            const double t = row_max >= 0.0 ? row_max - row_min : -row_min;
            if (constraint_spread <= 0.0 || t < constraint_spread)
                constraint_spread = t;
        }
    }
    // row_min and row_max now belong to the objective.
    if (constraint_spread == 0.0)
        s.parmu = 0.0;
    else if (row_max - row_min < s.parmu * constraint_spread)
        s.parmu = (row_max - row_min) / constraint_spread;
}

// Whether the run's progress is down to the noise in the objective's
// values. Smooth values change over the simplex in proportion to its
// reach from the pole (or faster, near a minimum), so their spread over
// reach stays level or falls as the radius comes down; values with noise
// keep a spread of the noise's size, and that ratio doubles with each
// halving of the reach. Three doublings in a row, while the reach
// shrinks, at a pole that satisfies the constraints, with a spread that
// is a small fraction of the objective (noise, not a slope the simplex
// has yet to follow), are taken as the noise.
bool down_to_noise(solver_state &s)
{
    const int n = s.n, m = s.m;
    const double pole_f = vertex_value(s, m, n);
    double spread = 0.0, reach = 0.0;
    for (int j = 0; j < n; ++j) {
        spread = std::fmax(spread, std::fabs(vertex_value(s, m, j) - pole_f));
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += simplex_at(s, i, j) * simplex_at(s, i, j);
        reach = std::fmax(reach, std::sqrt(sum));
    }
    for (int k = kNoiseHistory - 1; k > 0; --k) {
        s.noise_spread[k] = s.noise_spread[k - 1];
        s.noise_reach[k] = s.noise_reach[k - 1];
    }
    s.noise_spread[0] = spread;
    s.noise_reach[0] = reach;
    if (s.noise_count < kNoiseHistory)
        ++s.noise_count;
    if (s.noise_count < kNoiseHistory || !(vertex_value(s, m + 1, n) == 0.0) ||
        !(spread > 0.0) || !(spread <= 1e-4 * std::fabs(pole_f)))
        return false;
    const double *d = s.noise_reach, *v = s.noise_spread;
    for (int k = 0; k + 1 < kNoiseHistory; ++k)
        if (!(d[k] < 0.75 * d[k + 1]) || !(v[k] / d[k] >= 1.6 * (v[k + 1] / d[k + 1])))
            return false;
    return true;
}

}  // namespace

next_step radius_reduction_step(solver_state &s)
{
    if (!s.simplex_ok && !s.geometry_blocked) {
        s.trial_pending = false;
        return next_step::optimal_vertex;
    }
    return reduce_radius(s);
}

next_step reduce_radius(solver_state &s)
{
    if (s.edge != nullptr) {
        s.forced_history = (s.forced_history << 1) | (s.edge_forced ? 1u : 0u);
        s.failure_history <<= 1;
        s.edge_forced = false;
    }
    // Written as "not greater" so that a NaN rho_final ends the run too.
    if (!(s.rho > s.rho_final))
        return next_step::finish;
    if (s.watch_noise && down_to_noise(s)) {
        s.noise_level = true;
        return next_step::finish;
    }

    s.rho = 0.5 * s.rho;
    s.geometry_blocked = false;
    if (s.rho <= 1.5 * s.rho_final)
        s.rho = s.rho_final;
    if (s.parmu > 0.0)
        reset_parmu(s);

    if (s.verbosity >= 2)
        say(s.sink, "cobyla: reduction in RHO to %12.6E and PARMU =%13.6E\n", s.rho, s.parmu);
    if (s.verbosity == 2)
        report_point(s.sink, s.nfvals, vertex_value(s, s.m, s.n), vertex_value(s, s.m + 1, s.n),
                     s.n, simplex_col(s, s.n));
    return next_step::optimal_vertex;
}

}  // namespace tamri
