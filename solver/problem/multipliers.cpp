// Estimates of the Lagrange multipliers at the end of a solve(): the
// gradients of the linear models on the method's last simplex (exact ones
// for bounds and linear rows), the constraints near their limits, and
// the multipliers that make the Lagrangian's gradient smallest, those of
// inequalities kept >= 0 (Lawson and Hanson's non-negative least squares,
// equalities' multipliers free).
#include "problem_layer.h"

#include <algorithm>
#include <cmath>
#include <limits>

TAMRI_NAMESPACE_BEGIN
namespace detail {
namespace {

/* A constraint is taken as near its limit when its value is within
 * tol_con plus this many radii times its gradient's length (in the
 * method's variables): the method's last points lie within about two
 * radii of one another. */
constexpr double activity_radii = 10.0;

/* Householder QR of n-row columns, for least squares with any number of
 * right-hand sides. A column whose part outside the span of those before
 * it is below 1e-10 of its length is left out (its unknown is 0). */
class column_qr {
public:
    void factor(std::size_t n, const std::vector<const double *> &cols)
    {
        n_ = n;
        p_ = cols.size();
        r_.assign(n * p_, 0.0);
        for (std::size_t j = 0; j < p_; ++j)
            std::copy_n(cols[j], n, r_.data() + j * n);
        used_.assign(p_, false);
        row_.assign(p_, 0);
        reflectors_.clear();
        norms_.clear();
        std::size_t rank = 0;
        for (std::size_t j = 0; j < p_ && rank < n; ++j) {
            double *col = r_.data() + j * n;
            double whole = 0.0, below = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                whole += col[i] * col[i];
            for (std::size_t i = rank; i < n; ++i)
                below += col[i] * col[i];
            const double norm = std::sqrt(below);
            if (!(norm > 1e-10 * std::sqrt(whole)))
                continue;
            std::vector<double> v(n, 0.0);
            for (std::size_t i = rank; i < n; ++i)
                v[i] = col[i];
            v[rank] -= col[rank] >= 0.0 ? -norm : norm;
            double vv = 0.0;
            for (std::size_t i = rank; i < n; ++i)
                vv += v[i] * v[i];
            reflectors_.push_back(std::move(v));
            norms_.push_back(vv);
            starts_.resize(reflectors_.size());
            starts_.back() = rank;
            for (std::size_t k = j; k < p_; ++k)
                reflect(reflectors_.size() - 1, r_.data() + k * n);
            used_[j] = true;
            row_[j] = rank++;
        }
    }

    bool used(std::size_t j) const { return used_[j]; }

    /* z (p entries) minimising |A z - b|, 0 for the columns left out. */
    void solve(const double *b, std::vector<double> &z) const
    {
        std::vector<double> y(b, b + n_);
        for (std::size_t t = 0; t < reflectors_.size(); ++t)
            reflect(t, y.data());
        z.assign(p_, 0.0);
        for (std::size_t j = p_; j-- > 0;) {
            if (!used_[j])
                continue;
            double sum = y[row_[j]];
            for (std::size_t k = j + 1; k < p_; ++k)
                if (used_[k])
                    sum -= r_[k * n_ + row_[j]] * z[k];
            z[j] = sum / r_[j * n_ + row_[j]];
        }
    }

private:
    void reflect(std::size_t t, double *y) const
    {
        const std::vector<double> &v = reflectors_[t];
        double d = 0.0;
        for (std::size_t i = starts_[t]; i < n_; ++i)
            d += v[i] * y[i];
        const double c = 2.0 * d / norms_[t];
        for (std::size_t i = starts_[t]; i < n_; ++i)
            y[i] -= c * v[i];
    }

