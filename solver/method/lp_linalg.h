// Small vector kernels of the trust-region linear program, internal to
// the library. Every sum runs in increasing index and every product is
// written out in the order the results depend on, so the linear program
// reproduces bit for bit (the build forbids fused multiply-adds).
#ifndef TAMRI_LP_LINALG_H
#define TAMRI_LP_LINALG_H

#include <cmath>
#include <cstddef>

namespace tamri {

// Factor pairs of the rounding test. Most products use 0.1 and 0.2; the
// slacks of inactive rows keep the single-precision widenings that the
// method's tolerances were tuned with.
constexpr double lp_noise_lo = 0.1;
constexpr double lp_noise_hi = 0.2;
constexpr double lp_slack_noise_lo = 0.10000000149011612;
constexpr double lp_slack_noise_hi = 0.20000000298023224;

// A sum s whose terms have absolute sum a is indistinguishable from
// rounding noise unless adding lo*|s| and then hi*|s| to a still changes
// the rounded result (both comparisons strict).
inline bool lp_is_significant(double s, double a, double lo, double hi)
{
    const double abs_s = std::fabs(s);
    const double with_lo = a + lo * abs_s;
    const double with_hi = a + hi * abs_s;
    return a < with_lo && with_lo < with_hi;
}

inline double lp_dot(const double *x, const double *y, std::ptrdiff_t n)
{
    double s = 0.0;
    for (std::ptrdiff_t i = 0; i < n; ++i)
        s = s + x[i] * y[i];
    return s;
}

// x . y, with the sum of the absolute values of its terms in *abs_sum.
inline double lp_dot_abs(const double *x, const double *y, std::ptrdiff_t n,
                         double *abs_sum)
{
    double s = 0.0, a = 0.0;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const double term = x[i] * y[i];
        s = s + term;
        a = a + std::fabs(term);
    }
    *abs_sum = a;
    return s;
}

// y = y - t*x
inline void lp_sub_scaled(double *y, double t, const double *x, std::ptrdiff_t n)
{
    for (std::ptrdiff_t i = 0; i < n; ++i)
        y[i] = y[i] - t * x[i];
}

// lp_sub_scaled(y, t, g, n) and then lp_dot_abs(x, y, n, abs_sum) in one
// pass: entry i of y is updated just before its term is formed. The
// update is off the sum's chain of additions, so it costs next to nothing.
inline double lp_sub_scaled_dot_abs(double *y, double t, const double *g, const double *x,
                                    std::ptrdiff_t n, double *abs_sum)
{
    double s = 0.0, a = 0.0;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const double yi = y[i] - t * g[i];
        y[i] = yi;
        const double term = x[i] * yi;
        s = s + term;
        a = a + std::fabs(term);
    }
    *abs_sum = a;
    return s;
}

// Swaps two neighbouring active rows in the factorisation. col_k and
// col_next are consecutive columns of the orthogonal basis, dot_k and
// dot_next their diagonal entries, grad_next the gradient of the row in
// the later position, which moves to the earlier one. Row order in the
// active set is the caller's business.
inline void lp_adjacent_exchange(double *col_k, double *col_next, double *dot_k,
                                 double *dot_next, const double *grad_next,
                                 std::ptrdiff_t n)
{
    const double s = lp_dot(col_k, grad_next, n);
    const double t = std::sqrt(s * s + *dot_next * *dot_next);
    const double c = *dot_next / t;
    const double e = s / t;
    *dot_next = c * *dot_k;
    *dot_k = t;
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const double u = col_k[i], v = col_next[i];
        col_next[i] = c * u - e * v;
        col_k[i] = c * v + e * u;
    }
}

}  // namespace tamri

#endif
