// cobyla::minimize(): the C entry behind the C++ callable, and the checks
// of its settings that every C++ entry shares.
#include "problem_layer.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

namespace cobyla {
namespace {

// A setting's value as the refusals show it.
std::string setting_value(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

[[noreturn]] void refuse_setting(const std::string &what)
{
    throw std::invalid_argument("cobyla: " + what);
}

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
    if (!(std::isfinite(opts.rho_initial) && opts.rho_initial > 0.0))
        refuse_setting("rho_initial must be finite and > 0 (got " +
                       setting_value(opts.rho_initial) + ")");
    if (!(std::isfinite(opts.rho_final) && opts.rho_final >= 0.0))
        refuse_setting("rho_final must be finite and >= 0 (got " +
                       setting_value(opts.rho_final) + ")");
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (!std::isfinite(start[i]))
            refuse_setting("start[" + std::to_string(i) + "] must be finite (got " +
                           setting_value(start[i]) + ")");
    }
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (start[i] + opts.rho_initial == start[i])
            refuse_setting("rho_initial must be large enough to move start[" +
                           std::to_string(i) + "] (got " + setting_value(opts.rho_initial) +
                           " for " + setting_value(start[i]) + ")");
    }
}

namespace detail {

std::string setting_text(double v)
{
    return setting_value(v);
}

result minimize(std::vector<double> start, evaluate_ref evaluate, int constraints,
                const options &opts)
{
    check_options(opts, start);
    if (start.size() > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("cobyla::minimize: too many variables");
    const int n = static_cast<int>(start.size());

    run_context run{evaluate, nullptr};
    int evaluations = opts.max_evals;
    const int code = c_api::cobyla(n, constraints, start.data(), opts.rho_initial,
                                   opts.rho_final, opts.verbosity, &evaluations,
                                   &evaluate_point, &run);
    if (run.error)
        std::rethrow_exception(run.error);

    result out;
    out.x = std::move(start);
    out.code = static_cast<cobyla_result>(code);
    out.text = result_text(code);
    out.evaluations = evaluations;
    return out;
}

}  // namespace detail
}  // namespace cobyla
