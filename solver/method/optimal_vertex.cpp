// The optimal-vertex step (pole selection, accuracy test of the inverse,
// linear models, acceptability test) and the geometry step that repairs
// an unacceptable simplex.
#include <cmath>
#include <initializer_list>

#include "box.h"
#include "kernels.h"
#include "state.h"

namespace tamri {

namespace {

// Index of the vertex of least merit. Ties keep the earlier candidate,
// except that with a zero penalty a strictly smaller violation wins.
int best_vertex(const solver_state &s)
{
    const int n = s.n, m = s.m;
    int best = n;
    double best_merit = vertex_merit(s, n);
    for (int j = 0; j < n; ++j) {
        const double merit = vertex_merit(s, j);
        if (merit < best_merit) {
            best = j;
            best_merit = merit;
        } else if (merit == best_merit && s.parmu == 0.0 &&
                   vertex_value(s, m + 1, best) > vertex_value(s, m + 1, j)) {
            best = j;
        }
    }
    return best;
}

// Vertex best becomes the pole; the old pole becomes vertex best with the
// negated offset. Only row best of the inverse changes.
void switch_pole(solver_state &s, int best)
{
    const int n = s.n;
    double *a = vertex_col(s, best);
    double *b = vertex_col(s, n);
    for (int k = 0; k < s.m + 2; ++k) {
        const double t = a[k];
        a[k] = b[k];
        b[k] = t;
    }
    for (int i = 0; i < n; ++i) {
        const double t = simplex_at(s, i, best);
        simplex_at(s, i, best) = 0.0;
        simplex_at(s, i, n) = simplex_at(s, i, n) + t;
        for (int k = 0; k < n; ++k)
            simplex_at(s, i, k) = simplex_at(s, i, k) - t;
        const double *inv_col = simplex_inv_col(s, i);
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            sum += inv_col[k];
        simplex_inv_at(s, best, i) = -sum;
    }
}

// Largest entry of |simplex_inv * offsets - I|. The product goes to
// lp_work (free at this point), each entry summing its terms in ascending
// k. The entries are defined to be scanned row by row, a value replacing
// the maximum unless the maximum is >= it. Without NaN that is the largest
// magnitude, whatever order finds it; a NaN entry replaces the maximum and
// is replaced by the next entry, so then the scan runs as defined.
double inverse_error(const solver_state &s)
{
    const int n = s.n;
    const std::ptrdiff_t nn = n;
    double *product = s.lp_work;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            product[i + j * nn] = (i == j) ? -1.0 : 0.0;
    const kernel_set &k = kernels();
    k.product_add(n, n, n, s.simplex_inv, nn, s.simplex, nn, product, nn);
    bool has_nan = false;
    const double largest = k.max_abs(product, nn * nn, &has_nan);
    if (!has_nan)
        return largest;
    double error = 0.0;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            double t = product[i + j * nn];
            if (!(t >= 0.0))
                t = -t;
            if (!(error >= t))
                error = t;
        }
    }
    return error;
}

// Gradients of the linear interpolants on the current simplex, and the
// right-hand side of the linear program in cur_values. lp_work serves as
// scratch.
void build_linear_models(solver_state &s)
{
    const int n = s.n, m = s.m;
    for (int k = 0; k <= m; ++k)
        s.cur_values[k] = -vertex_value(s, k, n);
    kernels().model_gradients(m + 1, n, s.vertex_values, m + 2, s.cur_values, s.simplex_inv,
                              s.lin_grad, s.lp_work);
    // The objective's column holds minus its gradient.
    double *objective = lin_grad_col(s, m);
    for (int i = 0; i < n; ++i)
        objective[i] = -objective[i];
}

// Neither too flat (vertex too near its opposite face) nor too long (vertex
// too far from the pole) for the current radius.
void test_acceptability(solver_state &s)
{
    const int n = s.n;
    s.min_face_dist = s.rho * 0.25;
    s.max_edge_len = s.rho * 2.1;
    s.simplex_ok = true;
    // Row sums of squares, accumulated column by column in ascending k.
    for (int j = 0; j < n; ++j)
        s.face_dist[j] = 0.0;
    for (int k = 0; k < n; ++k) {
        const double *inv_col = simplex_inv_col(s, k);
        for (int j = 0; j < n; ++j)
            s.face_dist[j] += inv_col[j] * inv_col[j];
    }
    for (int j = 0; j < n; ++j) {
        s.face_dist[j] = 1.0 / std::sqrt(s.face_dist[j]);
        const double *offset = simplex_col(s, j);
        double sum = 0.0;
        for (int k = 0; k < n; ++k)
            sum += offset[k] * offset[k];
        s.edge_len[j] = std::sqrt(sum);
        if (s.min_face_dist > s.face_dist[j])
            s.simplex_ok = false;
        else if (s.edge_len[j] > s.max_edge_len)
            s.simplex_ok = false;
    }
}

