#include "quadratic/step.h"

#include <cmath>

#include "quadratic/dense.h"

namespace tamri {
namespace quadratic {

double violation_of(const double *c, int m)
{
    double v = 0.0;
    for (int k = 0; k < m; ++k) {
        if (std::isnan(c[k]))
            return c[k];
        v = std::fmax(v, -c[k]);
    }
    return v;
}

namespace {

// The model Hessian of the Lagrangian f - sum lambda_k c_k.
void lagrangian_hessian(run_state &s)
{
    const int n = s.n;
    const quadratic_model fm = model(s, 0);
    for (int k = 0; k < n * n; ++k)
        s.hessian[k] = fm.h[k];
    for (int i = 0; i < s.m; ++i) {
        const double l = s.lambda[i];
        if (!(l > 0.0))
            continue;
        const quadratic_model cm = model(s, 1 + i);
        for (int k = 0; k < n * n; ++k)
            s.hessian[k] -= l * cm.h[k];
    }
}

// Q = [B + sigma I, 0; 0, eps] factored into s.qp_l, sigma the least of
// a rising sequence that makes it positive definite: the step then
// minimises a convex model, which an indefinite one is shifted into.
bool convex_factor(run_state &s, double eps, double &sigma)
{
    const int n = s.n, nv = s.nv;
    double scale = max_abs(s.hessian, n * n) + max_abs(model(s, 0).g, n) / s.delta;
    if (!(scale > 0.0))
        scale = 1.0;
    sigma = 0.0;
    for (int attempt = 0; attempt < 16; ++attempt) {
        for (int i = 0; i < nv * nv; ++i)
            s.qp_l[i] = 0.0;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j)
                s.qp_l[i * nv + j] = s.hessian[i * n + j];
            s.qp_l[i * nv + i] += sigma;
        }
        if (nv > n)
            s.qp_l[n * nv + n] = eps;
        if (cholesky(s.qp_l, nv))
            return true;
        sigma = attempt == 0 ? 1e-10 * scale : 10.0 * sigma;
    }
    return false;
}

// The subproblem's rows: linearised constraints (with v), v >= 0, then
// the box lo <= d <= hi.
void fill_rows(run_state &s, const double *curvature)
{
    const int n = s.n, m = s.m, nv = s.nv;
    const double *x = best_point(s);
    const double *cvals = s.c + s.kopt * m;
    for (int k = 0; k < s.rows * nv; ++k)
        s.qp_c[k] = 0.0;
    int row = 0;
    for (int i = 0; i < m; ++i, ++row) {
        const double *a = model(s, 1 + i).g;
        for (int j = 0; j < n; ++j)
            s.qp_c[row * nv + j] = a[j];
        s.qp_c[row * nv + n] = 1.0;
        s.qp_b[row] = -cvals[i] - (curvature != nullptr ? curvature[i] : 0.0);
    }
    if (m > 0) {
        s.qp_c[row * nv + n] = 1.0;
        s.qp_b[row] = 0.0;
        ++row;
    }
    for (int j = 0; j < n; ++j) {
        double lo = -s.delta, hi = s.delta;
        if (s.lower != nullptr && s.lower[j] < s.upper[j]) {
            lo = std::fmax(lo, s.lower[j] - x[j]);
            hi = std::fmin(hi, s.upper[j] - x[j]);
        }
        s.qp_c[row * nv + j] = 1.0;
        s.qp_b[row++] = lo;
        s.qp_c[row * nv + j] = -1.0;
        s.qp_b[row++] = -hi;
    }
}

}  // namespace

