/*
 * cobyla.hpp - C++17 interface to the cobyla() minimiser of cobyla.h.
 *
 * Minimises F(x) subject to c_k(x) >= 0, k = 1..m, with a callable that
 * fills the objective and the constraint values at a point:
 *
 *     #include <cobyla.hpp>
 *
 *     double radius = 1.0;
 *     cobyla::result r = cobyla::minimize(
 *         {1.0, 1.0},
 *         [&](const double *x, double &f, double *con) {
 *             f = x[0] * x[1];
 *             con[0] = radius - x[0] * x[0] - x[1] * x[1];  // >= 0
 *         },
 *         1);
 *     // r.x: the point, r.code and r.text: how the run ended,
 *     // r.evaluations: the evaluations made
 *
 * The callable is called as fn(x, f, con) with x the n coordinates (read
 * only), f the objective to set and con the m constraint values to set.
 * It may return void, or a value convertible to bool that is true to end
 * the run (result COBYLA_USER_STOP), like a nonzero return of the C
 * callback.
 *
 * Settings that cobyla() would refuse (a radius that is not finite or out
 * of range, a start that is not finite) throw std::invalid_argument
 * before anything runs: see check_options().
 *
 * An exception thrown by the callable ends the run at that evaluation;
 * minimize() rethrows it once cobyla() has returned and freed its
 * workspace. No exception passes through the C library.
 *
 * Nothing is allocated per evaluation: the callable is reached through a
 * pointer, not copied into a std::function.
 *
 * C++ does not allow a namespace and a function of the same name side by
 * side, so the declarations of cobyla.h live in cobyla::c_api here. A C++
 * file includes this header or cobyla.h, not both.
 */
#ifndef TAMRI_COBYLA_HPP
#define TAMRI_COBYLA_HPP

#ifdef TAMRI_COBYLA_H
#error "cobyla.h is already included: in C++ include only cobyla.hpp, whose namespace cobyla cannot coexist with the global function cobyla()"
#endif

#include <climits>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace cobyla {
namespace c_api {
#include "cobyla.h"
}  // namespace c_api

using c_api::cobyla_result;
using c_api::COBYLA_BAD_DIMENSIONS;
using c_api::COBYLA_OUT_OF_MEMORY;
using c_api::COBYLA_NORMAL_RETURN;
using c_api::COBYLA_EVAL_LIMIT;
using c_api::COBYLA_ROUNDING_DAMAGE;
using c_api::COBYLA_USER_STOP;
using c_api::COBYLA_NONFINITE_VALUES;
using c_api::COBYLA_BAD_RHO_INITIAL;
using c_api::COBYLA_BAD_RHO_FINAL;
using c_api::COBYLA_BAD_START;
using c_api::COBYLA_NULL_ARGUMENT;
using c_api::COBYLA_RHO_TOO_SMALL;

/* Settings of a run. The defaults, all here, suit variables of order one. */
struct options {
    /* First trust-region radius (finite, > 0): about a tenth of the
     * expected distance from the start point to the solution. */
    double rho_initial = 0.5;
    /* Last trust-region radius (finite, >= 0): the accuracy wanted in x. */
    double rho_final = 1e-6;
    /* Messages printed through sciprint(): 0 none; 1 final report; 2 also
     * each reduction of the radius; 3 also every evaluation (cobyla.h
     * describes the higher levels). */
    int verbosity = 0;
    /* Limit on the number of evaluations; at least one is always made. */
    int max_evals = 2000;
};

