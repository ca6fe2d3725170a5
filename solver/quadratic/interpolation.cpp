#include "quadratic/interpolation.h"

#include "quadratic/dense.h"

#include <cmath>

namespace tamri {
namespace quadratic {

namespace {

// |W H e_t - e_t| relative to the size of the products summed.
double column_residual(const interpolation_set &s, int t)
{
    const int size = s.size;
    double worst = 0.0, magnitude = 0.0;
    for (int k = 0; k < size; ++k) {
        double sum = 0.0, terms = 0.0;
        const double *row = s.w + k * size;
        for (int l = 0; l < size; ++l) {
            sum += row[l] * s.inverse[l * size + t];
            terms += std::fabs(row[l] * s.inverse[l * size + t]);
        }
        worst = std::fmax(worst, std::fabs(sum - (k == t ? 1.0 : 0.0)));
        magnitude = std::fmax(magnitude, terms);
    }
    return worst / std::fmax(1.0, magnitude);
}

}  // namespace

bool rebuild(interpolation_set &s, const double *base)
{
    const int n = s.n, npt = s.npt, size = s.size;
    for (int i = 0; i < n; ++i)
        s.base[i] = base[i];
    double longest = 0.0;
    for (int k = 0; k < npt; ++k) {
        double sum = 0.0;
        for (int i = 0; i < n; ++i) {
            const double v = s.points[k * n + i] - base[i];
            sum += v * v;
        }
        longest = std::fmax(longest, std::sqrt(sum));
    }
    s.scale = longest > 0.0 ? longest : 1.0;
    for (int k = 0; k < npt; ++k)
        for (int i = 0; i < n; ++i)
            s.offsets[k * n + i] = (s.points[k * n + i] - base[i]) / s.scale;
    for (int k = 0; k < size * size; ++k)
        s.w[k] = 0.0;
    for (int k = 0; k < npt; ++k) {
        const double *yk = s.offsets + k * n;
        for (int l = 0; l <= k; ++l) {
            const double p = dot(yk, s.offsets + l * n, n);
            s.gram[k * npt + l] = s.gram[l * npt + k] = p;
            s.w[k * size + l] = s.w[l * size + k] = 0.5 * p * p;
        }
        s.w[k * size + npt] = s.w[npt * size + k] = 1.0;
        for (int i = 0; i < n; ++i)
            s.w[k * size + npt + 1 + i] = s.w[(npt + 1 + i) * size + k] = yk[i];
    }
    if (!invert(s.w, size, s.inverse, s.lu, s.pivots))
        return false;
    s.accuracy = column_residual(s, 0);
    return true;
}

bool replace_point(interpolation_set &s, int t, const double *z)
{
    const int n = s.n, npt = s.npt, size = s.size;
    double *w = s.spare, *hw = s.spare + size;
    double *p = s.column, *column = s.product;  // free scratch here
    double *zb = w + npt + 1;
    double zz = 0.0;
    for (int i = 0; i < n; ++i) {
        zb[i] = (z[i] - s.base[i]) / s.scale;
        zz += zb[i] * zb[i];
    }
    double *inner = s.inner;
    // A point the set holds already (a step held on a bound where
    // another point was) would make W singular, which rounding can hide
    // from the test of sigma below.
    for (int k = 0; k < npt; ++k) {
        if (k == t)
            continue;
        double apart = 0.0;
        for (int i = 0; i < n; ++i)
            apart = std::fmax(apart, std::fabs(zb[i] - s.offsets[k * n + i]));
        if (!(apart > 1e-10))
            return false;
    }
    // w = w(z) against the points as they are (point t still the old
    // one), as lagrange_values forms it.
    for (int k = 0; k < npt; ++k) {
        const double v = dot(s.offsets + k * n, zb, n);
        inner[k] = v;
        w[k] = 0.5 * v * v;
    }
    w[npt] = 1.0;
    for (int k = 0; k < size; ++k) {
        p[k] = s.inverse[k * size + t];
        hw[k] = dot(s.inverse + k * size, w, size);
    }
    // H' = H + (alpha v v' - beta p p' + tau (p v' + v p')) / sigma with
    // p = H e_t, v = e_t - H w, alpha = H_tt, tau = (H w)_t, beta =
    // |z - b|^4 / 2 - w'H w and sigma = alpha beta + tau^2 = det W' / det
    // W. alpha and beta are never negative, so sigma is a sum and keeps
    // its digits; the same determinant formed as a difference of products
    // of the 2 x 2 Woodbury matrix loses them as the set nears
    // degeneracy, and the inverse drifts.
    const double alpha = p[t], tau = hw[t];
    const double beta = 0.5 * zz * zz - dot(w, hw, size);
    const double sigma = alpha * beta + tau * tau;
    const double magnitude = std::fabs(alpha * beta) + tau * tau;
    if (!(std::fabs(sigma) > 1e-12 * magnitude) || !std::isfinite(sigma))
        return false;
    double *v = hw;
    for (int k = 0; k < size; ++k)
        v[k] = (k == t ? 1.0 : 0.0) - hw[k];
    const double a = alpha / sigma, b = -beta / sigma, c = tau / sigma;
    for (int k = 0; k < size; ++k) {
        double *row = s.inverse + k * size;
        const double vk = v[k], pk = p[k];
        for (int l = 0; l < size; ++l)
            row[l] += a * vk * v[l] + b * pk * p[l] + c * (pk * v[l] + vk * p[l]);
    }
    // W's row and column t for the new point.
    for (int k = 0; k < size; ++k)
        column[k] = w[k];
    inner[t] = zz;
    column[t] = 0.5 * zz * zz;
    for (int k = 0; k < size; ++k)
        s.w[k * size + t] = s.w[t * size + k] = column[k];
    for (int i = 0; i < n; ++i) {
        s.points[t * n + i] = z[i];
        s.offsets[t * n + i] = zb[i];
    }
    for (int k = 0; k < npt; ++k)
        s.gram[k * npt + t] = s.gram[t * npt + k] = inner[k];
    // W' H' e_t = e_t about as well as an inverse formed afresh would
    // have it, or H' is formed again.
    if (!(column_residual(s, t) <= std::fmax(1e-10, 100.0 * s.accuracy))) {
        if (!invert(s.w, size, s.inverse, s.lu, s.pivots))
            return false;
        s.accuracy = column_residual(s, t);
    }
    return true;
}

void lagrange_values(interpolation_set &s, const double *z)
{
    const int n = s.n, npt = s.npt, size = s.size;
    double *zb = s.column + npt + 1;
    for (int i = 0; i < n; ++i)
        zb[i] = (z[i] - s.base[i]) / s.scale;
    for (int k = 0; k < npt; ++k) {
        const double p = dot(s.offsets + k * n, zb, n);
        s.column[k] = 0.5 * p * p;
    }
    s.column[npt] = 1.0;
    for (int t = 0; t < size; ++t)
        s.product[t] = dot(s.inverse + t * size, s.column, size);
}

double replacement_ratio(const interpolation_set &s, const double *z, int t)
{
    const int n = s.n, size = s.size;
    double zz = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = (z[i] - s.base[i]) / s.scale;
        zz += v * v;
    }
    const double beta = 0.5 * zz * zz - dot(s.column, s.product, size);
    const double tau = s.product[t];
    return s.inverse[t * size + t] * beta + tau * tau;
}

void lagrange_along_lines(const interpolation_set &s, int t, int from, const double *beta,
                          double *out, double *linear)
{
    const int n = s.n, npt = s.npt, size = s.size;
    const double *h = s.inverse + t * size;
    for (int j = 0; j < npt; ++j)
        linear[j] = dot(h + npt + 1, s.offsets + j * n, n);
    const double *g_from = s.gram + from * npt;
    for (int j = 0; j < npt; ++j) {
        const double b = beta[j];
        const double *g_j = s.gram + j * npt;
        double quad = 0.0;
        for (int k = 0; k < npt; ++k) {
            const double p = g_from[k] + b * (g_j[k] - g_from[k]);
            quad += h[k] * (0.5 * p * p);
        }
        out[j] = h[npt] + (linear[from] + b * (linear[j] - linear[from])) + quad;
    }
}

double lagrange_value(const interpolation_set &s, int t, const double *z)
{
    const int n = s.n, npt = s.npt, size = s.size;
    const double *h = s.inverse + t * size;  // row t = column t
    double quad = 0.0, lin = 0.0;
    for (int k = 0; k < npt; ++k) {
        double p = 0.0;
        for (int i = 0; i < n; ++i)
            p += s.offsets[k * n + i] * ((z[i] - s.base[i]) / s.scale);
        quad += h[k] * (0.5 * p * p);
    }
    for (int i = 0; i < n; ++i)
        lin += h[npt + 1 + i] * ((z[i] - s.base[i]) / s.scale);
    return h[npt] + lin + quad;
}

void lagrange_gradient(const interpolation_set &s, int t, const double *z, double *grad,
                       double *scratch)
{
    const int n = s.n, npt = s.npt, size = s.size;
    const double *h = s.inverse + t * size;
    for (int i = 0; i < n; ++i) {
        scratch[i] = (z[i] - s.base[i]) / s.scale;
        grad[i] = h[npt + 1 + i];
    }
    for (int k = 0; k < npt; ++k) {
        const double *yk = s.offsets + k * n;
        const double weight = h[k] * dot(yk, scratch, n);
        for (int i = 0; i < n; ++i)
            grad[i] += weight * yk[i];
    }
    for (int i = 0; i < n; ++i)
        grad[i] /= s.scale;
}

namespace {

// The correction D(x) = c + g'u + sum_k lambda_k (o_k'u)^2 / 2 in the
// scaled offsets o_k and u = (x - b) / scale, added to a model referred
// to another point in the unscaled variables.
void apply(const interpolation_set &s, quadratic_model &model, const double *reference,
           const double *coefficients)
{
    const int n = s.n, npt = s.npt;
    const double inv = 1.0 / s.scale, inv2 = inv * inv;
    double value = coefficients[npt];
    for (int i = 0; i < n; ++i) {
        const double e = (reference[i] - s.base[i]) * inv;
        value += coefficients[npt + 1 + i] * e;
        model.g[i] += coefficients[npt + 1 + i] * inv;
    }
    for (int k = 0; k < npt; ++k) {
        const double lambda = coefficients[k];
        if (lambda == 0.0)
            continue;
        const double *yk = s.offsets + k * n;
        double p = 0.0;
        for (int i = 0; i < n; ++i)
            p += yk[i] * ((reference[i] - s.base[i]) * inv);
        value += lambda * (0.5 * p * p);
        for (int i = 0; i < n; ++i)
            model.g[i] += lambda * p * yk[i] * inv;
    }
    *model.c += value;
    for (int k = 0; k < npt; ++k) {
        const double lambda = coefficients[k] * inv2;
        if (lambda == 0.0)
            continue;
        const double *yk = s.offsets + k * n;
        for (int i = 0; i < n; ++i) {
            const double li = lambda * yk[i];
            double *row = model.h + i * n;
            for (int j = 0; j < n; ++j)
                row[j] += li * yk[j];
        }
    }
}

}  // namespace

void correct_model(const interpolation_set &s, quadratic_model &model, const double *reference,
                   const double *r, double *coefficients)
{
    const int npt = s.npt, size = s.size;
    for (int t = 0; t < size; ++t)
        coefficients[t] = dot(s.inverse + t * size, r, npt);
    apply(s, model, reference, coefficients);
}

void correct_model_at(const interpolation_set &s, quadratic_model &model,
                      const double *reference, int t, double rt, double *coefficients)
{
    const int size = s.size;
    for (int k = 0; k < size; ++k)
        coefficients[k] = s.inverse[k * size + t] * rt;
    apply(s, model, reference, coefficients);
}

double model_value(const quadratic_model &model, int n, const double *d)
{
    double lin = 0.0, quad = 0.0;
    for (int i = 0; i < n; ++i) {
        lin += model.g[i] * d[i];
        quad += d[i] * dot(model.h + i * n, d, n);
    }
    return *model.c + lin + 0.5 * quad;
}

void model_gradient(const quadratic_model &model, int n, const double *d, double *grad_out)
{
    for (int i = 0; i < n; ++i)
        grad_out[i] = model.g[i] + dot(model.h + i * n, d, n);
}

void shift_model(quadratic_model &model, int n, const double *s, double *scratch)
{
    *model.c = model_value(model, n, s);
    model_gradient(model, n, s, scratch);
    for (int i = 0; i < n; ++i)
        model.g[i] = scratch[i];
}

}  // namespace quadratic
}  // namespace tamri