step_outcome sqp_step(run_state &s)
{
    const int n = s.n, m = s.m, nv = s.nv;
    step_outcome out;
    const quadratic_model fm = model(s, 0);
    const double *cvals = s.c + s.kopt * m;
    out.violation = violation_of(cvals, m);
    lagrangian_hessian(s);

    // The penalty on v: far above the multipliers expected (|g| / |a|),
    // and raised below when they reach it while v > 0.
    double gnorm = 0.0, anorm = 0.0;
    for (int j = 0; j < n; ++j)
        gnorm += fm.g[j] * fm.g[j];
    gnorm = std::sqrt(gnorm);
    for (int i = 0; i < m; ++i) {
        const double *a = model(s, 1 + i).g;
        double sum = 0.0;
        for (int j = 0; j < n; ++j)
            sum += a[j] * a[j];
        anorm = std::fmax(anorm, std::sqrt(sum));
    }
    double mu_qp = std::fmax(10.0 * s.mu, 100.0 * gnorm / (anorm > 0.0 ? anorm : 1.0));
    if (!(mu_qp > 0.0))
        mu_qp = 1.0;

    for (int j = 0; j < n; ++j)
        s.qp_q[j] = fm.g[j];
    fill_rows(s, nullptr);
    double sigma = 0.0;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const double eps = mu_qp * 1e-6 / std::fmax(out.violation, s.rho);
        if (!convex_factor(s, eps, sigma))
            return out;
        if (nv > n)
            s.qp_q[n] = mu_qp;
        if (solve_qp(nv, s.qp_l, s.qp_q, s.rows, s.qp_c, s.qp_b, s.qp_z, s.qp_lambda, s.qp) !=
            qp_status::solved)
            return out;
        double sum = 0.0;
        for (int i = 0; i < m; ++i)
            sum += s.qp_lambda[i];
        out.multiplier_sum = sum;
        const double v = nv > n ? s.qp_z[n] : 0.0;
        if (!(v > 0.0) || sum < 0.9 * mu_qp)
            break;
        mu_qp *= 100.0;
    }
    for (int j = 0; j < n; ++j)
        s.step[j] = s.qp_z[j];
    // Multipliers held at the penalty (the linearisation unsatisfiable
    // in the box) say nothing of the curvature: the Lagrangian keeps the
    // last ones that did.
    if (!(nv > n && s.qp_z[n] > 1e-12 * std::fmax(1.0, out.violation)))
        for (int i = 0; i < m; ++i)
            s.lambda[i] = s.qp_lambda[i];

    // The uncorrected step's model change (with the shift sigma, the
    // model the subproblem minimised) and linearised violation.
    double change = dot(fm.g, s.step, n);
    double quad = 0.0;
    for (int i = 0; i < n; ++i) {
        double row = sigma * s.step[i];
        for (int j = 0; j < n; ++j)
            row += s.hessian[i * n + j] * s.step[j];
        quad += s.step[i] * row;
    }
    out.model_change = change + 0.5 * quad;
    double lin = 0.0;
    for (int i = 0; i < m; ++i)
        lin = std::fmax(lin, -(cvals[i] + dot(model(s, 1 + i).g, s.step, n)));
    out.linear_violation = lin;
    for (int j = 0; j < n; ++j)
        if (!std::isfinite(s.step[j]))
            return out;
    out.ok = true;

    // The correction: the constraints' model curvature along the step
    // moves their linearisation, and the same subproblem solved again
    // keeps the step on their curved boundaries.
    if (m > 0 && max_abs(s.step, n) > 0.0) {
        double *curvature = s.changes;  // m + 1 entries, free here
        bool curved = false;
        for (int i = 0; i < m; ++i) {
            const double *h = model(s, 1 + i).h;
            double q = 0.0;
            for (int a = 0; a < n; ++a)
                q += s.step[a] * dot(h + a * n, s.step, n);
            curvature[i] = 0.5 * q;
            curved = curved || std::fabs(curvature[i]) > 1e-14 * (std::fabs(cvals[i]) + 1.0);
        }
        if (curved) {
            fill_rows(s, curvature);
            if (solve_qp(nv, s.qp_l, s.qp_q, s.rows, s.qp_c, s.qp_b, s.qp_z, s.qp_lambda,
                         s.qp) == qp_status::solved) {
                bool finite = true;
                for (int j = 0; j < n; ++j)
                    finite = finite && std::isfinite(s.qp_z[j]);
                if (finite)
                    for (int j = 0; j < n; ++j)
                        s.step[j] = s.qp_z[j];
            }
        }
    }
    return out;
}

}  // namespace quadratic
}  // namespace tamri
