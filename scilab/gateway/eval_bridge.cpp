// The evaluation callback for an interpreter function: the point goes on
// the interpreter's stack, the function runs there, and its outputs come
// back as the objective, the constraint values and the stop request.
#include <algorithm>
#include <cstdio>

#include "eval_failure.h"
#include "gateway_internal.h"
#include "host_api.h"
#include "to_int32.h"

namespace {

using gateway::eval_failure_kind;
using gateway::eval_failure_record;

// Ends the evaluation as failed: the run must stop, and the command
// reports why once the solver has returned.
int fail(int evaluation, eval_failure_kind kind, int output = 0,
         long long values = 0, int needed = 0)
{
    gateway::eval_failure &r = eval_failure_record;
    r.kind = kind;
    r.evaluation = evaluation;
    r.output = output;
    r.values = values;
    r.needed = needed;
    r.message[0] = '\0';
    return 1;
}

// Reads output k (1..3) of the function at position, which must hold at
// least needed values. Returns 0 and its values, or the failure's stop
// request (after printing the host's error record, if it gave one).
int read_output(int evaluation, int k, int position, int needed,
                const double **values)
{
    int *address = nullptr;
    int rows = 0, cols = 0;
    double *data = nullptr;
    host_error_record err = getVarAddressFromPosition(pvApiCtx, position, &address);
    if (err.code == 0)
        err = getMatrixOfDouble(pvApiCtx, address, &rows, &cols, &data);
    if (err.code != 0) {
        printError(&err, 0);
        return fail(evaluation, eval_failure_kind::output_not_real, k);
    }
    const long long count = static_cast<long long>(rows) * cols;
    if (count < needed)
        return fail(evaluation, eval_failure_kind::output_too_small, k, count, needed);
    *values = data;
    return 0;
}

// Steps 4 to 10 of one evaluation, with Rhs and Nbvars already borrowed.
int evaluate(int evaluation, const bridge_context &ctx, int n, int m,
             const double *x, double *f, double *con)
{
    int stack_pos = ctx.stack_pos, fn_ref = ctx.fn_ref;
    int lhs = ctx.lhs, rhs = ctx.rhs;

    double *point = nullptr;
    host_error_record err = allocMatrixOfDouble(pvApiCtx, stack_pos, n, 1, &point);
    if (err.code != 0) {
        printError(&err, 0);
        return fail(evaluation, eval_failure_kind::point_not_placed);
    }
    std::copy(x, x + n, point);
    double *unused = nullptr;
    allocMatrixOfDouble(pvApiCtx, stack_pos + 1, 0, 0, &unused);
    allocMatrixOfDouble(pvApiCtx, stack_pos + 2, 0, 0, &unused);

    if (!scifunction_(&stack_pos, &fn_ref, &lhs, &rhs)) {
        fail(evaluation, eval_failure_kind::function_failed);
        std::snprintf(eval_failure_record.message, sizeof eval_failure_record.message,
                      "%s", scifunction_message());
        return 1;
    }

    const double *objective = nullptr, *constraints = nullptr, *stop = nullptr;
    if (int failed = read_output(evaluation, 1, stack_pos, 1, &objective))
        return failed;
    *f = objective[0];
    if (int failed = read_output(evaluation, 2, stack_pos + 1, m, &constraints))
        return failed;
    std::copy(constraints, constraints + m, con);
    if (int failed = read_output(evaluation, 3, stack_pos + 2, 1, &stop))
        return failed;

    // tmp_val shows the stop request as the function gave it.
    sciprint("DEBUG: f = %f, tmp_val = %f size_x = %d, sizeconstr = %d\n", *f,
             stop[0], n, m);
    return gateway::to_int32(stop[0]);
}

}  // namespace

extern "C" int sci_eval_bridge(int n, int m, double *x, double *f, double *con,
                               void *user_data)
{
    const bridge_context ctx = *static_cast<const bridge_context *>(user_data);
    const int evaluation = ++eval_failure_record.evaluations;

    const int saved_rhs = com_.Rhs;
    const int saved_nbvars = intersci_.Nbvars;
    com_.Rhs = intersci_.Nbvars = ctx.stack_pos + std::max(ctx.lhs, ctx.rhs);

    sciprint("DEBUG: lhs = %d rhs = %d stack_pos = %d size_x = %d, size_constr = %d\n",
             ctx.lhs, ctx.rhs, ctx.stack_pos, n, m);
    const int stop = evaluate(evaluation, ctx, n, m, x, f, con);

    com_.Rhs = saved_rhs;
    intersci_.Nbvars = saved_nbvars;
    return stop;
}