namespace detail {

// A setting's value as the refusals show it.
inline std::string setting_value(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

[[noreturn]] inline void refuse_setting(const std::string &what)
{
    throw std::invalid_argument("cobyla: " + what);
}

}  // namespace detail

/*
 * Checks what cobyla() would refuse in opts and in the start point:
 * rho_initial finite and > 0, rho_final finite and >= 0, every start
 * coordinate finite and moved by rho_initial (start[i] + rho_initial !=
 * start[i]). Throws std::invalid_argument whose message names the
 * setting, the rule and the value, e.g.
 * "cobyla: rho_initial must be finite and > 0 (got inf)",
 * "cobyla: start[1] must be finite (got nan)" or
 * "cobyla: rho_initial must be large enough to move start[0] (got 0.5 for 1e+300)".
 * minimize() calls it first; a layer that builds its own call of
 * cobyla() calls it too, so that bad settings are refused the same way
 * everywhere.
 */
inline void check_options(const options &opts, const std::vector<double> &start)
{
    using detail::setting_value;
    if (!(std::isfinite(opts.rho_initial) && opts.rho_initial > 0.0))
        detail::refuse_setting("rho_initial must be finite and > 0 (got " +
                               setting_value(opts.rho_initial) + ")");
    if (!(std::isfinite(opts.rho_final) && opts.rho_final >= 0.0))
        detail::refuse_setting("rho_final must be finite and >= 0 (got " +
                               setting_value(opts.rho_final) + ")");
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (!std::isfinite(start[i]))
            detail::refuse_setting("start[" + std::to_string(i) + "] must be finite (got " +
                                   setting_value(start[i]) + ")");
    }
    for (std::size_t i = 0; i < start.size(); ++i) {
        if (start[i] + opts.rho_initial == start[i])
            detail::refuse_setting("rho_initial must be large enough to move start[" +
                                   std::to_string(i) + "] (got " +
                                   setting_value(opts.rho_initial) + " for " +
                                   setting_value(start[i]) + ")");
    }
}

/* Outcome of a run. */
struct result {
    /* The result point: the start point when no evaluation was made. */
    std::vector<double> x;
    /* How the run ended. */
    cobyla_result code = COBYLA_NORMAL_RETURN;
    /* The descriptive text of code, e.g. "Normal return from cobyla". */
    const char *text = "";
    /* Evaluations made, including one that ended the run. */
    int evaluations = 0;
};

/* The descriptive text of a result code of cobyla() (cobyla.h lists
 * them). */
inline const char *result_text(int code) noexcept
{
    return c_api::cobyla_result_text(code);
}

namespace detail {

/* What the C callback needs to reach the callable, and the exception it
 * caught, if any. Lives on minimize()'s frame for the run. */
template <class Evaluate>
struct run_context {
    Evaluate *evaluate;
    std::exception_ptr error;
};

/* The C callback: calls the callable and turns an exception into a stop
 * request. */
template <class Evaluate>
int evaluate_point(int, int, double *x, double *f, double *con,
                   void *user_data) noexcept
{
    auto &run = *static_cast<run_context<Evaluate> *>(user_data);
    const double *point = x;
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<
                          Evaluate &, const double *, double &, double *>>) {
            std::invoke(*run.evaluate, point, *f, con);
            return 0;
        } else {
            return std::invoke(*run.evaluate, point, *f, con) ? 1 : 0;
        }
    } catch (...) {
        run.error = std::current_exception();
        return 1;
    }
}

}  // namespace detail

/*
 * Minimise from start with `constraints` constraints; evaluate is called
 * as evaluate(x, f, con) (see the top of this file). Throws
 * std::invalid_argument for the settings that check_options() refuses,
 * std::length_error when start has more than INT_MAX coordinates, and
 * whatever evaluate throws. A negative number of constraints is reported
 * as COBYLA_BAD_DIMENSIONS, as by cobyla().
 */
template <class Evaluate>
result minimize(std::vector<double> start, Evaluate &&evaluate,
                int constraints, const options &opts = options())
{
    using callable = std::remove_reference_t<Evaluate>;
    static_assert(std::is_invocable_v<callable &, const double *, double &,
                                      double *>,
                  "the callable must accept (const double *x, double &f, "
                  "double *con)");
    using returned = std::invoke_result_t<callable &, const double *,
                                          double &, double *>;
    static_assert(std::is_void_v<returned> ||
                      std::is_convertible_v<returned, bool>,
                  "the callable must return void or a stop request "
                  "convertible to bool");

    check_options(opts, start);
    if (start.size() > static_cast<std::size_t>(INT_MAX))
        throw std::length_error("cobyla::minimize: too many variables");
    const int n = static_cast<int>(start.size());

    detail::run_context<callable> run{std::addressof(evaluate), nullptr};
    int evaluations = opts.max_evals;
    const int code = c_api::cobyla(
        n, constraints, start.data(), opts.rho_initial, opts.rho_final,
        opts.verbosity, &evaluations, &detail::evaluate_point<callable>, &run);
    if (run.error)
        std::rethrow_exception(run.error);

    result out;
    out.x = std::move(start);
    out.code = static_cast<cobyla_result>(code);
    out.text = result_text(code);
    out.evaluations = evaluations;
    return out;
}

}  // namespace cobyla

#endif
