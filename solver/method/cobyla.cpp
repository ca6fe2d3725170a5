// The classic entry cobyla() and tamri_cobyla(), the same with the
// caller's message sink: checks of what they are given, then the run.
#include "tamri/cobyla.h"

#include "messages.h"
#include "workspace.h"

namespace tamri {
namespace {

// An early exit: the line saying why (at verbosity >= 1), no evaluation.
int refuse(const message_sink &sink, int code, int verbosity, int *max_evals, const char *line)
{
    if (verbosity >= 1)
        say(sink, "%s", line);
    *max_evals = 0;
    return code;
}

int checked_run(int n, int m, double *x, double rho_initial, double rho_final, int verbosity,
                int *max_evals, cobyla_eval_fn eval_fn, void *user_data,
                const message_sink &sink)
{
    if (max_evals == nullptr) {
        // Nowhere to store the count: only the code says what happened.
        if (verbosity >= 1)
            say(sink, "cobyla: max_evals is a null pointer.\n");
        return COBYLA_NULL_ARGUMENT;
    }
    if (n == 0)
        return refuse(sink, COBYLA_NORMAL_RETURN, verbosity, max_evals, "cobyla: N==0.\n");
    if (n < 0 || m < 0)
        return refuse(sink, COBYLA_BAD_DIMENSIONS, verbosity, max_evals,
                      "cobyla: N<0 or M<0.\n");
    if (x == nullptr)
        return refuse(sink, COBYLA_NULL_ARGUMENT, verbosity, max_evals,
                      "cobyla: x is a null pointer.\n");
    if (eval_fn == nullptr)
        return refuse(sink, COBYLA_NULL_ARGUMENT, verbosity, max_evals,
                      "cobyla: eval_fn is a null pointer.\n");
    if (!valid_rho_initial(rho_initial))
        return refuse(sink, COBYLA_BAD_RHO_INITIAL, verbosity, max_evals,
                      "cobyla: the initial value of RHO must be finite and > 0.\n");
    if (!valid_rho_final(rho_final))
        return refuse(sink, COBYLA_BAD_RHO_FINAL, verbosity, max_evals,
                      "cobyla: the final value of RHO must be finite and >= 0.\n");

    const long long doubles = workspace_doubles(n, m);
    if (doubles < 0)
        return refuse(sink, COBYLA_OUT_OF_MEMORY, verbosity, max_evals,
                      "cobyla: memory allocation error.\n");
    // After the size test, so that an n no workspace could hold is
    // refused without reading x.
    const int nonfinite = first_nonfinite(x, n);
    if (nonfinite >= 0) {
        if (verbosity >= 1)
            say(sink, "cobyla: X(%d) of the starting point is not finite.\n", nonfinite + 1);
        *max_evals = 0;
        return COBYLA_BAD_START;
    }
    const int unmoved = first_unmoved(x, n, rho_initial);
    if (unmoved >= 0) {
        if (verbosity >= 1)
            say(sink, "cobyla: the initial value of RHO does not move X(%d) of the starting point.\n",
                unmoved + 1);
        *max_evals = 0;
        return COBYLA_RHO_TOO_SMALL;
    }

    // As in every entry, a point whose objective or violation is not
    // finite is never returned as a success.
    const run_hooks hooks{sink, nullptr, nullptr, true, nullptr, nullptr};
    const int result = run_in_workspace(n, m, x, rho_initial,
                                        reachable_rho_final(rho_initial, rho_final), verbosity, max_evals,
                                        eval_fn, user_data, doubles, hooks);
    if (result == COBYLA_OUT_OF_MEMORY && verbosity >= 1)
        say(sink, "cobyla: memory allocation error.\n");
    return result;
}

}  // namespace
}  // namespace tamri

extern "C" COBYLA_API int cobyla(int n, int m, double *x, double rho_initial,
                                 double rho_final, int verbosity,
                                 int *max_evals, cobyla_eval_fn eval_fn,
                                 void *user_data)
{
    return tamri::checked_run(n, m, x, rho_initial, rho_final, verbosity, max_evals, eval_fn,
                       user_data, tamri::sink_or_stdout(nullptr, nullptr));
}

extern "C" COBYLA_API int tamri_cobyla(int n, int m, double *x, double rho_initial,
                                       double rho_final, int verbosity, int *max_evals,
                                       cobyla_eval_fn eval_fn, void *user_data,
                                       tamri_message_fn message_fn, void *message_data)
{
    return tamri::checked_run(n, m, x, rho_initial, rho_final, verbosity, max_evals, eval_fn,
                       user_data, tamri::sink_or_stdout(message_fn, message_data));
}
