// Groups of four scalar products over one shared vector. Each product is
// still its own sum in ascending index, so results are those of four
// separate loops bit for bit; the four independent chains only let the
// processor overlap the additions, which a single chain cannot.
#ifndef TAMRI_DOT_KERNELS_H
#define TAMRI_DOT_KERNELS_H

#include <cmath>
#include <cstddef>

namespace tamri {

// s[b] += sum_i col[b][i] * y[i] for b = 0..3, terms added in ascending i
// to the values s[b] already holds.
inline void dot4_add(const double *const col[4], const double *y, std::ptrdiff_t n, double s[4])
{
    double s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const double yi = y[i];
        s0 = s0 + col[0][i] * yi;
        s1 = s1 + col[1][i] * yi;
        s2 = s2 + col[2][i] * yi;
        s3 = s3 + col[3][i] * yi;
    }
    s[0] = s0;
    s[1] = s1;
    s[2] = s2;
    s[3] = s3;
}

// As dot4_add, and a[b] += the absolute values of the same terms.
inline void dot4_abs_add(const double *const col[4], const double *y, std::ptrdiff_t n,
                         double s[4], double a[4])
{
    double s0 = s[0], s1 = s[1], s2 = s[2], s3 = s[3];
    double a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        const double yi = y[i];
        const double t0 = col[0][i] * yi, t1 = col[1][i] * yi;
        const double t2 = col[2][i] * yi, t3 = col[3][i] * yi;
        s0 = s0 + t0;
        a0 = a0 + std::fabs(t0);
        s1 = s1 + t1;
        a1 = a1 + std::fabs(t1);
        s2 = s2 + t2;
        a2 = a2 + std::fabs(t2);
        s3 = s3 + t3;
        a3 = a3 + std::fabs(t3);
    }
    s[0] = s0;
    s[1] = s1;
    s[2] = s2;
    s[3] = s3;
    a[0] = a0;
    a[1] = a1;
    a[2] = a2;
    a[3] = a3;
}

// p[i] += col[0][i]*c[0], then += col[1][i]*c[1], ... for i < n: four
// consecutive terms of each entry's ascending sum in one pass.
inline void axpy4_add(double *p, const double *const col[4], const double c[4], std::ptrdiff_t n)
{
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        double t = p[i];
        t = t + col[0][i] * c[0];
        t = t + col[1][i] * c[1];
        t = t + col[2][i] * c[2];
        t = t + col[3][i] * c[3];
        p[i] = t;
    }
}

}  // namespace tamri

#endif
