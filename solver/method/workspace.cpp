#include "workspace.h"

#include <new>

#include "iterate.h"
#include "edge/failure_edge.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tamri {

long long workspace_doubles(int n, int m)
{
    // m + 2 must stay an int for the iteration's row counts.
    if (m > INT32_MAX - 2)
        return -1;
    // n (3n + 2m + 11) + 4m + 6 with n, m >= 0 and < 2^31 may pass 2^64:
    // the product is compared with the room left by division, exactly.
    const std::uint64_t nn = static_cast<std::uint64_t>(n), mm = static_cast<std::uint64_t>(m);
    const std::uint64_t factor = 3 * nn + 2 * mm + 11, rest = 4 * mm + 6;  // < 2^35
    std::uint64_t limit = SIZE_MAX / sizeof(double);
    if (limit > static_cast<std::uint64_t>(INT64_MAX))
        limit = static_cast<std::uint64_t>(INT64_MAX);
    if (rest > limit || (nn != 0 && factor > (limit - rest) / nn))
        return -1;
    return static_cast<long long>(nn * factor + rest);
}

namespace {

// Owns one block of the workspace: freed however the run ends, including
// by an exception from the caller's callback passing through.
struct freed_on_exit {
    void *block;
    ~freed_on_exit() { std::free(block); }
};

}  // namespace

int run_in_workspace(int n, int m, double *x, double rho_initial, double rho_final,
                     int verbosity, int *max_evals, cobyla_eval_fn eval_fn, void *user_data,
                     long long doubles, const run_hooks &hooks)
{
    double *w = static_cast<double *>(std::malloc(static_cast<size_t>(doubles) * sizeof(double)));
    const freed_on_exit w_owner{w};
    // m + 1 <= 2^31 ints always fit in size_t.
    int *iw = static_cast<int *>(std::malloc((static_cast<size_t>(m) + 1) * sizeof(int)));
    const freed_on_exit iw_owner{iw};
    if (w == nullptr || iw == nullptr) {
        *max_evals = 0;
        return COBYLA_OUT_OF_MEMORY;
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

    // The failure edge's storage, when failed evaluations are handled: one
    // block more, allocated with the workspace.
    run_hooks with_edge = hooks;
    double *ew = nullptr;
    int *ei = nullptr;
    if (hooks.failed_evaluations) {
        ew = static_cast<double *>(std::malloc(edge_storage_doubles(n, m) * sizeof(double)));
        ei = static_cast<int *>(std::malloc(edge_storage_ints(m) * sizeof(int)));
        with_edge.edge_storage = ew;
        with_edge.edge_ints = ei;
    }
    const freed_on_exit ew_owner{ew};
    const freed_on_exit ei_owner{ei};
    if (hooks.failed_evaluations && (ew == nullptr || ei == nullptr)) {
        *max_evals = 0;
        return COBYLA_OUT_OF_MEMORY;
    }
    return cobyla_iterate(n, m, m + 2, x, rho_initial, rho_final, verbosity, max_evals,
                          cur_values, simplex, simplex_inv, vertex_values, lin_grad, face_dist,
                          edge_len, proj_dist, step, lp_work, iw, eval_fn, user_data, &with_edge);
}

std::size_t edge_storage_doubles(int n, int m)
{
    const std::size_t nz = static_cast<std::size_t>(n), mz = static_cast<std::size_t>(m);
    // The edge's brackets, the models with the edge (n x (m + 2)), the
    // program's right-hand side (m + 2) and work, the normal, a held
    // trial; and the
    // record of the edge itself.
    return edge_doubles(n) + nz * (mz + 2) + (mz + 2) + (nz * nz + 3 * nz + 2 * mz + 4) + nz +
           (2 * nz + mz + 2) +
           (sizeof(failure_edge) + sizeof(double) - 1) / sizeof(double);
}

std::size_t edge_storage_ints(int m)
{
    return static_cast<std::size_t>(m) + 2;
}

bool valid_rho_initial(double rho)
{
    return std::isfinite(rho) && rho > 0.0;
}

bool valid_rho_final(double rho)
{
    return std::isfinite(rho) && rho >= 0.0;
}

double reachable_rho_final(double rho_initial, double rho_final)
{
    if (rho_final >= TAMRI_MIN_RADIUS)
        return rho_final;
    return std::fmin(TAMRI_MIN_RADIUS, rho_initial);
}

int first_nonfinite(const double *x, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i]))
            return i;
    return -1;
}

int first_unmoved(const double *x, int n, double rho)
{
    for (int i = 0; i < n; ++i)
        if (x[i] + rho == x[i])
            return i;
    return -1;
}

bool valid_bounds(const double *lower, const double *upper, int n)
{
    for (int i = 0; i < n; ++i) {
        const double lo = lower != nullptr ? lower[i] : -HUGE_VAL;
        const double hi = upper != nullptr ? upper[i] : HUGE_VAL;
        if (std::isnan(lo) || std::isnan(hi) || lo == HUGE_VAL || hi == -HUGE_VAL || lo > hi)
            return false;
    }
    return true;
}

}  // namespace tamri
