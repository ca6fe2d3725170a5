// Changes of the quadratic method's interpolation set: a new point in,
// the models corrected, the best point and the resolution.
#include <cmath>

#include "method/messages.h"
#include "quadratic/driver.h"

namespace tamri {
namespace quadratic {

void shift_models(run_state &s, const double *from, const double *to)
{
    for (int i = 0; i < s.n; ++i)
        s.grad[i] = to[i] - from[i];
    for (int k = 0; k <= s.m; ++k) {
        quadratic_model q = model(s, k);
        shift_model(q, s.n, s.grad, s.scratch);
    }
}

// The best point by the merit function (the current one among equals);
// the models follow it. True when it changed.
bool take_best(run_state &s)
{
    int best = s.kopt;
    double value = merit(s, s.f[best], s.violation[best]);
    for (int k = 0; k < s.npt; ++k) {
        const double v = merit(s, s.f[k], s.violation[k]);
        if (v < value) {
            value = v;
            best = k;
        }
    }
    if (best == s.kopt)
        return false;
    const int old = s.kopt;
    s.kopt = best;
    shift_models(s, point(s, old), point(s, best));
    return true;
}

// Corrects every model for its residuals at all points (rounding in the
// one-point updates accumulates), W formed around the best point.
bool refit(run_state &s)
{
    if (!rebuild(s.set, best_point(s)))
        return false;
    const int n = s.n;
    for (int k = 0; k <= s.m; ++k) {
        quadratic_model q = model(s, k);
        for (int t = 0; t < s.npt; ++t) {
            const double value = k == 0 ? s.f[t] : s.c[t * s.m + k - 1];
            for (int i = 0; i < n; ++i)
                s.scratch2[i] = point(s, t)[i] - best_point(s)[i];
            s.residuals[t] = value - model_value(q, n, s.scratch2);
        }
        correct_model(s.set, q, best_point(s), s.residuals, s.coefficients);
    }
    return true;
}

// The point to give way to z: the largest determinant ratio, weighted
// towards points far from the best; never the best itself. -1: none.
int choose_slot(run_state &s, const double *z)
{
    lagrange_values(s.set, z);
    const double *xo = best_point(s);
    const double radius = std::fmax(s.delta, s.rho);
    int slot = -1;
    double score = 0.0;
    for (int t = 0; t < s.npt; ++t) {
        if (t == s.kopt)
            continue;
        const double d = distance(point(s, t), xo, s.n) / radius;
        const double weight = d > 1.0 ? d * d * d * d : 1.0;
        const double v = std::fabs(replacement_ratio(s.set, z, t)) * weight;
        if (v > score) {
            score = v;
            slot = t;
        }
    }
    return slot;
}

// Point t becomes z with its values, and every model takes the least
// change that interpolates them. False (nothing changed) when the set
// would be degenerate.
bool insert_point(run_state &s, int t, const double *z, double fz, const double *cz)
{
    const int n = s.n, m = s.m;
    const double *xo = best_point(s);
    for (int i = 0; i < n; ++i)
        s.scratch2[i] = z[i] - xo[i];
    s.changes[0] = fz - model_value(model(s, 0), n, s.scratch2);
    for (int k = 0; k < m; ++k)
        s.changes[1 + k] = cz[k] - model_value(model(s, 1 + k), n, s.scratch2);
    double *yt = s.set.points + t * n;
    for (int i = 0; i < n; ++i)
        s.scratch[i] = yt[i];
    if (!replace_point(s.set, t, z)) {
        // The update's own test of degeneracy is subject to rounding:
        // W formed and inverted afresh decides, unless z is a point the
        // set holds.
        for (int k = 0; k < s.npt; ++k)
            if (k != t && distance(point(s, k), z, n) == 0.0)
                return false;
        for (int i = 0; i < n; ++i)
            yt[i] = z[i];
        if (!rebuild(s.set, xo)) {
            for (int i = 0; i < n; ++i)
                yt[i] = s.scratch[i];
            rebuild(s.set, xo);
            return false;
        }
    }
    store_values(s, t, fz, cz);
    for (int k = 0; k <= m; ++k) {
        quadratic_model q = model(s, k);
        correct_model_at(s.set, q, xo, t, s.changes[k], s.coefficients);
    }
    return true;
}

// After an evaluated point went into slot t: it becomes the best point
// when its merit is lower.
void accept_if_better(run_state &s, int t)
{
    if (t == s.kopt)
        return;
    if (merit(s, s.f[t], s.violation[t]) < merit(s, s.f[s.kopt], s.violation[s.kopt])) {
        const int old = s.kopt;
        s.kopt = t;
        shift_models(s, point(s, old), point(s, t));
    }
}

// The next resolution, or the end once rho_final is reached.
int reduce_rho(run_state &s)
{
    if (s.rho <= s.rho_final)
        return COBYLA_NORMAL_RETURN;
    const double old = s.rho, ratio = s.rho / s.rho_final;
    if (ratio > 250.0)
        s.rho = 0.1 * s.rho;
    else if (ratio > 16.0)
        s.rho = std::sqrt(s.rho * s.rho_final);
    else
        s.rho = s.rho_final;
    s.delta = std::fmax(0.5 * old, s.rho);
    s.failure_history <<= 1;
    if (s.verbosity >= 2)
        say(s.sink, "quadratic: rho %.3g after %d evaluations, f = %.10g, violation %.3g\n",
            s.rho, s.evaluations, s.f[s.kopt], s.violation[s.kopt]);
    if (!refit(s))
        return COBYLA_ROUNDING_DAMAGE;
    return go_on;
}

int farthest(const run_state &s, double &far)
{
    far = 0.0;
    int index = -1;
    for (int k = 0; k < s.npt; ++k) {
        const double d = distance(point(s, k), best_point(s), s.n);
        if (k != s.kopt && d > far) {
            far = d;
            index = k;
        }
    }
    return index;
}

}  // namespace quadratic
}  // namespace tamri
