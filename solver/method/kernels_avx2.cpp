// The AVX2 kernels: four doubles per register, every lane one entry's own
// sum. Each function is compiled for AVX2 alone (no FMA: a product is
// rounded before it is added), so the rest of the library still runs on
// any x86-64; the dispatcher calls these only where the processor has
// AVX2.
#include "kernels.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

#include <immintrin.h>

#include <cmath>
#include <cstddef>

#define TAMRI_AVX2 __attribute__((target("avx2")))

namespace tamri {

namespace {

// All ones in the first `lanes` (1..4) lanes.
TAMRI_AVX2 inline __m256i lane_mask(int lanes)
{
    return _mm256_cmpgt_epi64(_mm256_set1_epi64x(lanes), _mm256_set_epi64x(3, 2, 1, 0));
}

TAMRI_AVX2 inline __m256d load_rows(const double *p, bool partial, __m256i mask)
{
    return partial ? _mm256_maskload_pd(p, mask) : _mm256_loadu_pd(p);
}

TAMRI_AVX2 inline void store_rows(double *p, __m256d v, bool partial, __m256i mask)
{
    if (partial)
        _mm256_maskstore_pd(p, mask, v);
    else
        _mm256_storeu_pd(p, v);
}

TAMRI_AVX2 inline __m256d abs_pd(__m256d v)
{
    return _mm256_andnot_pd(_mm256_set1_pd(-0.0), v);
}

// A tile of 4R rows by C columns of c += a * b, the last four rows
// masked when Partial. Per k: R loads of a, C broadcasts of b, then for
// every entry its product and its addition.
template <int R, int C, bool Partial>
TAMRI_AVX2 void product_tile(int depth, const double *a, std::ptrdiff_t lda, const double *b,
                             std::ptrdiff_t ldb, double *c, std::ptrdiff_t ldc, __m256i mask)
{
    // The tile's sizes are int parameters, which array bounds take as
    // size_t.
    __m256d acc[std::size_t(R)][std::size_t(C)];
#pragma GCC unroll 4
    for (int j = 0; j < C; ++j)
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r)
            acc[r][j] = load_rows(c + j * ldc + 4 * r, Partial && r == R - 1, mask);
    for (int k = 0; k < depth; ++k) {
        const double *ak = a + k * lda;
        __m256d av[std::size_t(R)];
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r)
            av[r] = load_rows(ak + 4 * r, Partial && r == R - 1, mask);
#pragma GCC unroll 4
        for (int j = 0; j < C; ++j) {
            const __m256d bv = _mm256_broadcast_sd(b + j * ldb + k);
#pragma GCC unroll 4
            for (int r = 0; r < R; ++r)
                acc[r][j] = _mm256_add_pd(acc[r][j], _mm256_mul_pd(av[r], bv));
        }
    }
#pragma GCC unroll 4
    for (int j = 0; j < C; ++j)
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r)
            store_rows(c + j * ldc + 4 * r, acc[r][j], Partial && r == R - 1, mask);
}

template <int R, bool Partial>
TAMRI_AVX2 void product_row_block(int cols, int depth, const double *a, std::ptrdiff_t lda,
                                  const double *b, std::ptrdiff_t ldb, double *c,
                                  std::ptrdiff_t ldc, __m256i mask)
{
    int j = 0;
    for (; j + 4 <= cols; j += 4)
        product_tile<R, 4, Partial>(depth, a, lda, b + j * ldb, ldb, c + j * ldc, ldc, mask);
    switch (cols - j) {
    case 3:
        product_tile<R, 3, Partial>(depth, a, lda, b + j * ldb, ldb, c + j * ldc, ldc, mask);
        break;
    case 2:
        product_tile<R, 2, Partial>(depth, a, lda, b + j * ldb, ldb, c + j * ldc, ldc, mask);
        break;
    case 1:
        product_tile<R, 1, Partial>(depth, a, lda, b + j * ldb, ldb, c + j * ldc, ldc, mask);
        break;
    default:
        break;
    }
}

