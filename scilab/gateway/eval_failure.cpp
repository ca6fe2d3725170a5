// The report of a failed evaluation, raised as the command's error once
// the solver has returned.
#include "eval_failure.h"

#include "host_api.h"

namespace gateway {

void report_eval_failure(const char *fname, const eval_failure &failure)
{
    const int code = 999;
    switch (failure.kind) {
    case eval_failure_kind::point_not_placed:
        Scierror(code, "%s: the point could not be passed to the function at evaluation %d.\n",
                 fname, failure.evaluation);
        break;
    case eval_failure_kind::function_failed:
        if (failure.message[0] != '\0')
            Scierror(code, "%s: the function failed at evaluation %d: %s\n", fname,
                     failure.evaluation, failure.message);
        else
            Scierror(code, "%s: the function failed at evaluation %d.\n", fname,
                     failure.evaluation);
        break;
    case eval_failure_kind::output_not_real:
        Scierror(code, "%s: output %d of the function at evaluation %d is not a real matrix.\n",
                 fname, failure.output, failure.evaluation);
        break;
    case eval_failure_kind::output_too_small:
        Scierror(code,
                 "%s: output %d of the function at evaluation %d holds %lld value(s), %d expected.\n",
                 fname, failure.output, failure.evaluation, failure.values, failure.needed);
        break;
    case eval_failure_kind::none:
        break;
    }
}

}  // namespace gateway
