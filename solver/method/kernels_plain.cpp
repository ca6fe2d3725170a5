// The plain C++ kernels: every platform, and the reference the vector
// versions must reproduce. Groups of four independent sums let the
// processor overlap their additions; each is still its own sum in order.
#include <cmath>

#include "dot_kernels.h"
#include "kernels.h"
#include "lp_linalg.h"

namespace tamri {

namespace {

void product_add(int rows, int cols, int depth, const double *a, std::ptrdiff_t lda,
                 const double *b, std::ptrdiff_t ldb, double *c, std::ptrdiff_t ldc)
{
    for (int j = 0; j < cols; ++j) {
        double *cj = c + j * ldc;
        const double *bj = b + j * ldb;
        int k = 0;
        for (; k + 4 <= depth; k += 4) {
            const double *ak[4] = {a + k * lda, a + (k + 1) * lda, a + (k + 2) * lda,
                                   a + (k + 3) * lda};
            axpy4_add(cj, ak, bj + k, rows);
        }
        for (; k < depth; ++k) {
            const double *ak = a + k * lda;
            const double bk = bj[k];
            for (int i = 0; i < rows; ++i)
                cj[i] += ak[i] * bk;
        }
    }
}

double max_abs(const double *v, std::ptrdiff_t count, bool *has_nan)
{
    double largest = 0.0;
    bool nan = false;
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const double t = std::fabs(v[i]);
        if (t > largest)
            largest = t;
        else if (t != t)
            nan = true;
    }
    *has_nan = nan;
    return largest;
}

void model_gradients(int rows, int n, const double *values, std::ptrdiff_t ldv,
                     const double *shift, const double *inv, double *grad, double *scratch)
{
    const std::ptrdiff_t nn = n;
    for (int k = 0; k < rows; ++k) {
        for (int j = 0; j < n; ++j)
            scratch[j] = values[k + j * ldv] + shift[k];
        double *g = grad + k * nn;
        int i = 0;
        for (; i + 4 <= n; i += 4) {
            const double *cols[4] = {inv + i * nn, inv + (i + 1) * nn, inv + (i + 2) * nn,
                                     inv + (i + 3) * nn};
            double t[4] = {0.0, 0.0, 0.0, 0.0};
            dot4_add(cols, scratch, n, t);
            for (int b = 0; b < 4; ++b)
                g[i + b] = t[b];
        }
        for (; i < n; ++i) {
            const double *inv_col = inv + i * nn;
            double t = 0.0;
            for (int j = 0; j < n; ++j)
                t += scratch[j] * inv_col[j];
            g[i] = t;
        }
    }
}

void dot_abs_many(const double *const *col, int count, const double *y, std::ptrdiff_t n,
                  double *s, double *a)
{
    int b = 0;
    for (; b + 4 <= count; b += 4)
        dot4_abs_add(col + b, y, n, s + b, a + b);
    for (; b < count; ++b) {
        double sb = s[b], ab = a[b];
        for (std::ptrdiff_t i = 0; i < n; ++i) {
            const double term = col[b][i] * y[i];
            sb = sb + term;
            ab = ab + std::fabs(term);
        }
        s[b] = sb;
        a[b] = ab;
    }
}

void sub_dot_many(const double *const *col, int count, const double *y, std::ptrdiff_t n,
                  double *s)
{
    for (int b = 0; b < count; ++b) {
        double sb = s[b];
        for (std::ptrdiff_t i = 0; i < n; ++i)
            sb = sb - col[b][i] * y[i];
        s[b] = sb;
    }
}

double sub_scaled_dot_abs(double *y, double t, const double *g, const double *x,
                          std::ptrdiff_t n, double *abs_sum)
{
    if (g == nullptr)
        return lp_dot_abs(x, y, n, abs_sum);
    return lp_sub_scaled_dot_abs(y, t, g, x, n, abs_sum);
}

void plane_rotation(double *x, double *y, double c, double e, std::ptrdiff_t n)
{
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const double u = x[i], v = y[i];
        x[i] = c * u + e * v;
        y[i] = c * v - e * u;
    }
}

void rotation_sweep(double *col, std::ptrdiff_t ld, int count, const double *c, const double *e,
                    const bool *rotate, std::ptrdiff_t n)
{
    for (int q = count - 2; q >= 0; --q) {
        if (rotate[q])
            plane_rotation(col + q * ld, col + (q + 1) * ld, c[q], e[q], n);
    }
}

}  // namespace

const kernel_set plain_kernels = {product_add,    max_abs,      model_gradients, dot_abs_many,
                                  sub_dot_many,   sub_scaled_dot_abs, plane_rotation,
                                  rotation_sweep};

}  // namespace tamri