    std::size_t n_ = 0, p_ = 0;
    std::vector<double> r_;
    std::vector<bool> used_;
    std::vector<std::size_t> row_;
    std::vector<std::vector<double>> reflectors_;
    std::vector<double> norms_;
    std::vector<std::size_t> starts_;
};

/* Lawson and Hanson's non-negative least squares on columns of unit
 * length (n each, one after another in cols), those marked free
 * unconstrained: min |G z - g| with z_j >= 0 for the others. */
std::vector<double> bounded_least_squares(std::size_t n, const std::vector<double> &cols,
                                          const std::vector<bool> &free_col,
                                          const std::vector<double> &target)
{
    const std::size_t p = free_col.size();
    std::vector<double> z(p, 0.0), zp;
    std::vector<bool> passive(free_col);
    std::vector<std::size_t> members;
    column_qr qr;
    auto passive_solve = [&] {
        members.clear();
        std::vector<const double *> picked;
        for (std::size_t j = 0; j < p; ++j)
            if (passive[j]) {
                members.push_back(j);
                picked.push_back(cols.data() + j * n);
            }
        qr.factor(n, picked);
        qr.solve(target.data(), zp);
    };
    double target_norm = 0.0;
    for (double t : target)
        target_norm += t * t;
    const double tol = 1e-12 * std::sqrt(target_norm);

    // Most often every constraint near its limit is active: the
    // unconstrained fit over all of them is then already the answer (it
    // is the least one, and it is feasible).
    passive.assign(p, true);
    passive_solve();
    bool feasible = true;
    for (std::size_t k = 0; k < members.size() && feasible; ++k)
        feasible = free_col[members[k]] || zp[k] >= 0.0;
    if (feasible) {
        for (std::size_t k = 0; k < members.size(); ++k)
            z[members[k]] = zp[k];
        return z;
    }
    passive = free_col;
    passive_solve();
    for (std::size_t k = 0; k < members.size(); ++k)
        z[members[k]] = zp[k];
    std::vector<double> res(n);
    std::vector<bool> barred(p, false);  // columns the others already span
    for (std::size_t round = 0; round < 3 * p + 3; ++round) {
        res = target;
        for (std::size_t j = 0; j < p; ++j)
            for (std::size_t i = 0; i < n; ++i)
                res[i] -= cols[j * n + i] * z[j];
        std::size_t best = p;
        double best_w = tol;
        for (std::size_t j = 0; j < p; ++j) {
            if (passive[j] || barred[j])
                continue;
            double w = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                w += cols[j * n + i] * res[i];
            if (w > best_w) {
                best_w = w;
                best = j;
            }
        }
        if (best == p)
            break;
        passive[best] = true;
        for (std::size_t inner = 0; inner <= p; ++inner) {
            passive_solve();
            if (inner == 0) {
                const std::size_t at = static_cast<std::size_t>(
                    std::find(members.begin(), members.end(), best) - members.begin());
                if (!qr.used(at)) {
                    passive[best] = false;
                    barred[best] = true;
                    break;
                }
            }
            double step = 1.0;
            bool all_positive = true;
            for (std::size_t k = 0; k < members.size(); ++k) {
                const std::size_t j = members[k];
                if (free_col[j] || zp[k] > 0.0)
                    continue;
                all_positive = false;
                const double t = z[j] / (z[j] - zp[k]);
                if (t < step)
                    step = t;
            }
            if (all_positive) {
                for (std::size_t k = 0; k < members.size(); ++k)
                    z[members[k]] = zp[k];
                break;
            }
            for (std::size_t k = 0; k < members.size(); ++k) {
                const std::size_t j = members[k];
                z[j] += step * (zp[k] - z[j]);
                if (!free_col[j] && z[j] <= 0.0) {
                    z[j] = 0.0;
                    passive[j] = false;
                }
            }
        }
    }
    return z;
}

}  // namespace

multipliers estimate_multipliers(const problem &p, const constraint_layout &layout,
                                 const final_models &models, const multiplier_scales &scales,
                                 bool honor_bounds, const double *x, double rho, double tol_con)
{
    const int m = layout.m;
    const std::size_t n = static_cast<std::size_t>(layout.n);
    const std::size_t rows = static_cast<std::size_t>(m) + 1;
    multipliers out;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto fill_all = [&](double v) {
        out.lower.assign(n, v);
        out.upper.assign(n, v);
        out.ineqlin.assign(static_cast<std::size_t>(layout.rows), v);
        out.eqlin.assign(static_cast<std::size_t>(layout.rows_eq), v);
        out.ineqnonlin.assign(static_cast<std::size_t>(layout.nonlinear), v);
        out.eqnonlin.assign(static_cast<std::size_t>(layout.nonlinear_eq), v);
    };
    fill_all(models.filled ? 0.0 : nan);
    if (!models.filled)
        return out;

    auto s = [&](std::size_t i) { return scales.x.empty() ? 1.0 : scales.x[i]; };
    auto value_scale = [&](std::size_t k) {
        if (k == rows - 1)
            return scales.f;
        return scales.con.empty() ? 1.0 : scales.con[k];
    };

    // The vertices in the user's coordinates, where they were evaluated
    // (their projections when the bounds are honored), and the models
    // interpolating the values there: row k's gradient from
    // D g = (v_j - v_pole), D's rows the vertices' offsets from the pole.
    std::vector<double> vx(n * (n + 1));
    for (std::size_t j = 0; j <= n; ++j) {
        double *v = vx.data() + j * n;
        for (std::size_t i = 0; i < n; ++i)
            v[i] = models.vertices[j * n + i] * s(i);
        if (honor_bounds)
            project_on_bounds(p, n, v, v);
    }
    const double *pole = vx.data() + n * n;
    std::vector<double> offsets(n * n);  // column i: coordinate i of each offset
    std::vector<const double *> columns(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j)
            offsets[i * n + j] = vx[j * n + i] - pole[i];
        columns[i] = offsets.data() + i * n;
    }
    column_qr qr;
    qr.factor(n, columns);
    // A coordinate the offsets do not span (every vertex projected onto
    // the same bound) leaves the slopes across that bound unknown.
    std::vector<bool> unknown(n, false);
    for (std::size_t i = 0; i < n; ++i)
        unknown[i] = !qr.used(i);
    const double *pole_values = models.values + n * rows;
    std::vector<double> gradients(n * rows), differences(n), g_k;
    for (std::size_t k = 0; k < rows; ++k) {
        const double scale = value_scale(k);
        for (std::size_t j = 0; j < n; ++j)
            differences[j] = (models.values[j * rows + k] - pole_values[k]) * scale;
        qr.solve(differences.data(), g_k);
        std::copy(g_k.begin(), g_k.end(), gradients.begin() + static_cast<std::ptrdiff_t>(k * n));
    }
    auto model_value = [&](std::size_t k) {
        double v = pole_values[k] * value_scale(k);
        for (std::size_t i = 0; i < n; ++i)
            v += gradients[k * n + i] * (x[i] - pole[i]);
        return v;
    };
    const double *gf = gradients.data() + (rows - 1) * n;

