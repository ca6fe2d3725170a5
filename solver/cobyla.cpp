// The entry point: checks of what it is given, the two workspace blocks,
// the call of the main iteration.
#include "tamri/cobyla.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "iterate.h"
#include "sciprint.h"

namespace {

// Number of doubles in the workspace, n*(3n + 2m + 11) + 4m + 6, or -1
// when it (or its size in bytes) cannot be represented.
long long workspace_doubles(int n, int m)
{
    const std::int64_t nn = n, mm = m;  // both >= 0, < 2^31
    // At most about 3*2^62 + 2*2^62: compute in unsigned 128 bits to be safe.
    unsigned __int128 size = static_cast<unsigned __int128>(nn) *
                                 static_cast<unsigned __int128>(3 * nn + 2 * mm + 11) +
                             static_cast<unsigned __int128>(4 * mm + 6);
    const unsigned __int128 limit = SIZE_MAX / sizeof(double);
    if (size > limit || size > static_cast<unsigned __int128>(INT64_MAX))
        return -1;
    return static_cast<long long>(size);
}

// An early exit: the line saying why (at verbosity >= 1), no evaluation.
int refuse(int code, int verbosity, int *max_evals, const char *line)
{
    if (verbosity >= 1)
        sciprint("%s", line);
    *max_evals = 0;
    return code;
}

}  // namespace

extern "C" COBYLA_API int cobyla(int n, int m, double *x, double rho_initial,
                                 double rho_final, int verbosity,
                                 int *max_evals, cobyla_eval_fn eval_fn,
                                 void *user_data)
{
    if (max_evals == nullptr) {
        // Nowhere to store the count: only the code says what happened.
        if (verbosity >= 1)
            sciprint("cobyla: max_evals is a null pointer.\n");
        return COBYLA_NULL_ARGUMENT;
    }
    if (n == 0)
        return refuse(COBYLA_NORMAL_RETURN, verbosity, max_evals, "cobyla: N==0.\n");
    if (n < 0 || m < 0)
        return refuse(COBYLA_BAD_DIMENSIONS, verbosity, max_evals, "cobyla: N<0 or M<0.\n");
    if (x == nullptr)
        return refuse(COBYLA_NULL_ARGUMENT, verbosity, max_evals,
                      "cobyla: x is a null pointer.\n");
    if (eval_fn == nullptr)
        return refuse(COBYLA_NULL_ARGUMENT, verbosity, max_evals,
                      "cobyla: eval_fn is a null pointer.\n");
    // An infinite radius never shrinks (the run would not end), a NaN one
    // makes NaN points, a zero or negative one no simplex.
    if (!(std::isfinite(rho_initial) && rho_initial > 0.0))
        return refuse(COBYLA_BAD_RHO_INITIAL, verbosity, max_evals,
                      "cobyla: the initial value of RHO must be finite and > 0.\n");
    // A negative final radius is never reached; an infinite or NaN one
    // ends the run at its first radius reduction.
    if (!(std::isfinite(rho_final) && rho_final >= 0.0))
        return refuse(COBYLA_BAD_RHO_FINAL, verbosity, max_evals,
                      "cobyla: the final value of RHO must be finite and >= 0.\n");

    // m + 2 must stay an int for the iteration's row counts.
    const long long doubles = m > INT32_MAX - 2 ? -1 : workspace_doubles(n, m);
    if (doubles < 0)
        return refuse(COBYLA_OUT_OF_MEMORY, verbosity, max_evals,
                      "cobyla: memory allocation error.\n");
    // After the size test, so that an n no workspace could hold is
    // refused without reading x. A start that is not finite would make
    // every later point NaN.
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(x[i])) {
            if (verbosity >= 1)
                sciprint("cobyla: X(%d) of the starting point is not finite.\n", i + 1);
            *max_evals = 0;
            return COBYLA_BAD_START;
        }
    }
    // A coordinate that the radius cannot move would make every vertex of
    // the first simplex the same point.
    for (int i = 0; i < n; ++i) {
        if (x[i] + rho_initial == x[i]) {
            if (verbosity >= 1)
                sciprint("cobyla: the initial value of RHO does not move X(%d) of the starting "
                         "point.\n",
                         i + 1);
            *max_evals = 0;
            return COBYLA_RHO_TOO_SMALL;
        }
    }

    double *w = static_cast<double *>(std::malloc(static_cast<size_t>(doubles) * sizeof(double)));
    if (w == nullptr)
        return refuse(COBYLA_OUT_OF_MEMORY, verbosity, max_evals,
                      "cobyla: memory allocation error.\n");
    // m + 1 <= 2^31 ints always fit in size_t.
    int *iw = static_cast<int *>(
        std::malloc((static_cast<size_t>(m) + 1) * sizeof(int)));
    if (iw == nullptr) {
        std::free(w);
        return refuse(COBYLA_OUT_OF_MEMORY, verbosity, max_evals,
                      "cobyla: memory allocation error.\n");
    }

    const size_t nz = static_cast<size_t>(n), mz = static_cast<size_t>(m);
    double *cur_values = w;
    double *simplex = cur_values + (mz + 2);
    double *simplex_inv = simplex + nz * (nz + 1);
    double *vertex_values = simplex_inv + nz * nz;
    double *lin_grad = vertex_values + (mz + 2) * (nz + 1);
    double *face_dist = lin_grad + nz * (mz + 1);
    double *edge_len = face_dist + nz;
    double *proj_dist = edge_len + nz;
    double *step = proj_dist + nz;
    double *lp_work = step + nz;

    const int result = cobyla_iterate(
        n, m, m + 2, x, rho_initial, rho_final, verbosity, max_evals,
        cur_values, simplex, simplex_inv, vertex_values, lin_grad, face_dist,
        edge_len, proj_dist, step, lp_work, iw, eval_fn, user_data);

    std::free(w);
    std::free(iw);
    return result;
}
