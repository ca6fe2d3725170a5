// Estimates of the Lagrange multipliers at the end of a solve(): the
// gradients of the linear models on the method's last simplex (exact ones
// for bounds and linear rows), the constraints near their limits, and
// the multipliers that make the Lagrangian's gradient smallest, those of
// inequalities kept >= 0 (Lawson and Hanson's non-negative least squares,
// equalities' multipliers free).
//
// The cost stays a small part of the run's at any n: the models'
// gradients come from the method, from its own inverse of its simplex
// (O(n^2) each, and only for the objective and the nonlinear
// constraints; a QR of the simplex only across a fixed variable), and
// the least squares never factors a bound's gradient, a unit vector: a
// bound in the fit takes up its coordinate exactly, and only the few
// other gradients, on the coordinates left, go through a QR.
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

/* Householder QR of columns of `rows` entries, for least squares with any
 * number of right-hand sides. A column whose part outside the span of
 * those before it is below 1e-10 of its length (of whole_norm when
 * given: the length of the column it was cut from) is left out (its
 * unknown is 0). */
class column_qr {
public:
    void factor(std::size_t rows, const std::vector<const double *> &cols,
                const std::vector<double> *whole_norm = nullptr)
    {
        n_ = rows;
        p_ = cols.size();
        r_.assign(rows * p_, 0.0);
        for (std::size_t j = 0; j < p_; ++j)
            std::copy_n(cols[j], rows, r_.data() + j * rows);
        used_.assign(p_, false);
        row_.assign(p_, 0);
        reflectors_.clear();
        norms_.clear();
        starts_.clear();
        std::size_t rank = 0;
        for (std::size_t j = 0; j < p_ && rank < rows; ++j) {
            double *col = r_.data() + j * rows;
            double whole = 0.0, below = 0.0;
            for (std::size_t i = 0; i < rows; ++i)
                whole += col[i] * col[i];
            if (whole_norm != nullptr)
                whole = (*whole_norm)[j] * (*whole_norm)[j];
            for (std::size_t i = rank; i < rows; ++i)
                below += col[i] * col[i];
            const double norm = std::sqrt(below);
            if (!(norm > 1e-10 * std::sqrt(whole)))
                continue;
            std::vector<double> v(rows, 0.0);
            for (std::size_t i = rank; i < rows; ++i)
                v[i] = col[i];
            v[rank] -= col[rank] >= 0.0 ? -norm : norm;
            double vv = 0.0;
            for (std::size_t i = rank; i < rows; ++i)
                vv += v[i] * v[i];
            reflectors_.push_back(std::move(v));
            norms_.push_back(vv);
            starts_.push_back(rank);
            for (std::size_t k = j; k < p_; ++k)
                reflect(reflectors_.size() - 1, r_.data() + k * rows);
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

/* The candidates of the fit, in this order: the bounds' gradients (unit
 * vectors sign * e_coord), then the other gradients (dense, unit
 * length), each with whether its multiplier is free (an equality's, or
 * a bound's across an unknown slope) rather than >= 0. */
struct candidates {
    std::size_t n = 0;
    std::vector<std::size_t> coord;  // per bound
    std::vector<double> sign;        // per bound
    std::vector<double> dense;       // per other gradient, n entries each
    std::vector<bool> free_col;      // bounds first, then the others

    std::size_t bounds() const { return coord.size(); }
    std::size_t count() const { return free_col.size(); }
    const double *column(std::size_t g) const { return dense.data() + g * n; }
};

/* The least squares over the candidates marked passive: min |target -
 * sum z_j a_j|. A passive bound takes up its coordinate exactly (the
 * first of a variable's two, the other is left out), and the other
 * passive gradients are fitted on the coordinates left, by a QR of those
 * few columns. z (every candidate) is 0 outside the passive set and for
 * a column left out; used says which were kept. */
class passive_fit {
public:
    explicit passive_fit(const candidates &c) : c_(c) {}

    void solve(const std::vector<bool> &passive, const std::vector<double> &target,
               std::vector<double> &z, std::vector<bool> &used)
    {
        const std::size_t n = c_.n, nb = c_.bounds(), p = c_.count();
        z.assign(p, 0.0);
        used.assign(p, false);
        taker_.assign(n, nb);
        for (std::size_t j = 0; j < nb; ++j)
            if (passive[j] && taker_[c_.coord[j]] == nb) {
                taker_[c_.coord[j]] = j;
                used[j] = true;
            }
        left_.clear();
        for (std::size_t i = 0; i < n; ++i)
            if (taker_[i] == nb)
                left_.push_back(i);
        members_.clear();
        for (std::size_t j = nb; j < p; ++j)
            if (passive[j])
                members_.push_back(j);
        const std::size_t rows = left_.size();
        if (!members_.empty() && rows > 0) {
            cut_.resize(members_.size() * rows);
            std::vector<const double *> picked(members_.size());
            const std::vector<double> whole(members_.size(), 1.0);
            for (std::size_t t = 0; t < members_.size(); ++t) {
                const double *col = c_.column(members_[t] - nb);
                double *to = cut_.data() + t * rows;
                for (std::size_t r = 0; r < rows; ++r)
                    to[r] = col[left_[r]];
                picked[t] = to;
            }
            qr_.factor(rows, picked, &whole);
            rhs_.resize(rows);
            for (std::size_t r = 0; r < rows; ++r)
                rhs_[r] = target[left_[r]];
            qr_.solve(rhs_.data(), y_);
            for (std::size_t t = 0; t < members_.size(); ++t) {
                used[members_[t]] = qr_.used(t);
                z[members_[t]] = y_[t];
            }
        }
        // What the bounds take up: the target less the other gradients'
        // part, along their coordinates.
        for (std::size_t i = 0; i < n; ++i) {
            const std::size_t j = taker_[i];
            if (j == nb)
                continue;
            double v = target[i];
            for (std::size_t t = 0; t < members_.size(); ++t)
                v -= c_.column(members_[t] - nb)[i] * z[members_[t]];
            z[j] = c_.sign[j] * v;
        }
    }

private:
    const candidates &c_;
    column_qr qr_;
    std::vector<std::size_t> taker_, left_, members_;
    std::vector<double> cut_, rhs_, y_;
};

/* target - sum z_j a_j. */
void fit_residual(const candidates &c, const std::vector<double> &z,
                  const std::vector<double> &target, std::vector<double> &res)
{
    res = target;
    const std::size_t nb = c.bounds();
    for (std::size_t j = 0; j < nb; ++j)
        res[c.coord[j]] -= c.sign[j] * z[j];
    for (std::size_t j = nb; j < c.count(); ++j) {
        if (z[j] == 0.0)
            continue;
        const double *col = c.column(j - nb);
        for (std::size_t i = 0; i < c.n; ++i)
            res[i] -= col[i] * z[j];
    }
}

/* Lawson and Hanson's non-negative least squares on the candidates:
 * min |G z - target| with z_j >= 0 for those not free. */
std::vector<double> bounded_least_squares(const candidates &c, const std::vector<double> &target)
{
    const std::size_t p = c.count(), nb = c.bounds();
    const std::vector<bool> &free_col = c.free_col;
    std::vector<double> z(p, 0.0), zp;
    std::vector<bool> passive(p, true), used;
    passive_fit fit(c);
    double target_norm = 0.0;
    for (double t : target)
        target_norm += t * t;
    const double tol = 1e-12 * std::sqrt(target_norm);

    // Most often every constraint near its limit is active: the
    // unconstrained fit over all of them is then already the answer (it
    // is the least one, and it is feasible).
    fit.solve(passive, target, zp, used);
    bool feasible = true;
    for (std::size_t j = 0; j < p && feasible; ++j)
        feasible = free_col[j] || zp[j] >= 0.0;
    if (feasible)
        return zp;
    passive = free_col;
    fit.solve(passive, target, z, used);
    std::vector<double> res;
    std::vector<bool> barred(p, false);  // columns the others already span
    for (std::size_t round = 0; round < 3 * p + 3; ++round) {
        fit_residual(c, z, target, res);
        std::size_t best = p;
        double best_w = tol;
        for (std::size_t j = 0; j < p; ++j) {
            if (passive[j] || barred[j])
                continue;
            double w = 0.0;
            if (j < nb) {
                w = c.sign[j] * res[c.coord[j]];
            } else {
                const double *col = c.column(j - nb);
                for (std::size_t i = 0; i < c.n; ++i)
                    w += col[i] * res[i];
            }
            if (w > best_w) {
                best_w = w;
                best = j;
            }
        }
        if (best == p)
            break;
        passive[best] = true;
        for (std::size_t inner = 0; inner <= p; ++inner) {
            fit.solve(passive, target, zp, used);
            if (inner == 0 && !used[best]) {
                passive[best] = false;
                barred[best] = true;
                break;
            }
            double step = 1.0;
            bool all_positive = true;
            for (std::size_t j = 0; j < p; ++j) {
                if (!passive[j] || free_col[j] || zp[j] > 0.0)
                    continue;
                all_positive = false;
                const double t = z[j] / (z[j] - zp[j]);
                if (t < step)
                    step = t;
            }
            if (all_positive) {
                for (std::size_t j = 0; j < p; ++j)
                    if (passive[j])
                        z[j] = zp[j];
                break;
            }
            for (std::size_t j = 0; j < p; ++j) {
                if (!passive[j])
                    continue;
                z[j] += step * (zp[j] - z[j]);
                if (!free_col[j] && z[j] <= 0.0) {
                    z[j] = 0.0;
                    passive[j] = false;
                }
            }
        }
    }
    return z;
}

/* The same gradients by a least-squares fit on the offsets d, whatever
 * their rank: a coordinate they do not span (every vertex projected onto
 * a fixed variable's bound) is marked unknown and its slope left 0. */
void gradients_by_qr(std::size_t n, const double *d,
                     const std::vector<std::vector<double>> &differences,
                     std::vector<std::vector<double>> &gradients, std::vector<bool> &unknown)
{
    std::vector<double> columns(n * n);  // column i: coordinate i of each offset
    std::vector<const double *> cols(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (std::size_t j = 0; j < n; ++j)
            columns[i * n + j] = d[j * n + i];
        cols[i] = columns.data() + i * n;
    }
    column_qr qr;
    qr.factor(n, cols);
    unknown.assign(n, false);
    for (std::size_t i = 0; i < n; ++i)
        unknown[i] = !qr.used(i);
    gradients.assign(differences.size(), std::vector<double>());
    for (std::size_t k = 0; k < differences.size(); ++k)
        qr.solve(differences[k].data(), gradients[k]);
}

}  // namespace

multiplier_estimate estimate_multipliers(const problem &p, const constraint_layout &layout,
                                         const final_models &models,
                                         const multiplier_scales &scales, bool honor_bounds,
                                         const double *x, double rho, double tol_con)
{
    const int m = layout.m;
    const std::size_t n = static_cast<std::size_t>(layout.n);
    const std::size_t rows = static_cast<std::size_t>(m) + 1;
    multiplier_estimate estimate;
    multipliers &out = estimate.lambda;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto fill_all = [&](double v) {
        out.lower.assign(n, v);
        out.upper.assign(n, v);
        out.ineqlin.assign(static_cast<std::size_t>(layout.rows), v);
        out.eqlin.assign(static_cast<std::size_t>(layout.rows_eq), v);
        out.ineqnonlin.assign(static_cast<std::size_t>(layout.nonlinear), v);
        out.eqnonlin.assign(static_cast<std::size_t>(layout.nonlinear_eq), v);
        estimate.first_order_optimality = nan;
    };
    fill_all(models.filled ? 0.0 : nan);
    if (!models.filled)
        return estimate;

    auto s = [&](std::size_t i) { return scales.x.empty() ? 1.0 : scales.x[i]; };
    auto value_scale = [&](std::size_t k) {
        if (k == rows - 1)
            return scales.f;
        return scales.con.empty() ? 1.0 : scales.con[k];
    };

    // The rows whose gradients only the models give, as the method kept
    // them: the nonlinear constraints' (an equality's first of its pair)
    // and the objective's.
    const std::size_t first_row = static_cast<std::size_t>(models.first_row);
    const std::size_t kept = rows - first_row;
    std::vector<std::size_t> modelled;  // their places among the rows kept
    for (int q = 0; q < layout.nonlinear; ++q)
        modelled.push_back(static_cast<std::size_t>(q));
    for (int q = 0; q < layout.nonlinear_eq; ++q)
        modelled.push_back(static_cast<std::size_t>(layout.nonlinear) +
                           2 * static_cast<std::size_t>(q));
    modelled.push_back(kept - 1);
    const double *pole_values = models.values + n * kept;

    // The pole where it was evaluated (its projection when the bounds
    // are honored); s is a power of two, so x = s u and back are exact.
    std::vector<double> pole_x(n);
    for (std::size_t i = 0; i < n; ++i)
        pole_x[i] = models.pole[i] * s(i);
    if (honor_bounds)
        project_on_bounds(p, n, pole_x.data(), pole_x.data());

    std::vector<std::vector<double>> gradients(modelled.size());
    std::vector<bool> unknown(n, false);
    if (models.gradients_filled) {
        for (std::size_t t = 0; t < modelled.size(); ++t) {
            const double *g_u = models.gradients + modelled[t] * n;
            const double scale = value_scale(first_row + modelled[t]);
            gradients[t].resize(n);
            for (std::size_t i = 0; i < n; ++i)
                gradients[t][i] = g_u[i] * scale / s(i);
        }
    } else if (models.vertices_filled) {
        // The vertices where they were evaluated, as offsets from the
        // pole: a fixed variable's column of them is 0, and the slope
        // across it unknown.
        std::vector<double> d(n * n), v(n), pole_u(n);
        auto evaluated_at = [&](std::size_t j, double *to) {
            for (std::size_t i = 0; i < n; ++i)
                v[i] = models.vertices[j * n + i] * s(i);
            if (honor_bounds)
                project_on_bounds(p, n, v.data(), v.data());
            for (std::size_t i = 0; i < n; ++i)
                to[i] = v[i] / s(i);
        };
        evaluated_at(n, pole_u.data());
        for (std::size_t j = 0; j < n; ++j) {
            evaluated_at(j, d.data() + j * n);
            for (std::size_t i = 0; i < n; ++i)
                d[j * n + i] -= pole_u[i];
        }
        std::vector<std::vector<double>> differences(modelled.size(), std::vector<double>(n));
        for (std::size_t t = 0; t < modelled.size(); ++t) {
            const std::size_t k = modelled[t];
            const double scale = value_scale(first_row + k);
            for (std::size_t j = 0; j < n; ++j)
                differences[t][j] = (models.values[j * kept + k] - pole_values[k]) * scale;
        }
        gradients_by_qr(n, d.data(), differences, gradients, unknown);
        for (std::vector<double> &g : gradients)
            for (std::size_t i = 0; i < n; ++i)
                g[i] /= s(i);
    } else {
        fill_all(nan);
        return estimate;
    }
    auto model_value = [&](std::size_t t) {
        const std::size_t k = modelled[t];
        double value = pole_values[k] * value_scale(first_row + k);
        for (std::size_t i = 0; i < n; ++i)
            value += gradients[t][i] * (x[i] - pole_x[i]);
        return value;
    };
    const std::vector<double> &gf = gradients.back();

    // The candidates: each constraint's gradient (as the method's con_k
    // >= 0, the first of an equality's pair), unit length, with where its
    // multiplier goes. A bound across which the slopes are unknown takes
    // up the unknown part of the gradient (its multiplier is NaN).
    candidates c;
    c.n = n;
    std::vector<double> lengths;
    std::vector<double *> dest;
    std::vector<bool> unknown_dest;
    auto near_limit = [&](double value, double length_u) {
        return value <= tol_con + activity_radii * rho * length_u;
    };
    std::vector<bool> unknown_taken(n, false);
    std::vector<double *> also_unknown;
    auto consider_bound = [&](std::size_t i, double sign, double value, double *where) {
        if (!near_limit(value, s(i)))
            return;
        const bool across_unknown = unknown[i] && !unknown_taken[i];
        c.coord.push_back(i);
        c.sign.push_back(sign);
        c.free_col.push_back(across_unknown);
        lengths.push_back(1.0);
        dest.push_back(where);
        unknown_dest.push_back(across_unknown);
        // Both bounds of a fixed variable lie across the same unknown
        // slope: the lower one takes it up, and the upper one's estimate
        // (0 beside it) would claim a price nobody knows.
        if (unknown[i] && unknown_taken[i])
            also_unknown.push_back(where);
        if (unknown[i])
            unknown_taken[i] = true;
    };
    for (int i : layout.lower) {
        const std::size_t at = static_cast<std::size_t>(i);
        consider_bound(at, 1.0, x[at] - p.lower[at], &out.lower[at]);
    }
    for (int i : layout.upper) {
        const std::size_t at = static_cast<std::size_t>(i);
        consider_bound(at, -1.0, p.upper[at] - x[at], &out.upper[at]);
    }
    bool all_unknown = false;
    for (std::size_t i = 0; i < n; ++i)
        if (unknown[i] && !unknown_taken[i])
            all_unknown = true;
    std::vector<double> g(n);
    auto consider = [&](bool equality, double value, double *where) {
        double len2 = 0.0, len2_u = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            len2 += g[i] * g[i];
            len2_u += g[i] * s(i) * g[i] * s(i);
        }
        if (!(len2 > 0.0) || !std::isfinite(len2))
            return;
        if (!equality && !near_limit(value, std::sqrt(len2_u)))
            return;
        const double len = std::sqrt(len2);
        for (double t : g)
            c.dense.push_back(t / len);
        lengths.push_back(len);
        c.free_col.push_back(equality);
        dest.push_back(where);
        unknown_dest.push_back(false);
    };
    for (int r = 0; r < layout.rows; ++r) {
        const double *row = p.a.data() + static_cast<std::size_t>(r) * n;
        double sum = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            g[i] = -row[i];
            sum += row[i] * x[i];
        }
        consider(false, p.b[static_cast<std::size_t>(r)] - sum,
                 &out.ineqlin[static_cast<std::size_t>(r)]);
    }
    for (int r = 0; r < layout.rows_eq; ++r) {
        const double *row = p.a_eq.data() + static_cast<std::size_t>(r) * n;
        for (std::size_t i = 0; i < n; ++i)
            g[i] = -row[i];
        consider(true, 0.0, &out.eqlin[static_cast<std::size_t>(r)]);
    }
    std::size_t t = 0;
    for (int q = 0; q < layout.nonlinear; ++q, ++t) {
        g = gradients[t];
        consider(false, model_value(t), &out.ineqnonlin[static_cast<std::size_t>(q)]);
    }
    for (int q = 0; q < layout.nonlinear_eq; ++q, ++t) {
        g = gradients[t];
        consider(true, 0.0, &out.eqnonlin[static_cast<std::size_t>(q)]);
    }