// Blocks of 8 rows by 4 columns: 8 accumulators, 2 loads and 4
// broadcasts per k.
TAMRI_AVX2 void product_add_part(int rows, int cols, int depth, const double *a,
                                 std::ptrdiff_t lda, const double *b, std::ptrdiff_t ldb,
                                 double *c, std::ptrdiff_t ldc)
{
    const __m256i all = lane_mask(4);
    int i = 0;
    for (; i + 8 <= rows; i += 8)
        product_row_block<2, false>(cols, depth, a + i, lda, b, ldb, c + i, ldc, all);
    const int left = rows - i;
    if (left == 0)
        return;
    const __m256i mask = lane_mask(left % 4 == 0 ? 4 : left % 4);
    if (left > 4)
        product_row_block<2, true>(cols, depth, a + i, lda, b, ldb, c + i, ldc, mask);
    else if (left == 4)
        product_row_block<1, false>(cols, depth, a + i, lda, b, ldb, c + i, ldc, all);
    else
        product_row_block<1, true>(cols, depth, a + i, lda, b, ldb, c + i, ldc, mask);
}

// Long products are taken a slice of k at a time, so that the slice of a
// that a row block reads stays in the first-level cache; an entry leaves
// its register between slices unrounded and goes on summing in order.
TAMRI_AVX2 void product_add(int rows, int cols, int depth, const double *a, std::ptrdiff_t lda,
                            const double *b, std::ptrdiff_t ldb, double *c, std::ptrdiff_t ldc)
{
    constexpr int slice = 128;
    for (int k = 0; k < depth; k += slice) {
        const int len = depth - k < slice ? depth - k : slice;
        product_add_part(rows, cols, len, a + k * lda, lda, b + k, ldb, c, ldc);
    }
}

TAMRI_AVX2 double max_abs(const double *v, std::ptrdiff_t count, bool *has_nan)
{
    __m256d largest = _mm256_setzero_pd();
    __m256d nan = _mm256_setzero_pd();
    std::ptrdiff_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m256d t = abs_pd(_mm256_loadu_pd(v + i));
        nan = _mm256_or_pd(nan, _mm256_cmp_pd(t, t, _CMP_UNORD_Q));
        // With t NaN max_pd returns its second operand.
        largest = _mm256_max_pd(t, largest);
    }
    double lanes[4];
    _mm256_storeu_pd(lanes, largest);
    bool any_nan = _mm256_movemask_pd(nan) != 0;
    double result = 0.0;
    for (double t : lanes)
        if (t > result)
            result = t;
    for (; i < count; ++i) {
        const double t = std::fabs(v[i]);
        if (t > result)
            result = t;
        else if (t != t)
            any_nan = true;
    }
    *has_nan = any_nan;
    return result;
}

// A tile of 4R model rows by C gradient entries; the differences to the
// pole are formed in the lanes as the values are loaded.
template <int R, int C, bool Partial>
TAMRI_AVX2 void model_tile(int n, const double *values, std::ptrdiff_t ldv, const double *shift,
                           const double *inv, int lanes_last, double *grad, __m256i mask)
{
    const std::ptrdiff_t nn = n;
    __m256d acc[std::size_t(R)][std::size_t(C)];
    __m256d sv[std::size_t(R)];
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) {
        sv[r] = load_rows(shift + 4 * r, Partial && r == R - 1, mask);
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c)
            acc[r][c] = _mm256_setzero_pd();
    }
    for (int j = 0; j < n; ++j) {
        const double *vj = values + j * ldv;
        __m256d av[std::size_t(R)];
#pragma GCC unroll 4
        for (int r = 0; r < R; ++r)
            av[r] = _mm256_add_pd(load_rows(vj + 4 * r, Partial && r == R - 1, mask), sv[r]);
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c) {
            const __m256d bv = _mm256_broadcast_sd(inv + j + c * nn);
#pragma GCC unroll 4
            for (int r = 0; r < R; ++r)
                acc[r][c] = _mm256_add_pd(acc[r][c], _mm256_mul_pd(av[r], bv));
        }
    }
    // Entry (row 4r + l, column c) goes to grad[c + (4r + l) * n].
#pragma GCC unroll 4
    for (int r = 0; r < R; ++r) {
        const int lanes = (Partial && r == R - 1) ? lanes_last : 4;
#pragma GCC unroll 4
        for (int c = 0; c < C; ++c) {
            double out[4];
            _mm256_storeu_pd(out, acc[r][c]);
            for (int l = 0; l < lanes; ++l)
                grad[c + (4 * r + l) * nn] = out[l];
        }
    }
}

