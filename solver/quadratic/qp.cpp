#include "quadratic/qp.h"

#include <cmath>

#include "quadratic/dense.h"

namespace tamri {
namespace quadratic {

long long qp_doubles(int nv)
{
    const long long v = nv;
    return 2 * v * v + 4 * v + 1;
}

long long qp_ints(int nv, int rows)
{
    return static_cast<long long>(nv) + rows;
}

void carve_qp(qp_workspace &w, int nv, int rows, double *doubles, int *ints)
{
    const long long v = nv;
    w.j = doubles;
    w.r = w.j + v * v;
    w.d = w.r + v * v;
    w.dir = w.d + v;
    w.rv = w.dir + v;
    w.u = w.rv + v;
    w.active = ints;
    w.is_active = ints + nv;
    (void)rows;
}

namespace {

// A rotation (c, s) that takes (a, b) to (hypot, 0).
void rotation(double a, double b, double &c, double &s, double &h)
{
    h = std::hypot(a, b);
    if (h == 0.0) {
        c = 1.0;
        s = 0.0;
    } else {
        c = a / h;
        s = b / h;
    }
}

// Columns i and k of J (nv x nv) rotated: J_i' = c J_i + s J_k,
// J_k' = -s J_i + c J_k.
void rotate_columns(double *j, int nv, int i, int k, double c, double s)
{
    for (int row = 0; row < nv; ++row) {
        const double a = j[row * nv + i], b = j[row * nv + k];
        j[row * nv + i] = c * a + s * b;
        j[row * nv + k] = -s * a + c * b;
    }
}

// d = J' n.
void project(const double *j, int nv, const double *normal, double *d)
{
    for (int k = 0; k < nv; ++k) {
        double sum = 0.0;
        for (int i = 0; i < nv; ++i)
            sum += j[i * nv + k] * normal[i];
        d[k] = sum;
    }
}

}  // namespace

qp_status solve_qp(int nv, const double *l, const double *q, int rows, const double *c,
                   const double *b, double *z, double *lambda, qp_workspace &w)
{
    double *j = w.j, *r = w.r, *d = w.d, *dir = w.dir, *rv = w.rv, *u = w.u;
    // J = L^-T: upper triangular, J J' = Q^-1.
    for (int k = 0; k < nv * nv; ++k)
        j[k] = 0.0;
    for (int col = 0; col < nv; ++col) {
        // Solve L' x = e_col by back substitution: x is column col of J.
        for (int i = nv - 1; i >= 0; --i) {
            double sum = i == col ? 1.0 : 0.0;
            for (int k = i + 1; k < nv; ++k)
                sum -= l[k * nv + i] * j[k * nv + col];
            j[i * nv + col] = sum / l[i * nv + i];
        }
    }
    // z = -J J' q.
    project(j, nv, q, d);
    for (int i = 0; i < nv; ++i) {
        double sum = 0.0;
        for (int k = 0; k < nv; ++k)
            sum += j[i * nv + k] * d[k];
        z[i] = -sum;
    }
    for (int i = 0; i < rows; ++i) {
        w.is_active[i] = 0;
        lambda[i] = 0.0;
    }
    int active = 0;
    const int limit = 20 * (rows + nv) + 100;
    int steps = 0;
    for (;;) {
        // The most violated row, relative to its norm.
        int p = -1;
        double worst = 0.0;
        double zmax = max_abs(z, nv);
        for (int i = 0; i < rows; ++i) {
            if (w.is_active[i])
                continue;
            const double *row = c + static_cast<long long>(i) * nv;
            double norm = 0.0;
            for (int k = 0; k < nv; ++k)
                norm += std::fabs(row[k]);
            if (norm == 0.0)
                continue;
            const double slack = dot(row, z, nv) - b[i];
            const double tol = 1e-13 * (std::fabs(b[i]) + norm * zmax) + 1e-300;
            if (slack < -tol && slack / norm < worst) {
                worst = slack / norm;
                p = i;
            }
        }
        if (p < 0)
            break;
        const double *normal = c + static_cast<long long>(p) * nv;
        double u_plus = 0.0;
        for (;;) {
            if (++steps > limit)
                return qp_status::stalled;
            project(j, nv, normal, d);
            double total = 0.0, free_part = 0.0;
            for (int k = 0; k < nv; ++k)
                total += d[k] * d[k];
            for (int k = active; k < nv; ++k)
                free_part += d[k] * d[k];
            for (int i = 0; i < nv; ++i) {
                double sum = 0.0;
                for (int k = active; k < nv; ++k)
                    sum += j[i * nv + k] * d[k];
                dir[i] = sum;
            }
            for (int i = active - 1; i >= 0; --i) {
                double sum = d[i];
                for (int k = i + 1; k < active; ++k)
                    sum -= r[i * nv + k] * rv[k];
                rv[i] = sum / r[i * nv + i];
            }
            double t1 = HUGE_VAL;
            int leave = -1;
            for (int i = 0; i < active; ++i)
                if (rv[i] > 0.0) {
                    const double t = u[i] / rv[i];
                    if (t < t1) {
                        t1 = t;
                        leave = i;
                    }
                }
            const bool dependent = !(free_part > 1e-22 * total);
            const double slack = dot(normal, z, nv) - b[p];
            const double t2 = dependent ? HUGE_VAL : -slack / free_part;
            const double t = t1 < t2 ? t1 : t2;
            if (t == HUGE_VAL)
                return qp_status::infeasible;
            if (!dependent)
                for (int i = 0; i < nv; ++i)
                    z[i] += t * dir[i];
            for (int i = 0; i < active; ++i)
                u[i] -= t * rv[i];
            u_plus += t;
            if (!dependent && t2 <= t1) {
                // Add p: rotate d's tail into its entry `active`.
                for (int k = nv - 1; k > active; --k) {
                    double cs, sn, h;
                    rotation(d[k - 1], d[k], cs, sn, h);
                    d[k - 1] = h;
                    d[k] = 0.0;
                    rotate_columns(j, nv, k - 1, k, cs, sn);
                }
                for (int i = 0; i <= active; ++i)
                    r[i * nv + active] = d[i];
                w.active[active] = p;
                u[active] = u_plus;
                w.is_active[p] = 1;
                ++active;
                break;
            }
            // Drop the active row `leave` and make R triangular again.
            w.is_active[w.active[leave]] = 0;
            for (int col = leave; col < active - 1; ++col) {
                for (int i = 0; i < active; ++i)
                    r[i * nv + col] = r[i * nv + col + 1];
                w.active[col] = w.active[col + 1];
                u[col] = u[col + 1];
            }
            --active;
            for (int k = leave; k < active; ++k) {
                double cs, sn, h;
                rotation(r[k * nv + k], r[(k + 1) * nv + k], cs, sn, h);
                for (int col = k; col < active; ++col) {
                    const double x = r[k * nv + col], y = r[(k + 1) * nv + col];
                    r[k * nv + col] = cs * x + sn * y;
                    r[(k + 1) * nv + col] = -sn * x + cs * y;
                }
                rotate_columns(j, nv, k, k + 1, cs, sn);
            }
        }
    }
    for (int i = 0; i < active; ++i)
        lambda[w.active[i]] = u[i];
    return qp_status::solved;
}

}  // namespace quadratic
}  // namespace tamri