    bool finite = true;
    for (std::size_t i = 0; i < n; ++i)
        finite = finite && std::isfinite(gf[i]);
    for (double e : c.dense)
        finite = finite && std::isfinite(e);
    if (!finite || all_unknown) {
        fill_all(nan);
        return estimate;
    }
    std::vector<double> z(c.count(), 0.0);
    if (c.count() > 0)
        z = bounded_least_squares(c, gf);
    // The Lagrangian's gradient with the multipliers as returned (those
    // of inequalities >= 0); along an unknown slope the bound that took
    // it up leaves nothing.
    std::vector<double> returned(z.size());
    for (std::size_t j = 0; j < dest.size(); ++j) {
        returned[j] = c.free_col[j] ? z[j] : std::fmax(z[j], 0.0);
        const double value = returned[j] / lengths[j];
        *dest[j] = unknown_dest[j] ? nan : value;
    }
    for (double *where : also_unknown)
        *where = nan;
    std::vector<double> res;
    fit_residual(c, returned, gf, res);
    double largest = 0.0;
    for (double r : res)
        largest = std::fmax(largest, std::fabs(r));
    estimate.first_order_optimality = largest;
    return estimate;
}

}  // namespace detail
TAMRI_NAMESPACE_END

TAMRI_NAMESPACE_BEGIN
namespace detail {

void make_model_room(const problem &p, const constraint_layout &layout, bool honor_bounds,
                     model_room &room)
{
    const std::size_t n = static_cast<std::size_t>(layout.n);
    const std::size_t first_row = layout.lower.size() + layout.upper.size() +
                                  static_cast<std::size_t>(layout.rows) +
                                  2 * static_cast<std::size_t>(layout.rows_eq);
    const std::size_t kept = static_cast<std::size_t>(layout.m) + 1 - first_row;
    // Not initialised: the vertices' part, written only when the method's
    // gradients will not do, then costs no memory.
    room.store.reset(new double[n + kept * (n + 1) + kept * n + n * (n + 1)]);
    final_models &models = room.models;
    models.first_row = static_cast<int>(first_row);
    models.pole = room.store.get();
    models.values = models.pole + n;
    models.gradients = models.values + kept * (n + 1);
    models.vertices = models.gradients + kept * n;
    models.want_vertices = false;
    if (honor_bounds && !p.lower.empty() && !p.upper.empty())
        for (std::size_t i = 0; i < n; ++i)
            models.want_vertices = models.want_vertices || p.lower[i] == p.upper[i];
}

}  // namespace detail
TAMRI_NAMESPACE_END
