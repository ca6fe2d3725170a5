// The interpreter command cobyla(x0, f, m, rho_initial, rho_final,
// verbosity, max_evals) -> [x_opt, res, nfvals].
#include <algorithm>
#include <climits>
#include <cstring>

#include "command_arguments.h"
#include "eval_failure.h"
#include "gateway_internal.h"
#include "host_api.h"
#include "to_int32.h"

namespace {

// The solver works on a copy of x0, so the caller's variable never
// changes. The copy is a host variable placed past everything an
// evaluation touches: the bridge's three positions from stack_pos and the
// positions it declares in use (stack_pos + max(lhs, rhs)).
long long working_copy_position(const bridge_context &ctx)
{
    const long long in_use = std::max({2LL, static_cast<long long>(ctx.lhs),
                                       static_cast<long long>(ctx.rhs)});
    return ctx.stack_pos + in_use + 1;
}

// The solver's messages go to the host's console, in order with the
// command's own lines.
void to_host_console(const char *text, void *)
{
    sciprint("%s", text);
}

// Outputs 1 to Lhs from the final point x, the result and the count.
bool make_outputs(int n, const double *x, int res, int evals)
{
    host_error_record err = createMatrixOfDouble(pvApiCtx, com_.Rhs + 1, n, 1, x);
    if (err.code != 0) {
        printError(&err, 0);
        return false;
    }
    const double scalars[2] = {static_cast<double>(res), static_cast<double>(evals)};
    for (int k = 2; k <= 3 && com_.Lhs >= k; ++k) {
        double *out = nullptr;
        err = allocMatrixOfDouble(pvApiCtx, com_.Rhs + k, 1, 1, &out);
        if (err.code != 0) {
            printError(&err, 0);
            return false;
        }
        out[0] = scalars[k - 2];
    }
    for (int k = 1; k <= 3 && (k == 1 || com_.Lhs >= k); ++k)
        intersci_.LhsVar[k - 1] = com_.Rhs + k;
    return true;
}

}  // namespace

extern "C" TAMRIGATE_API int sci_cobyla(char *fname, int /*fname_len*/)
{
    using namespace gateway;
    const unsigned long name_len = std::strlen(fname);
    int min_rhs = 7, max_rhs = 7;
    if (!checkrhs_(fname, &min_rhs, &max_rhs, name_len))
        return 0;
    int min_lhs = 1, max_lhs = 3;
    if (!checklhs_(fname, &min_lhs, &max_lhs, name_len))
        return 0;

    int rows = 0, cols = 0;
    double *start = nullptr;
    if (!read_real_argument(1, &rows, &cols, &start))
        return 0;
    const long long count = static_cast<long long>(rows) * cols;
    if (count > INT_MAX) {
        Scierror(999, "%s: Wrong size for input argument #%d: at most %d values expected.\n",
                 fname, 1, INT_MAX);
        return 0;
    }
    const int n = static_cast<int>(count);

    current_callback = GetFunctionPtr("cobyla_f", 2, compiled_fn_table, sci_eval_bridge,
                                      &fn_ref, &lhs, &rhs);
    bridge_context ctx = {fn_ref, lhs, rhs, com_.Rhs + 1};
    if (current_callback == nullptr) {
        sciprint("%s : Error - Last argument must be a pointer to a scilab function", fname);
        return 0;
    }
    // The run keeps the callback it starts with: a nested cobyla call
    // from the user's function overwrites the module-level one.
    const cobyla_eval_fn callback = current_callback;

    double first[5];
    for (int k = 0; k < 5; ++k)
        if (!read_first_value(fname, 3 + k, &first[k]))
            return 0;
    const int m = to_int32(first[0]);
    const double rho_initial = first[1];
    const double rho_final = first[2];
    const int verbosity = to_int32(first[3]);
    int max_evals = to_int32(first[4]);
    if (!check_start(fname, n, start) || !check_radii(fname, rho_initial, rho_final) ||
        !check_radius_moves_start(fname, n, start, rho_initial))
        return 0;

    const long long work_pos = working_copy_position(ctx);
    double *x = nullptr;
    host_error_record err = {};
    if (work_pos <= INT_MAX)
        err = allocMatrixOfDouble(pvApiCtx, static_cast<int>(work_pos), n, 1, &x);
    if (work_pos > INT_MAX || err.code != 0) {
        if (err.code != 0)
            printError(&err, 0);
        else
            Scierror(999, "%s: no room for a copy of input argument #%d.\n", fname, 1);
        return 0;
    }
    std::copy(start, start + n, x);

    const eval_failure outer = eval_failure_record;
    eval_failure_record = eval_failure{};
    const int res = tamri_cobyla(n, m, x, rho_initial, rho_final, verbosity, &max_evals,
                                 callback, &ctx, to_host_console, nullptr);
    const eval_failure failure = eval_failure_record;
    eval_failure_record = outer;

    sciprint("size_x = %d res = %d\n", n, res);
    for (int i = 0; i < n; ++i)
        sciprint("x_opt[%d] = %f\n", i, x[i]);

    if (failure.kind != eval_failure_kind::none) {
        report_eval_failure(fname, failure);
        return 0;
    }
    make_outputs(n, x, res, max_evals);
    return 0;
}
