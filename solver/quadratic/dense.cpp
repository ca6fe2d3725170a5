#include "quadratic/dense.h"

#include <cmath>

namespace tamri {
namespace quadratic {

bool lu_factor(double *a, int n, int *pivots)
{
    for (int k = 0; k < n; ++k) {
        int p = k;
        double largest = std::fabs(a[k * n + k]);
        for (int i = k + 1; i < n; ++i) {
            const double v = std::fabs(a[i * n + k]);
            if (v > largest) {
                largest = v;
                p = i;
            }
        }
        pivots[k] = p;
        if (!(largest > 0.0) || !std::isfinite(largest))
            return false;
        if (p != k)
            for (int j = 0; j < n; ++j) {
                const double t = a[k * n + j];
                a[k * n + j] = a[p * n + j];
                a[p * n + j] = t;
            }
        const double inv = 1.0 / a[k * n + k];
        for (int i = k + 1; i < n; ++i) {
            const double l = a[i * n + k] * inv;
            a[i * n + k] = l;
            if (l == 0.0)
                continue;
            double *row = a + i * n;
            const double *pivot_row = a + k * n;
            for (int j = k + 1; j < n; ++j)
                row[j] -= l * pivot_row[j];
        }
    }
    return true;
}

void lu_solve(const double *lu, int n, const int *pivots, double *b)
{
    for (int k = 0; k < n; ++k) {
        const int p = pivots[k];
        if (p != k) {
            const double t = b[k];
            b[k] = b[p];
            b[p] = t;
        }
    }
    for (int i = 1; i < n; ++i) {
        double sum = b[i];
        for (int j = 0; j < i; ++j)
            sum -= lu[i * n + j] * b[j];
        b[i] = sum;
    }
    for (int i = n - 1; i >= 0; --i) {
        double sum = b[i];
        for (int j = i + 1; j < n; ++j)
            sum -= lu[i * n + j] * b[j];
        b[i] = sum / lu[i * n + i];
    }
}

bool invert(const double *a, int n, double *inverse, double *lu, int *pivots)
{
    for (int k = 0; k < n * n; ++k)
        lu[k] = a[k];
    if (!lu_factor(lu, n, pivots))
        return false;
    // Columns of the inverse solved as rows of the transpose: the matrices
    // inverted here are symmetric, so row j of the result is its column j.
    for (int j = 0; j < n; ++j) {
        double *col = inverse + j * n;
        for (int i = 0; i < n; ++i)
            col[i] = i == j ? 1.0 : 0.0;
        lu_solve(lu, n, pivots, col);
    }
    // Transpose in place so the result is right for any matrix.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double t = inverse[i * n + j];
            inverse[i * n + j] = inverse[j * n + i];
            inverse[j * n + i] = t;
        }
    for (int k = 0; k < n * n; ++k)
        if (!std::isfinite(inverse[k]))
            return false;
    return true;
}

bool cholesky(double *a, int n)
{
    for (int j = 0; j < n; ++j) {
        double diag = a[j * n + j];
        for (int k = 0; k < j; ++k)
            diag -= a[j * n + k] * a[j * n + k];
        if (!(diag > 0.0) || !std::isfinite(diag))
            return false;
        const double l = std::sqrt(diag);
        a[j * n + j] = l;
        for (int i = j + 1; i < n; ++i) {
            double sum = a[i * n + j];
            for (int k = 0; k < j; ++k)
                sum -= a[i * n + k] * a[j * n + k];
            a[i * n + j] = sum / l;
        }
        for (int k = j + 1; k < n; ++k)
            a[j * n + k] = 0.0;
    }
    return true;
}

double max_abs(const double *v, int n)
{
    double m = 0.0;
    for (int i = 0; i < n; ++i)
        m = std::fmax(m, std::fabs(v[i]));
    return m;
}

double dot(const double *a, const double *b, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += a[i] * b[i];
    return sum;
}

}  // namespace quadratic
}  // namespace tamri