template <int R, bool Partial>
TAMRI_AVX2 void model_row_block(int n, const double *values, std::ptrdiff_t ldv,
                                const double *shift, const double *inv, int lanes_last,
                                double *grad, __m256i mask)
{
    const std::ptrdiff_t nn = n;
    int i = 0;
    for (; i + 4 <= n; i += 4)
        model_tile<R, 4, Partial>(n, values, ldv, shift, inv + i * nn, lanes_last, grad + i,
                                  mask);
    switch (n - i) {
    case 3:
        model_tile<R, 3, Partial>(n, values, ldv, shift, inv + i * nn, lanes_last, grad + i,
                                  mask);
        break;
    case 2:
        model_tile<R, 2, Partial>(n, values, ldv, shift, inv + i * nn, lanes_last, grad + i,
                                  mask);
        break;
    case 1:
        model_tile<R, 1, Partial>(n, values, ldv, shift, inv + i * nn, lanes_last, grad + i,
                                  mask);
        break;
    default:
        break;
    }
}

TAMRI_AVX2 void model_gradients(int rows, int n, const double *values, std::ptrdiff_t ldv,
                                const double *shift, const double *inv, double *grad, double *)
{
    const std::ptrdiff_t nn = n;
    const __m256i all = lane_mask(4);
    int k = 0;
    for (; k + 8 <= rows; k += 8)
        model_row_block<2, false>(n, values + k, ldv, shift + k, inv, 4, grad + k * nn, all);
    const int left = rows - k;
    if (left == 0)
        return;
    const int lanes_last = left % 4 == 0 ? 4 : left % 4;
    const __m256i mask = lane_mask(lanes_last);
    if (left > 4)
        model_row_block<2, true>(n, values + k, ldv, shift + k, inv, lanes_last, grad + k * nn,
                                 mask);
    else if (left == 4)
        model_row_block<1, false>(n, values + k, ldv, shift + k, inv, 4, grad + k * nn, all);
    else
        model_row_block<1, true>(n, values + k, ldv, shift + k, inv, lanes_last, grad + k * nn,
                                 mask);
}

// Rows i..i+3 of four columns, turned so that vector q holds the four
// columns' entries in row i+q. Two rows of columns 0 and 2 (and of 1 and
// 3) are loaded into one register as halves, so that one in-lane unpack
// per row is all the shuffling (no cross-lane permutes).
TAMRI_AVX2 inline __m256d load_halves(const double *low, const double *high)
{
    return _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(low)), _mm_loadu_pd(high),
                                1);
}

TAMRI_AVX2 inline void load_transposed(const double *const *col, std::ptrdiff_t i, __m256d out[4])
{
    const __m256d a01 = load_halves(col[0] + i, col[2] + i);
    const __m256d b01 = load_halves(col[1] + i, col[3] + i);
    const __m256d a23 = load_halves(col[0] + i + 2, col[2] + i + 2);
    const __m256d b23 = load_halves(col[1] + i + 2, col[3] + i + 2);
    out[0] = _mm256_unpacklo_pd(a01, b01);
    out[1] = _mm256_unpackhi_pd(a01, b01);
    out[2] = _mm256_unpacklo_pd(a23, b23);
    out[3] = _mm256_unpackhi_pd(a23, b23);
}

TAMRI_AVX2 inline __m256d row_of(const double *const *col, std::ptrdiff_t i)
{
    return _mm256_set_pd(col[3][i], col[2][i], col[1][i], col[0][i]);
}

// G groups of four columns side by side (more independent chains).
// Abs adds the absolute sums; Sub subtracts the terms instead of adding.
template <int G, bool Abs, bool Sub>
TAMRI_AVX2 void dots(const double *const *col, const double *y, std::ptrdiff_t n, double *s,
                     double *a)
{
    __m256d sv[std::size_t(G)], av[std::size_t(G)];
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
        sv[g] = _mm256_loadu_pd(s + 4 * g);
        av[g] = Abs ? _mm256_loadu_pd(a + 4 * g) : _mm256_setzero_pd();
    }
    std::ptrdiff_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m256d yq[4];
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q)
            yq[q] = _mm256_broadcast_sd(y + i + q);
        // One group's four rows after another; the groups' chains are
        // independent, and the processor overlaps them.
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) {
            __m256d rows[4];
            load_transposed(col + 4 * g, i, rows);
#pragma GCC unroll 4
            for (int q = 0; q < 4; ++q) {
                const __m256d term = _mm256_mul_pd(rows[q], yq[q]);
                sv[g] = Sub ? _mm256_sub_pd(sv[g], term) : _mm256_add_pd(sv[g], term);
                if (Abs)
                    av[g] = _mm256_add_pd(av[g], abs_pd(term));
            }
        }
    }
    for (; i < n; ++i) {
        const __m256d yi = _mm256_broadcast_sd(y + i);
#pragma GCC unroll 4
        for (int g = 0; g < G; ++g) {
            const __m256d term = _mm256_mul_pd(row_of(col + 4 * g, i), yi);
            sv[g] = Sub ? _mm256_sub_pd(sv[g], term) : _mm256_add_pd(sv[g], term);
            if (Abs)
                av[g] = _mm256_add_pd(av[g], abs_pd(term));
        }
    }
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
        _mm256_storeu_pd(s + 4 * g, sv[g]);
        if (Abs)
            _mm256_storeu_pd(a + 4 * g, av[g]);
    }
}