// Whether the pole moved to vertex best stays finite: an offset that
// overflowed in an earlier switch would carry the pole out of range.
bool new_pole_is_finite(const solver_state &s, int best)
{
    for (int i = 0; i < s.n; ++i)
        if (!std::isfinite(simplex_at(s, i, s.n) + simplex_at(s, i, best)))
            return false;
    return true;
}

// The geometry offset for vertex d when s.step leaves the bounds: among
// the step and its opposite, each shortened to stay inside or with the
// coordinates that leave cut at their bounds, the one that moves vertex d
// farthest from its opposite face (its product with row d of the
// inverse); false when none moves it at all.
bool step_into_box(solver_state &s, int d)
{
    const int n = s.n;
    auto reach = [&](const double *v) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += simplex_inv_at(s, d, i) * v[i];
        return std::fabs(sum);
    };
    const double full = reach(s.step);
    if (!(full > 0.0))
        return false;
    double best = 0.0, best_sign = 1.0;
    bool best_cut = false;
    for (double sign : {1.0, -1.0}) {
        for (int i = 0; i < n; ++i)
            s.proj_dist[i] = sign * s.step[i];
        const double shortened = box_fraction(s, s.proj_dist);
        if (shortened > best) {
            best = shortened;
            best_sign = sign;
            best_cut = false;
        }
        clip_step(s, s.proj_dist);
        const double cut = reach(s.proj_dist) / full;
        if (cut > best) {
            best = cut;
            best_sign = sign;
            best_cut = true;
        }
    }
    if (!(best > 0.0))
        return false;
    for (int i = 0; i < n; ++i)
        s.step[i] = best_sign * s.step[i];
    if (best_cut)
        clip_step(s, s.step);
    else
        for (int i = 0; i < n; ++i)
            s.step[i] = best * s.step[i];
    return true;
}

}  // namespace

next_step optimal_vertex_step(solver_state &s)
{
    const int best = best_vertex(s);
    if (best < s.n) {
        if (!new_pole_is_finite(s, best)) {
            s.result = COBYLA_NONFINITE_VALUES;
            return next_step::finish;
        }
        switch_pole(s, best);
    }

    if (inverse_error(s) > 0.1) {
        s.result = COBYLA_ROUNDING_DAMAGE;
        return next_step::finish;
    }
    build_linear_models(s);
    test_acceptability(s);
    if (s.trial_pending || s.simplex_ok)
        return next_step::trust_region;
    return next_step::geometry;
}

next_step geometry_step(solver_state &s)
{
    const int n = s.n, m = s.m;

    // The longest edge beyond 2.1 rho, else the vertex nearest its face.
    int drop = 0;
    double t = s.max_edge_len;
    for (int j = 0; j < n; ++j) {
        if (s.edge_len[j] > t) {
            drop = j + 1;
            t = s.edge_len[j];
        }
    }
    if (drop == 0) {
        for (int j = 0; j < n; ++j) {
            if (t > s.face_dist[j]) {
                drop = j + 1;
                t = s.face_dist[j];
            }
        }
    }
    s.drop_index = drop;
    const int d = drop - 1;

    // Normal to the opposite face, length rho/2.
    const double len = (s.rho * 0.5) * s.face_dist[d];
    for (int i = 0; i < n; ++i)
        s.step[i] = len * simplex_inv_at(s, d, i);

    // Largest violations that the models predict at pole + step and at
    // pole - step; sum ends as the objective row's product.
    double cv_plus = 0.0, cv_minus = 0.0, sum = 0.0;
    for (int k = 0; k <= m; ++k) {
        const double *grad = lin_grad_col(s, k);
        sum = 0.0;
        for (int i = 0; i < n; ++i)
            sum += grad[i] * s.step[i];
        if (k < m) {
            double v = -sum - vertex_value(s, k, n);
            if (!(cv_plus >= v))
                cv_plus = v;
            v = sum - vertex_value(s, k, n);
            if (!(cv_minus >= v))
                cv_minus = v;
        }
    }
    const double step_sign = (s.parmu * (cv_plus - cv_minus) > sum + sum) ? -1.0 : 1.0;

    for (int i = 0; i < n; ++i)
        s.step[i] = step_sign * s.step[i];
    s.tries = 0;
    if ((s.lower != nullptr || s.upper != nullptr) && !offset_in_box(s, s.step) &&
        !step_into_box(s, d)) {
        // Nowhere inside does this vertex get away from its face.
        s.trial_pending = false;
        return reduce_radius(s);
    }
    // The vertex itself changes once its point has values (evaluation_step).
    const double *pole = simplex_col(s, n);
    for (int j = 0; j < n; ++j)
        s.x[j] = pole[j] + s.step[j];
    hold_point(s, s.x);
    return next_step::evaluate;
}

}  // namespace tamri
