// The first 2n + 1 points of the quadratic method and its first models.
#include <cmath>

#include "quadratic/driver.h"

namespace tamri {
namespace quadratic {
namespace {

// The two offsets along axis i of the first points: +-delta, or where a
// bound is near, two distinct nonzero offsets on the side with room.
void axis_offsets(const run_state &s, const double *x0, int i, double delta, double &a,
                  double &b)
{
    a = delta;
    b = -delta;
    if (!bounded(s, i))
        return;
    const double up = s.upper[i] - x0[i], down = x0[i] - s.lower[i];
    if (up >= delta && down >= delta)
        return;
    if (up >= down) {
        a = std::fmin(delta, up);
        b = down >= 0.5 * a ? -std::fmin(down, delta) : (up >= 2.0 * a ? 2.0 * a : 0.5 * a);
    } else {
        a = -std::fmin(delta, down);
        b = up >= -0.5 * a ? std::fmin(up, delta) : (down >= -2.0 * a ? 2.0 * a : 0.5 * a);
    }
}

}  // namespace

// Evaluations 1 .. 2n + 1: the start and two points along each axis.
int initial_set(run_state &s)
{
    const int n = s.n;
    double *x0 = s.set.base;  // free until the first rebuild
    for (int i = 0; i < n; ++i)
        x0[i] = s.x[i];
    hold_in_bounds(s, x0);
    int code = go_on;
    double f0 = 0.0;
    double *c = s.trial_c;
    s.f[0] = std::nan("");
    s.violation[0] = std::nan("");
    evaluated e = evaluate(s, x0, TAMRI_STEP_INITIAL, f0, c, code);
    if (e == evaluated::ended)
        return code;
    // A failed start gives way to the start moved along an axis.
    for (int i = 0; i < n && e == evaluated::failed; ++i) {
        double a, b;
        axis_offsets(s, x0, i, s.rho, a, b);
        for (int side = 0; side < 2 && e == evaluated::failed; ++side) {
            for (int j = 0; j < n; ++j)
                s.trial[j] = x0[j];
            s.trial[i] += side == 0 ? a : b;
            e = evaluate(s, s.trial, TAMRI_STEP_INITIAL, f0, c, code);
            if (e == evaluated::ended)
                return code;
            if (e == evaluated::ok)
                for (int j = 0; j < n; ++j)
                    x0[j] = s.trial[j];
        }
    }
    if (e == evaluated::failed) {
        for (int j = 0; j < n; ++j)
            s.trial[j] = x0[j];
        return COBYLA_NONFINITE_RESULT;
    }
    for (int j = 0; j < n; ++j)
        s.set.points[j] = x0[j];
    store_values(s, 0, f0, c);
    for (int i = 0; i < n; ++i) {
        double offsets[2];
        axis_offsets(s, x0, i, s.rho, offsets[0], offsets[1]);
        for (int side = 0; side < 2; ++side) {
            const int k = 1 + 2 * i + side;
            double *y = s.set.points + k * n;
            double f = 0.0;
            e = evaluated::failed;
            for (int attempt = 0; attempt < 4 && e == evaluated::failed; ++attempt) {
                for (int j = 0; j < n; ++j)
                    y[j] = x0[j];
                y[i] += offsets[side];
                e = evaluate(s, y, TAMRI_STEP_INITIAL, f, c, code);
                if (e == evaluated::ended)
                    return code;
                if (e == evaluated::failed) {
                    // Halve the offset, keeping it apart from the other.
                    offsets[side] *= 0.5;
                    if (side == 1 && offsets[1] == offsets[0])
                        offsets[1] *= 0.5;
                }
            }
            if (e == evaluated::failed)
                return COBYLA_NONFINITE_VALUES;
            store_values(s, k, f, c);
        }
    }
    for (int j = 0; j < n; ++j)
        s.trial[j] = x0[j];
    if (!rebuild(s.set, s.trial))
        return COBYLA_ROUNDING_DAMAGE;
    for (double *p = s.model_store, *end = s.model_store + (s.m + 1) * (1 + n + n * n); p < end;
         ++p)
        *p = 0.0;
    for (int k = 0; k <= s.m; ++k) {
        for (int t = 0; t < s.npt; ++t)
            s.residuals[t] = k == 0 ? s.f[t] : s.c[t * s.m + k - 1];
        quadratic_model q = model(s, k);
        correct_model(s.set, q, s.trial, s.residuals, s.coefficients);
    }
    s.kopt = 0;
    if (s.m == 0)
        take_best(s);
    return go_on;
}

}  // namespace quadratic
}  // namespace tamri
