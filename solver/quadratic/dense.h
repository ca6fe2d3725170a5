// Small dense kernels of the quadratic method: row-major n x n matrices,
// every sum in ascending index order.
#ifndef TAMRI_QUADRATIC_DENSE_H
#define TAMRI_QUADRATIC_DENSE_H

namespace tamri {
namespace quadratic {

// LU factors of a (in place) with partial pivoting: false when a pivot
// is zero or not finite (a is then singular to working precision).
bool lu_factor(double *a, int n, int *pivots);

// Solves (LU) x = b in place, after lu_factor.
void lu_solve(const double *lu, int n, const int *pivots, double *b);

// inverse = a^-1 through lu (n x n scratch) and pivots; false when a is
// singular. a is left as it was.
bool invert(const double *a, int n, double *inverse, double *lu, int *pivots);

// Cholesky factor L (lower, a = L L^T) of a symmetric matrix in place,
// upper triangle zeroed: false when a is not positive definite.
bool cholesky(double *a, int n);

// Largest |entry| of v.
double max_abs(const double *v, int n);

// Sum of a[i] * b[i] in ascending i.
double dot(const double *a, const double *b, int n);

}  // namespace quadratic
}  // namespace tamri

#endif
