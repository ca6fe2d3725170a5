// tamri::minimize(): the C entry behind the C++ callable, and the checks
// of its settings that every C++ entry shares.
#include "problem_layer.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <new>
#include <string>

TAMRI_NAMESPACE_BEGIN
namespace {

// A setting's value as the refusals show it.
std::string setting_value(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

namespace detail {

void refuse_setting(const std::string &what)
{
    throw std::invalid_argument("cobyla: " + what);
}

// Called from inside the C entry, so nothing may pass out of it: a sink
// that throws loses that piece of text, and the run goes on.
void send_message(const char *text, void *messages) noexcept
{
    try {
        (*static_cast<const std::function<void(const char *)> *>(messages))(text);
    } catch (...) {
    }
}

::tamri_settings method_settings(const options &opts)
{
    ::tamri_settings s;
    ::tamri_default_settings(&s);
    s.rho_initial = opts.rho_initial;
    s.rho_final = opts.rho_final;
    s.max_evals = opts.max_evals;
    s.verbosity = opts.verbosity;
    if (opts.messages) {
        s.message_fn = send_message;
        s.message_data = const_cast<void *>(static_cast<const void *>(&opts.messages));
    }
    return s;
}

options method_options(const solve_options &opts, std::size_t n)
{
    options method;
    method.rho_initial = opts.rho_initial;
    method.rho_final = opts.rho_final;
    method.max_evals = opts.max_evals;
    if (opts.max_evals == 0 && n >= 1 && n <= static_cast<std::size_t>(INT_MAX))
        method.max_evals = default_solve_max_evals(static_cast<int>(n));
    method.verbosity = opts.verbosity;
    method.messages = opts.messages;
    method.target_f = opts.target_f;
    method.max_seconds = opts.max_seconds;
    return method;
}

double seconds_since(const std::chrono::steady_clock::time_point &start) noexcept
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void throw_refusal(int code)
{
    if (code == COBYLA_OUT_OF_MEMORY)
        throw std::bad_alloc();
    throw std::invalid_argument(std::string("cobyla: the method refused the run: ") +
                                result_text(code));
}

}  // namespace detail

namespace {

/* What the C callback needs to reach the callable, the exception it
 * caught, if any, and the ends of the run that the options ask for
 * (target_f, max_seconds), which the progress callback watches. Lives on
 * minimize()'s frame for the run. */
struct run_context {
    detail::evaluate_ref evaluate;
    std::exception_ptr error;
    bool has_target = false;
    double target_f = 0.0;
    double max_seconds = HUGE_VAL;
    std::chrono::steady_clock::time_point started;
    int end = 0;  // COBYLA_TARGET_REACHED or COBYLA_TIME_LIMIT once asked for
    std::vector<double> target_x;  // the point that reached the target
    double target_value = 0.0, target_violation = 0.0;
};

/* The C callback: calls the callable and turns an exception into a stop
 * request. */
int evaluate_point(int, int, double *x, double *f, double *con, void *user_data) noexcept
{
    auto &run = *static_cast<run_context *>(user_data);
    try {
        return run.evaluate(x, *f, con) ? 1 : 0;
    } catch (...) {
        run.error = std::current_exception();
        return 1;
    }
}

/* After each evaluation: ends the run (a stop request to the method)
 * once a feasible point reaches the target, keeping that point, whose
 * values the method then sets aside, or once the time has passed. */
int watch_ends(const ::tamri_progress *p, void *user_data) noexcept
{
    auto &run = *static_cast<run_context *>(user_data);
    if (run.has_target && p->f <= run.target_f && p->maxcv <= 0.0) {
        run.target_x.assign(p->x, p->x + p->n);
        run.target_value = p->f;
        run.target_violation = p->maxcv;
        run.end = COBYLA_TARGET_REACHED;
        return 1;
    }
    if (run.max_seconds != HUGE_VAL && detail::seconds_since(run.started) >= run.max_seconds) {
        run.end = COBYLA_TIME_LIMIT;
        return 1;
    }
    return 0;
}

}  // namespace

void check_options(const options &opts, const std::vector<double> &start)
{
    if (start.empty())
        detail::refuse_setting("the start point has no coordinates");
    if (start.size() > static_cast<std::size_t>(INT_MAX))
        detail::refuse_setting("too many variables");
    if (std::isnan(opts.target_f))
        detail::refuse_setting("target_f must not be NaN (-inf: no target)");
    if (!(opts.max_seconds > 0.0))
        detail::refuse_setting("max_seconds must be > 0, +inf for no limit (got " +
                               setting_value(opts.max_seconds) + ")");
    // The method would read any other level as its nearest one.
    if (opts.verbosity < 0 || opts.verbosity > 3)
        detail::refuse_setting("verbosity must be 0, 1, 2 or 3 (got " +
                               std::to_string(opts.verbosity) + ")");
    // The rules are the C entry's; here they get their names and values.
    const ::tamri_settings settings = detail::method_settings(opts);
    const int n = static_cast<int>(start.size());
    switch (::tamri_check_settings(n, 0, start.data(), &settings)) {
    case COBYLA_NORMAL_RETURN:
        return;
    case COBYLA_BAD_RHO_INITIAL:
    case COBYLA_RHO_INITIAL_BELOW_MIN:
        detail::refuse_setting("rho_initial must be finite and >= min_radius = 1e-150 (got " +
                               setting_value(opts.rho_initial) + ")");
    case COBYLA_BAD_RHO_FINAL:
        detail::refuse_setting("rho_final must be finite and >= 0 (got " +
                               setting_value(opts.rho_final) + ")");
    case COBYLA_BAD_MAX_EVALS:
        detail::refuse_setting("max_evals must be >= 1, or 0 for the default limit (got " +
                               std::to_string(opts.max_evals) + ")");
    case COBYLA_OUT_OF_MEMORY:
        throw std::bad_alloc();
    case COBYLA_BAD_START:
        for (std::size_t i = 0; i < start.size(); ++i)
            if (!std::isfinite(start[i]))
                detail::refuse_setting("start[" + std::to_string(i) + "] must be finite (got " +
                                       setting_value(start[i]) + ")");
        break;
    case COBYLA_RHO_TOO_SMALL:
        for (std::size_t i = 0; i < start.size(); ++i)
            if (start[i] + opts.rho_initial == start[i])
                detail::refuse_setting("rho_initial must be large enough to move start[" +
                                       std::to_string(i) + "] (got " +
                                       setting_value(opts.rho_initial) + " for " +
                                       setting_value(start[i]) + ")");
        break;
    }
    detail::refuse_setting("the settings are refused");  // no other code is possible
}

namespace detail {

std::string setting_text(double v)
{
    return setting_value(v);
}

result minimize(std::vector<double> start, evaluate_ref evaluate, int constraints,
                const options &opts)
{
    if (constraints < 0)
        refuse_setting("constraints must be >= 0 (got " + std::to_string(constraints) + ")");
    check_options(opts, start);
    const int n = static_cast<int>(start.size());

    run_context run;
    run.evaluate = evaluate;
    run.started = std::chrono::steady_clock::now();
    run.has_target = opts.target_f != -HUGE_VAL;
    run.target_f = opts.target_f;
    run.max_seconds = opts.max_seconds;
    ::tamri_settings settings = method_settings(opts);
    if (run.has_target || run.max_seconds != HUGE_VAL) {
        settings.progress_fn = &watch_ends;
        settings.progress_data = &run;
    }
    ::tamri_outcome outcome;
    int code = ::tamri_minimize(n, constraints, start.data(), &evaluate_point, &run, &settings,
                                &outcome);
    if (run.error)
        std::rethrow_exception(run.error);
    if (code < 0)
        throw_refusal(code);

    result out;
    out.f = outcome.f;
    out.violation = outcome.maxcv;
    if (code == COBYLA_USER_STOP && run.end != 0) {
        code = run.end;
        if (run.end == COBYLA_TARGET_REACHED) {
            start = run.target_x;
            out.f = run.target_value;
            out.violation = run.target_violation;
        }
    }
    out.x = std::move(start);
    out.code = static_cast<cobyla_result>(code);
    out.text = result_text(code);
    out.evaluations = outcome.evaluations;
    return out;
}

}  // namespace detail
TAMRI_NAMESPACE_END
