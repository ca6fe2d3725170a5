// The dense kernels of the optimal-vertex step and the linear program,
// internal to the library, in a plain C++ version and, on x86-64, an AVX2
// version picked at run time. Every entry a kernel produces is its own
// sum, accumulated term by term in the order stated for it (each entry in
// its own register lane in the vector version), with the multiplication
// and the addition as separate roundings: the versions give the same bits
// and the choice between them never shows in a result.
#ifndef TAMRI_KERNELS_H
#define TAMRI_KERNELS_H

#include <cstddef>

namespace tamri {

struct kernel_set {
    // c(i, j) = c(i, j) + sum over k = 0..depth-1 of a(i, k) * b(k, j),
    // terms added in ascending k to the value c(i, j) holds; all three
    // matrices column-major with the given leading dimensions.
    void (*product_add)(int rows, int cols, int depth, const double *a, std::ptrdiff_t lda,
                        const double *b, std::ptrdiff_t ldb, double *c, std::ptrdiff_t ldc);

    // The largest |v[i]| over the entries that are not NaN (+0 when there
    // are none); *has_nan tells whether any entry is NaN.
    double (*max_abs)(const double *v, std::ptrdiff_t count, bool *has_nan);

    // grad[i + k*n] = sum over j = 0..n-1, ascending, of
    // (values[k + j*ldv] + shift[k]) * inv[j + i*n], for k < rows, i < n:
    // the gradients of the linear models from the vertex values, each
    // difference to the pole rounded once as it is formed. scratch holds
    // n doubles.
    void (*model_gradients)(int rows, int n, const double *values, std::ptrdiff_t ldv,
                            const double *shift, const double *inv, double *grad,
                            double *scratch);

    // For b < count: s[b] = s[b] + sum_i col[b][i] * y[i] and
    // a[b] = a[b] + sum_i |col[b][i] * y[i]|, terms in ascending i, added
    // to the values s and a hold.
    void (*dot_abs_many)(const double *const *col, int count, const double *y, std::ptrdiff_t n,
                         double *s, double *a);

    // For b < count: s[b] = s[b] - col[b][0]*y[0] - col[b][1]*y[1] - ...,
    // terms subtracted in ascending i from the value s[b] holds.
    void (*sub_dot_many)(const double *const *col, int count, const double *y, std::ptrdiff_t n,
                         double *s);

    // One multiplier's product: first y[i] = y[i] - t*g[i] for i < n
    // (left out when g is null), then x . y of the new y, terms added in
    // ascending i, returned, with the sum of their absolute values in
    // *abs_sum.
    double (*sub_scaled_dot_abs)(double *y, double t, const double *g, const double *x,
                                 std::ptrdiff_t n, double *abs_sum);

    // x = c*x + e*y and y = c*y - e*x, both from the values before.
    void (*plane_rotation)(double *x, double *y, double c, double e, std::ptrdiff_t n);

    // The plane rotations of columns q and q+1 (column p at col + p*ld,
    // n entries each) for q = count-2 down to 0, each as plane_rotation
    // with c[q] and e[q], those with rotate[q] false left out: a sweep
    // that loads and stores every entry once.
    void (*rotation_sweep)(double *col, std::ptrdiff_t ld, int count, const double *c,
                           const double *e, const bool *rotate, std::ptrdiff_t n);
};

// The paths a machine may support. plain runs everywhere.
enum class kernel_path { plain, avx2 };

// The kernels in use: the fastest path the processor supports, decided
// once per process, unless use_kernel_path chose another.
const kernel_set &kernels();

bool kernel_path_supported(kernel_path path);

// Makes every later run use the given path; false (and no change) when
// the processor does not support it. For tests and benchmarks, which
// compare the paths; not to be called while a run is in progress.
bool use_kernel_path(kernel_path path);

kernel_path current_kernel_path();

// The sets themselves; the AVX2 one is null where it is not compiled in.
extern const kernel_set plain_kernels;
extern const kernel_set *const avx2_kernels;

}  // namespace tamri

#endif
