// tamri::minimize(): the C entry behind the C++ callable, and the checks
// of its settings that every C++ entry shares.
#include "problem_layer.h"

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

void throw_refusal(int code)
{
    if (code == COBYLA_OUT_OF_MEMORY)
        throw std::bad_alloc();
    throw std::invalid_argument(std::string("cobyla: the method refused the run: ") +
                                result_text(code));
}

}  // namespace detail

namespace {

/* What the C callback needs to reach the callable, and the exception it
 * caught, if any. Lives on minimize()'s frame for the run. */
struct run_context {
    detail::evaluate_ref evaluate;
    std::exception_ptr error;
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

}  // namespace

void check_options(const options &opts, const std::vector<double> &start)
{
    if (start.empty())
        detail::refuse_setting("the start point has no coordinates");
    if (start.size() > static_cast<std::size_t>(INT_MAX))
        detail::refuse_setting("too many variables");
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

    run_context run{evaluate, nullptr};
    const ::tamri_settings settings = method_settings(opts);
    ::tamri_outcome outcome;
    const int code = ::tamri_minimize(n, constraints, start.data(), &evaluate_point, &run,
                                           &settings, &outcome);
    if (run.error)
        std::rethrow_exception(run.error);
    if (code < 0)
        throw_refusal(code);

    result out;
    out.x = std::move(start);
    out.f = outcome.f;
    out.violation = outcome.maxcv;
    out.code = static_cast<cobyla_result>(code);
    out.text = result_text(code);
    out.evaluations = outcome.evaluations;
    return out;
}

}  // namespace detail
TAMRI_NAMESPACE_END