    // The candidates: each constraint's gradient (as the method's con_k
    // >= 0, the first of an equality's pair), unit length, with where its
    // multiplier goes. A bound across which the slopes are unknown takes
    // up the unknown part of the gradient (its multiplier is NaN).
    std::vector<double> cols, lengths;
    std::vector<bool> free_col;
    std::vector<double *> dest;
    std::vector<bool> unknown_dest;
    std::vector<double> g(n);
    bool all_unknown = false;
    auto consider = [&](bool equality, double value, double *where, bool across_unknown) {
        double len2 = 0.0, len2_u = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            len2 += g[i] * g[i];
            len2_u += g[i] * s(i) * g[i] * s(i);
        }
        if (!(len2 > 0.0) || !std::isfinite(len2))
            return;
        if (!equality && !(value <= tol_con + activity_radii * rho * std::sqrt(len2_u)))
            return;
        const double len = std::sqrt(len2);
        for (double t : g)
            cols.push_back(t / len);
        lengths.push_back(len);
        free_col.push_back(equality || across_unknown);
        dest.push_back(where);
        unknown_dest.push_back(across_unknown);
    };
    std::vector<bool> unknown_taken(n, false);
    std::size_t k = 0;
    for (std::size_t j = 0; j < layout.lower.size(); ++j, ++k) {
        const std::size_t i = static_cast<std::size_t>(layout.lower[j]);
        std::fill(g.begin(), g.end(), 0.0);
        g[i] = 1.0;
        const std::size_t before = dest.size();
        consider(false, x[i] - p.lower[i], &out.lower[i], unknown[i]);
        if (dest.size() > before && unknown[i])
            unknown_taken[i] = true;
    }
    for (std::size_t j = 0; j < layout.upper.size(); ++j, ++k) {
        const std::size_t i = static_cast<std::size_t>(layout.upper[j]);
        std::fill(g.begin(), g.end(), 0.0);
        g[i] = -1.0;
        const std::size_t before = dest.size();
        consider(false, p.upper[i] - x[i], &out.upper[i], unknown[i] && !unknown_taken[i]);
        if (dest.size() > before && unknown[i])
            unknown_taken[i] = true;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (unknown[i] && !unknown_taken[i])
            all_unknown = true;
    for (int r = 0; r < layout.rows; ++r, ++k) {
        const double *row = p.a.data() + static_cast<std::size_t>(r) * n;
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            g[i] = -row[i];
            sum += row[i] * x[i];
        }
        consider(false, p.b[static_cast<std::size_t>(r)] - sum,
                 &out.ineqlin[static_cast<std::size_t>(r)], false);
    }
    for (int r = 0; r < layout.rows_eq; ++r, k += 2) {
        const double *row = p.a_eq.data() + static_cast<std::size_t>(r) * n;
        for (std::size_t i = 0; i < n; ++i)
            g[i] = -row[i];
        consider(true, 0.0, &out.eqlin[static_cast<std::size_t>(r)], false);
    }
    for (int q = 0; q < layout.nonlinear; ++q, ++k) {
        std::copy_n(gradients.data() + k * n, n, g.begin());
        consider(false, model_value(k), &out.ineqnonlin[static_cast<std::size_t>(q)], false);
    }
    for (int q = 0; q < layout.nonlinear_eq; ++q, k += 2) {
        std::copy_n(gradients.data() + k * n, n, g.begin());
        consider(true, 0.0, &out.eqnonlin[static_cast<std::size_t>(q)], false);
    }

    bool finite = true;
    for (std::size_t i = 0; i < n; ++i)
        finite = finite && std::isfinite(gf[i]);
    for (double t : cols)
        finite = finite && std::isfinite(t);
    if (!finite || all_unknown) {
        fill_all(nan);
        return out;
    }
    if (dest.empty())
        return out;
    const std::vector<double> target(gf, gf + n);
    const std::vector<double> z = bounded_least_squares(n, cols, free_col, target);
    for (std::size_t j = 0; j < dest.size(); ++j) {
        const double v = z[j] / lengths[j];
        *dest[j] = unknown_dest[j] ? nan : free_col[j] ? v : std::fmax(v, 0.0);
    }
    return out;
}

}  // namespace detail
TAMRI_NAMESPACE_END
