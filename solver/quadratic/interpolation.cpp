#include "quadratic/interpolation.h"

#include "quadratic/dense.h"

namespace tamri {
namespace quadratic {

bool rebuild(interpolation_set &s, const double *base)
{
    const int n = s.n, npt = s.npt, size = s.size;
    for (int i = 0; i < n; ++i)
        s.base[i] = base[i];
    for (int k = 0; k < npt; ++k)
        for (int i = 0; i < n; ++i)
            s.offsets[k * n + i] = s.points[k * n + i] - base[i];
    for (int k = 0; k < size * size; ++k)
        s.w[k] = 0.0;
    for (int k = 0; k < npt; ++k) {
        const double *yk = s.offsets + k * n;
        for (int l = 0; l <= k; ++l) {
            const double p = dot(yk, s.offsets + l * n, n);
            s.w[k * size + l] = s.w[l * size + k] = 0.5 * p * p;
        }
        s.w[k * size + npt] = s.w[npt * size + k] = 1.0;
        for (int i = 0; i < n; ++i)
            s.w[k * size + npt + 1 + i] = s.w[(npt + 1 + i) * size + k] = yk[i];
    }
    return invert(s.w, size, s.inverse, s.lu, s.pivots);
}

void lagrange_values(interpolation_set &s, const double *z)
{
    const int n = s.n, npt = s.npt, size = s.size;
    double *zb = s.column + npt + 1;
    for (int i = 0; i < n; ++i)
        zb[i] = z[i] - s.base[i];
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
        const double v = z[i] - s.base[i];
        zz += v * v;
    }
    const double beta = 0.5 * zz * zz - dot(s.column, s.product, size);
    const double tau = s.product[t];
    return s.inverse[t * size + t] * beta + tau * tau;
}

double lagrange_value(const interpolation_set &s, int t, const double *z)
{
    const int n = s.n, npt = s.npt, size = s.size;
    const double *h = s.inverse + t * size;  // row t = column t
    double quad = 0.0, lin = 0.0;
    for (int k = 0; k < npt; ++k) {
        double p = 0.0;
        for (int i = 0; i < n; ++i)
            p += s.offsets[k * n + i] * (z[i] - s.base[i]);
        quad += h[k] * (0.5 * p * p);
    }
    for (int i = 0; i < n; ++i)
        lin += h[npt + 1 + i] * (z[i] - s.base[i]);
    return h[npt] + lin + quad;
}

void lagrange_gradient(const interpolation_set &s, int t, const double *z, double *grad,
                       double *scratch)
{
    const int n = s.n, npt = s.npt, size = s.size;
    const double *h = s.inverse + t * size;
    for (int i = 0; i < n; ++i) {
        scratch[i] = z[i] - s.base[i];
        grad[i] = h[npt + 1 + i];
    }
    for (int k = 0; k < npt; ++k) {
        const double *yk = s.offsets + k * n;
        const double weight = h[k] * dot(yk, scratch, n);
        for (int i = 0; i < n; ++i)
            grad[i] += weight * yk[i];
    }
}

namespace {

void apply(const interpolation_set &s, quadratic_model &model, const double *coefficients)
{
    const int n = s.n, npt = s.npt;
    *model.c += coefficients[npt];
    for (int i = 0; i < n; ++i)
        model.g[i] += coefficients[npt + 1 + i];
    for (int k = 0; k < npt; ++k) {
        const double lambda = coefficients[k];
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

void correct_model(const interpolation_set &s, quadratic_model &model, const double *r,
                   double *coefficients)
{
    const int npt = s.npt, size = s.size;
    for (int t = 0; t < size; ++t)
        coefficients[t] = dot(s.inverse + t * size, r, npt);
    apply(s, model, coefficients);
}

void correct_model_at(const interpolation_set &s, quadratic_model &model, int t, double rt,
                      double *coefficients)
{
    const int size = s.size;
    for (int k = 0; k < size; ++k)
        coefficients[k] = s.inverse[k * size + t] * rt;
    apply(s, model, coefficients);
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
