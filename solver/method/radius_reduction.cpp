// The radius reduction: repair the geometry at the same rho, end the run
// once rho has reached rho_final, or halve rho and lower the penalty.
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
    // Written as "not greater" so that a NaN rho_final ends the run too.
    if (!(s.rho > s.rho_final))
        return next_step::finish;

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