// Sixteen columns a pass, then eight, then four, then the last one to
// three padded with copies of their first column whose lanes are dropped.
template <bool Abs, bool Sub>
TAMRI_AVX2 void dots_many(const double *const *col, int count, const double *y,
                          std::ptrdiff_t n, double *s, double *a)
{
    int b = 0;
    for (; b + 16 <= count; b += 16)
        dots<4, Abs, Sub>(col + b, y, n, s + b, Abs ? a + b : nullptr);
    for (; b + 8 <= count; b += 8)
        dots<2, Abs, Sub>(col + b, y, n, s + b, Abs ? a + b : nullptr);
    for (; b + 4 <= count; b += 4)
        dots<1, Abs, Sub>(col + b, y, n, s + b, Abs ? a + b : nullptr);
    const int left = count - b;
    if (left == 0)
        return;
    const double *pad[4];
    double ps[4] = {0.0, 0.0, 0.0, 0.0}, pa[4] = {0.0, 0.0, 0.0, 0.0};
    for (int q = 0; q < 4; ++q) {
        pad[q] = col[b + (q < left ? q : 0)];
        if (q < left) {
            ps[q] = s[b + q];
            if (Abs)
                pa[q] = a[b + q];
        }
    }
    dots<1, Abs, Sub>(pad, y, n, ps, pa);
    for (int q = 0; q < left; ++q) {
        s[b + q] = ps[q];
        if (Abs)
            a[b + q] = pa[q];
    }
}

TAMRI_AVX2 void dot_abs_many(const double *const *col, int count, const double *y,
                             std::ptrdiff_t n, double *s, double *a)
{
    dots_many<true, false>(col, count, y, n, s, a);
}

TAMRI_AVX2 void sub_dot_many(const double *const *col, int count, const double *y,
                             std::ptrdiff_t n, double *s)
{
    dots_many<false, true>(col, count, y, n, s, nullptr);
}

// The product's two sums are each one chain of additions, which sets the
// pace; the update of y, the terms and their absolute values are formed
// four entries at a time beside the chains, which then take the lanes one
// after another. In ascending i, as the scalar loop.
template <bool Update>
TAMRI_AVX2 double chain_dot(double *y, double t, const double *g, const double *x,
                            std::ptrdiff_t n, double *abs_sum)
{
    const __m256d tv = _mm256_set1_pd(t);
    __m128d s = _mm_setzero_pd(), a = _mm_setzero_pd();
    std::ptrdiff_t i = 0;
    for (; i + 4 <= n; i += 4) {
        __m256d yv = _mm256_loadu_pd(y + i);
        if (Update) {
            yv = _mm256_sub_pd(yv, _mm256_mul_pd(tv, _mm256_loadu_pd(g + i)));
            _mm256_storeu_pd(y + i, yv);
        }
        const __m256d term = _mm256_mul_pd(_mm256_loadu_pd(x + i), yv);
        const __m256d mag = abs_pd(term);
        const __m128d t01 = _mm256_castpd256_pd128(term), t23 = _mm256_extractf128_pd(term, 1);
        const __m128d m01 = _mm256_castpd256_pd128(mag), m23 = _mm256_extractf128_pd(mag, 1);
        s = _mm_add_sd(s, t01);
        a = _mm_add_sd(a, m01);
        s = _mm_add_sd(s, _mm_unpackhi_pd(t01, t01));
        a = _mm_add_sd(a, _mm_unpackhi_pd(m01, m01));
        s = _mm_add_sd(s, t23);
        a = _mm_add_sd(a, m23);
        s = _mm_add_sd(s, _mm_unpackhi_pd(t23, t23));
        a = _mm_add_sd(a, _mm_unpackhi_pd(m23, m23));
    }
    double sum = _mm_cvtsd_f64(s), abs_total = _mm_cvtsd_f64(a);
    for (; i < n; ++i) {
        double yi = y[i];
        if (Update) {
            yi = yi - t * g[i];
            y[i] = yi;
        }
        const double term = x[i] * yi;
        sum = sum + term;
        abs_total = abs_total + std::fabs(term);
    }
    *abs_sum = abs_total;
    return sum;
}

