// tamri_minimize(), the entry for bindings and front ends: the settings
// in a struct, each bad one refused with its own code, the progress
// callback, the values of the returned point.
#include <climits>
#include <cmath>

#include "tamri/cobyla.h"
#include "final_models.h"
#include "messages.h"
#include "workspace.h"

namespace tamri {
namespace {

// A refusal: its text on the sink at verbosity >= 1, x untouched.
int refuse(const tamri_settings &settings, int code, tamri_outcome *outcome)
{
    return refuse_run(settings, code, outcome, "cobyla");
}

}  // namespace
}  // namespace tamri

using tamri::first_nonfinite;
using tamri::first_unmoved;
using tamri::refuse;
using tamri::run_hooks;
using tamri::run_in_workspace;
using tamri::sink_or_stdout;
using tamri::valid_bounds;
using tamri::valid_rho_final;
using tamri::valid_rho_initial;
using tamri::workspace_doubles;

extern "C" COBYLA_API int tamri_check_settings(int n, int m, const double *x,
                                               const tamri_settings *settings)
{
    if (settings == nullptr)
        return COBYLA_NULL_SETTINGS;
    const tamri_settings &s = *settings;
    if (n < 1)
        return COBYLA_BAD_N;
    if (m < 0)
        return COBYLA_BAD_M;
    if (x == nullptr)
        return COBYLA_NULL_X;
    if (!valid_rho_initial(s.rho_initial))
        return COBYLA_BAD_RHO_INITIAL;
    if (s.rho_initial < TAMRI_MIN_RADIUS)
        return COBYLA_RHO_INITIAL_BELOW_MIN;
    if (!valid_rho_final(s.rho_final))
        return COBYLA_BAD_RHO_FINAL;
    if (s.max_evals < 0)
        return COBYLA_BAD_MAX_EVALS;
    if (workspace_doubles(n, m) < 0)
        return COBYLA_OUT_OF_MEMORY;
    if (first_nonfinite(x, n) >= 0)
        return COBYLA_BAD_START;
    if (first_unmoved(x, n, s.rho_initial) >= 0)
        return COBYLA_RHO_TOO_SMALL;
    if (!valid_bounds(s.lower, s.upper, n))
        return COBYLA_BAD_BOUNDS;
    return COBYLA_NORMAL_RETURN;
}

extern "C" COBYLA_API void tamri_default_settings(tamri_settings *settings)
{
    if (settings == nullptr)
        return;
    settings->rho_initial = TAMRI_DEFAULT_RHO_INITIAL;
    settings->rho_final = TAMRI_DEFAULT_RHO_FINAL;
    settings->max_evals = TAMRI_DEFAULT_MAX_EVALS;
    settings->verbosity = TAMRI_DEFAULT_VERBOSITY;
    settings->message_fn = nullptr;
    settings->message_data = nullptr;
    settings->progress_fn = nullptr;
    settings->progress_data = nullptr;
    settings->lower = nullptr;
    settings->upper = nullptr;
    settings->failed_evaluations = 0;
}

extern "C" COBYLA_API int tamri_default_max_evals(int n)
{
    const long long limit = 20LL * (static_cast<long long>(n) + 1);
    if (limit <= 2000)
        return 2000;
    return limit > INT_MAX ? INT_MAX : static_cast<int>(limit);
}

int tamri::minimize_keeping_models(int n, int m, double *x, cobyla_eval_fn eval_fn,
                                   void *eval_data, const tamri_settings *settings,
                                   tamri_outcome *outcome, final_models *models,
                                   run_evidence *evidence)
{
    if (settings == nullptr) {
        tamri_settings silent;
        tamri_default_settings(&silent);
        return refuse(silent, COBYLA_NULL_SETTINGS, outcome);
    }
    const tamri_settings &s = *settings;
    if (eval_fn == nullptr)
        return refuse(s, COBYLA_NULL_EVAL_FN, outcome);
    const int broken = tamri_check_settings(n, m, x, settings);
    if (broken != COBYLA_NORMAL_RETURN)
        return refuse(s, broken, outcome);

    const double rho_final = tamri::reachable_rho_final(s.rho_initial, s.rho_final);
    int evaluations = s.max_evals == 0 ? tamri_default_max_evals(n) : s.max_evals;
    tamri_outcome ignored;
    run_hooks hooks{sink_or_stdout(s.message_fn, s.message_data),
                          s.progress_fn,
                          s.progress_data,
                          true,
                          outcome != nullptr ? outcome : &ignored,
                          models,
                          s.lower,
                          s.upper,
                          s.failed_evaluations != 0};
    hooks.evidence = evidence;
    const int result =
        run_in_workspace(n, m, x, s.rho_initial, rho_final, s.verbosity, &evaluations, eval_fn,
                         eval_data, workspace_doubles(n, m), hooks);
    if (result == COBYLA_OUT_OF_MEMORY)
        return refuse(s, result, outcome);
    return result;
}

extern "C" COBYLA_API int tamri_minimize(int n, int m, double *x, cobyla_eval_fn eval_fn,
                                         void *eval_data, const tamri_settings *settings,
                                         tamri_outcome *outcome)
{
    return tamri::minimize_keeping_models(n, m, x, eval_fn, eval_data, settings, outcome,
                                          nullptr);
}

extern "C" COBYLA_API const char *tamri_result_text(int code)
{
    return cobyla_result_text(code);
}
