// The last simplex and its values, copied at the end of a run, and the
// gradients of its linear models, while the inverse is at hand.
#include "final_models.h"

#include <cmath>
#include <cstddef>

#include "state.h"

namespace tamri {

namespace {

// g = the gradient whose model interpolates the differences diff_j of a
// row's values at vertex j from the pole's: g_i = sum_j diff_j W(j, i),
// then refined against the simplex itself (r = diff - S^T g, g += W^T r),
// since the inverse, updated a vertex at a time, carries the rounding of
// many updates. False when no pass brings the interpolation near
// rounding. r and dg: n each. About 2 n^2 multiply-adds, or 4 n^2 a pass
// when it refines.
bool interpolating_gradient(const solver_state &s, const double *diff, double *g, double *r,
                            double *dg)
{
    const int n = s.n;
    auto apply_inverse = [&](const double *v, double *out) {
        for (int i = 0; i < n; ++i) {
            const double *w = simplex_inv_col(s, i);
            double t = 0.0;
            for (int j = 0; j < n; ++j)
                t += v[j] * w[j];
            out[i] = t;
        }
    };
    apply_inverse(diff, g);
    double previous = HUGE_VAL;
    for (int pass = 0;; ++pass) {
        double worst = 0.0, size = 0.0;
        for (int j = 0; j < n; ++j) {
            const double *offset = simplex_col(s, j);
            double t = diff[j], a = std::fabs(diff[j]);
            for (int i = 0; i < n; ++i) {
                t -= offset[i] * g[i];
                a += std::fabs(offset[i] * g[i]);
            }
            r[j] = t;
            worst = std::fmax(worst, std::fabs(t));
            size = std::fmax(size, a);
        }
        if (!std::isfinite(worst))
            return false;
        // Far below the models' own error (of the order of the radius
        // times the curvature): most often the first product is enough.
        if (worst <= 1e-10 * size)
            return true;
        // Once a pass no longer halves r, a small one is as good as it
        // gets.
        if (pass == 4 || !(worst < 0.5 * previous))
            return worst <= 1e-8 * size;
        previous = worst;
        apply_inverse(r, dg);
        for (int i = 0; i < n; ++i)
            g[i] += dg[i];
    }
}

}  // namespace

void keep_final_models(solver_state &s, final_models &models)
{
    models.filled = false;
    models.gradients_filled = false;
    models.vertices_filled = false;
    // The first simplex is whole once its last vertex has values; later
    // steps replace a vertex only together with its values (a geometry
    // point's, or a trial's, once evaluated), so every later end has
    // whole models.
    if (s.initial_phase && !s.first_simplex_stored)
        return;
    const int n = s.n, m = s.m;
    const int kept = m + 1 - models.first_row;
    for (int i = 0; i < n; ++i)
        models.pole[i] = simplex_at(s, i, n);
    for (int j = 0; j <= n; ++j) {
        double *values = models.values + static_cast<std::ptrdiff_t>(j) * kept;
        for (int t = 0; t < kept; ++t)
            values[t] = vertex_value(s, models.first_row + t, j);
    }
    bool whole = models.gradients != nullptr && !models.want_vertices;
    double *diff = s.face_dist;
    for (int t = 0; t < kept && whole; ++t) {
        const int k = models.first_row + t;
        for (int j = 0; j < n; ++j)
            diff[j] = vertex_value(s, k, j) - vertex_value(s, k, n);
        whole = interpolating_gradient(s, diff, models.gradients + static_cast<std::ptrdiff_t>(t) * n,
                                       s.proj_dist, s.step);
    }
    models.gradients_filled = whole;
    if (!whole && models.vertices != nullptr) {
        for (int j = 0; j <= n; ++j) {
            double *vertex = models.vertices + static_cast<std::ptrdiff_t>(j) * n;
            // The simplex holds the pole and the other vertices' offsets
            // from it.
            for (int i = 0; i < n; ++i)
                vertex[i] =
                    j == n ? simplex_at(s, i, n) : simplex_at(s, i, n) + simplex_at(s, i, j);
        }
        models.vertices_filled = true;
    }
    models.filled = true;
}

}  // namespace tamri