TAMRI_AVX2 double sub_scaled_dot_abs(double *y, double t, const double *g, const double *x,
                                     std::ptrdiff_t n, double *abs_sum)
{
    if (g == nullptr)
        return chain_dot<false>(y, t, g, x, n, abs_sum);
    return chain_dot<true>(y, t, g, x, n, abs_sum);
}

TAMRI_AVX2 void plane_rotation(double *x, double *y, double c, double e, std::ptrdiff_t n)
{
    const __m256d cv = _mm256_set1_pd(c), ev = _mm256_set1_pd(e);
    std::ptrdiff_t i = 0;
    for (; i + 4 <= n; i += 4) {
        const __m256d u = _mm256_loadu_pd(x + i), v = _mm256_loadu_pd(y + i);
        _mm256_storeu_pd(x + i, _mm256_add_pd(_mm256_mul_pd(cv, u), _mm256_mul_pd(ev, v)));
        _mm256_storeu_pd(y + i, _mm256_sub_pd(_mm256_mul_pd(cv, v), _mm256_mul_pd(ev, u)));
    }
    for (; i < n; ++i) {
        const double u = x[i], v = y[i];
        x[i] = c * u + e * v;
        y[i] = c * v - e * u;
    }
}

// V vectors of rows (4V rows) through every rotation of the sweep. v
// carries the newest value of column q+1 from one rotation to the next,
// so each entry is loaded and stored once; the V rows' chains overlap.
template <int V>
TAMRI_AVX2 void rotation_rows(double *col, std::ptrdiff_t ld, int count, const double *c,
                              const double *e, const bool *rotate, std::ptrdiff_t i)
{
    __m256d v[std::size_t(V)];
#pragma GCC unroll 4
    for (int b = 0; b < V; ++b)
        v[b] = _mm256_loadu_pd(col + (count - 1) * ld + i + 4 * b);
    for (int q = count - 2; q >= 0; --q) {
        double *lower = col + q * ld + i;
        double *upper = lower + ld;
        if (rotate[q]) {
            const __m256d cv = _mm256_broadcast_sd(c + q), ev = _mm256_broadcast_sd(e + q);
#pragma GCC unroll 4
            for (int b = 0; b < V; ++b) {
                const __m256d u = _mm256_loadu_pd(lower + 4 * b);
                _mm256_storeu_pd(upper + 4 * b, _mm256_sub_pd(_mm256_mul_pd(cv, v[b]),
                                                              _mm256_mul_pd(ev, u)));
                v[b] = _mm256_add_pd(_mm256_mul_pd(cv, u), _mm256_mul_pd(ev, v[b]));
            }
        } else {
#pragma GCC unroll 4
            for (int b = 0; b < V; ++b) {
                _mm256_storeu_pd(upper + 4 * b, v[b]);
                v[b] = _mm256_loadu_pd(lower + 4 * b);
            }
        }
    }
#pragma GCC unroll 4
    for (int b = 0; b < V; ++b)
        _mm256_storeu_pd(col + i + 4 * b, v[b]);
}

TAMRI_AVX2 void rotation_sweep(double *col, std::ptrdiff_t ld, int count, const double *c,
                               const double *e, const bool *rotate, std::ptrdiff_t n)
{
    if (count < 2)
        return;
    std::ptrdiff_t i = 0;
    for (; i + 16 <= n; i += 16)
        rotation_rows<4>(col, ld, count, c, e, rotate, i);
    for (; i + 4 <= n; i += 4)
        rotation_rows<1>(col, ld, count, c, e, rotate, i);
    for (; i < n; ++i) {
        double v = col[(count - 1) * ld + i];
        for (int q = count - 2; q >= 0; --q) {
            double *lower = col + q * ld + i;
            const double u = *lower;
            if (rotate[q]) {
                lower[ld] = c[q] * v - e[q] * u;
                v = c[q] * u + e[q] * v;
            } else {
                lower[ld] = v;
                v = u;
            }
        }
        col[i] = v;
    }
}

const kernel_set avx2_set = {product_add,    max_abs,        model_gradients,
                             dot_abs_many,   sub_dot_many,   sub_scaled_dot_abs,
                             plane_rotation, rotation_sweep};

}  // namespace

const kernel_set *const avx2_kernels = &avx2_set;

}  // namespace tamri

#else

namespace tamri {
const kernel_set *const avx2_kernels = nullptr;
}  // namespace tamri

#endif
