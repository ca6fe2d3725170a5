// The geometry step of the quadratic method: a point far from the best
// one replaced by one that keeps the set well poised.
#include <cmath>

#include "quadratic/dense.h"
#include "quadratic/driver.h"

namespace tamri {
namespace quadratic {

// Replaces point t by one at distance about dg from the best point where
// t's Lagrange function is largest in size: along its gradient or along
// a line to another point.
int geometry_step(run_state &s, int t, double dg)
{
    const int n = s.n;
    const double *xo = best_point(s);
    double *z = s.trial;
    double best = -1.0;
    lagrange_gradient(s.set, t, xo, s.grad, s.scratch);
    auto consider = [&](const double *dir) {
        const double size = max_abs(dir, n);
        if (!(size > 0.0) || !std::isfinite(size))
            return;
        for (int sign = -1; sign <= 1; sign += 2) {
            for (int i = 0; i < n; ++i)
                s.scratch2[i] = xo[i] + sign * dg * (dir[i] / size);
            hold_in_bounds(s, s.scratch2);
            const double v = std::fabs(lagrange_value(s.set, t, s.scratch2));
            if (v > best) {
                best = v;
                for (int i = 0; i < n; ++i)
                    z[i] = s.scratch2[i];
            }
        }
    };
    for (int i = 0; i < n; ++i)
        s.step[i] = s.grad[i];
    consider(s.step);
    // Along the line to each other point, both ways, from the offsets'
    // inner products.
    double *beta = s.residuals, *values = s.coefficients;
    double line_best = -1.0;
    int line_point = -1;
    double line_beta = 0.0;
    for (int sign = -1; sign <= 1; sign += 2) {
        for (int k = 0; k < s.npt; ++k) {
            const double length = distance(point(s, k), xo, n);
            beta[k] = k != s.kopt && length > 0.0 ? sign * dg / length : 0.0;
        }
        lagrange_along_lines(s.set, t, s.kopt, beta, values, s.set.product);
        for (int k = 0; k < s.npt; ++k) {
            if (beta[k] == 0.0 || !(std::fabs(values[k]) > line_best))
                continue;
            line_best = std::fabs(values[k]);
            line_point = k;
            line_beta = beta[k];
        }
    }
    if (line_point >= 0) {
        // Its value where the bounds hold it.
        for (int i = 0; i < n; ++i)
            s.scratch2[i] = xo[i] + line_beta * (point(s, line_point)[i] - xo[i]);
        hold_in_bounds(s, s.scratch2);
        const double v = std::fabs(lagrange_value(s.set, t, s.scratch2));
        if (v > best) {
            best = v;
            for (int i = 0; i < n; ++i)
                z[i] = s.scratch2[i];
        }
    }
    if (best < 0.0)
        return reduce_rho(s);
    int code = go_on;
    double fz = 0.0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const evaluated e = evaluate(s, z, TAMRI_STEP_GEOMETRY, fz, s.trial_c, code);
        if (e == evaluated::ended)
            return code;
        if (e == evaluated::ok) {
            // Anywhere but t the far point would stay, and the same
            // geometry step come again.
            if (!insert_point(s, t, z, fz, s.trial_c))
                return reduce_rho(s);
            accept_if_better(s, t);
            return go_on;
        }
        // Failed: the opposite side of the best point, once.
        for (int i = 0; i < n; ++i)
            z[i] = 2.0 * xo[i] - z[i];
        hold_in_bounds(s, z);
    }
    return reduce_rho(s);
}

}  // namespace quadratic
}  // namespace tamri
