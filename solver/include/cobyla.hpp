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

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <functional>
#include <limits>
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
using c_api::COBYLA_NONFINITE_RESULT;
using c_api::COBYLA_BAD_N;
using c_api::COBYLA_BAD_M;
using c_api::COBYLA_NULL_X;
using c_api::COBYLA_NULL_EVAL_FN;
using c_api::COBYLA_NULL_SETTINGS;
using c_api::COBYLA_RHO_INITIAL_BELOW_MIN;
using c_api::COBYLA_BAD_MAX_EVALS;

/* Settings of a run. The defaults, all here, suit variables of order one. */
struct options {
    /* First trust-region radius (finite, > 0): about a tenth of the
     * expected distance from the start point to the solution. */
    double rho_initial = 0.5;
    /* Last trust-region radius (finite, >= 0): the accuracy wanted in x. */
    double rho_final = 1e-6;
    /* Messages: 0 none; 1 final report; 2 also each reduction of the
     * radius; 3 also every evaluation (cobyla.h describes the higher
     * levels). */
    int verbosity = 0;
    /* Where the messages go, piece by piece as printed; empty: stdout. */
    std::function<void(const char *text)> messages;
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
    auto to_messages = [](const char *text, void *sink) {
        (*static_cast<const std::function<void(const char *)> *>(sink))(text);
    };
    const int code = c_api::tamri_cobyla(
        n, constraints, start.data(), opts.rho_initial, opts.rho_final,
        opts.verbosity, &evaluations, &detail::evaluate_point<callable>, &run,
        opts.messages ? +to_messages : nullptr,
        const_cast<std::function<void(const char *)> *>(&opts.messages));
    if (run.error)
        std::rethrow_exception(run.error);

    result out;
    out.x = std::move(start);
    out.code = static_cast<cobyla_result>(code);
    out.text = result_text(code);
    out.evaluations = evaluations;
    return out;
}


/*
 * ========================================================================
 * Problems in the usual form: bounds, linear and nonlinear constraints
 * ========================================================================
 *
 * solve() minimises f(x) over x in R^n subject to
 *
 *     lower <= x <= upper          (infinite entries: no bound)
 *     A x <= b,   A_eq x = b_eq    (linear)
 *     c(x) <= 0,  c_eq(x) = 0      (nonlinear, from the callable)
 *
 * and says how the run ended in the terms a user asks about: is the point
 * feasible, what is its objective, by how much does it violate the
 * constraints.
 *
 *     cobyla::problem p;
 *     p.lower = {0.0, 0.0};                 // x >= 0
 *     p.a = {1.0, 1.0};  p.b = {1.0};       // x1 + x2 <= 1
 *     p.nonlinear = 1;                      // one entry of c
 *     cobyla::solution s = cobyla::solve(
 *         p, {0.5, 0.5},
 *         [](const double *x, double &f, double *c, double *c_eq) {
 *             f = -x[0] * x[1];
 *             c[0] = x[0] * x[0] - 0.25;    // x1^2 <= 0.25
 *         });
 *     // s.exitflag == cobyla::EXIT_CONVERGED: s.x is feasible within
 *     // tol_con, s.f its objective, s.violation its largest violation
 *
 * The evaluation callable is called as evaluate(x, f, c, c_eq): x the n
 * coordinates (read only), f the objective to set, c the problem's
 * `nonlinear` values c(x) and c_eq its `nonlinear_eq` values c_eq(x) to
 * set (entries left unset read as NaN, hence as violated). It may return
 * void, or a value convertible to bool that is true to end the run
 * (EXIT_STOPPED). Each point costs exactly one call, so the objective
 * and the constraints of one simulation come from one run of it.
 *
 * An optional progress callable, progress(const progress_report &), is
 * called after every completed evaluation and may end the run the same way.
 * An exception from either callable ends the run at that evaluation and
 * comes out of solve() once cobyla() has returned.
 *
 * A NaN or infinite value at some points does not end the run: the
 * method steps around them. When the point it ends at has non-finite
 * values, solve() returns the best evaluated point with finite values
 * (EXIT_NONFINITE).
 *
 * The objective and violation reported for the returned point are those
 * of its evaluation: solve() records every completed evaluation (n + 2
 * doubles: the point, its objective and violation) and reads them back,
 * taking the nearest record, since the method's copy of a point may
 * differ from the point evaluated by a rounding error.
 *
 * How the problem reaches cobyla(): its constraints become cobyla()'s
 * c_k(x) >= 0, in this order: x_i - lower_i for each finite lower bound,
 * upper_i - x_i for each finite upper bound, b - A x, then b_eq - A_eq x
 * and A_eq x - b_eq for each equality row, -c(x), then -c_eq(x) and c_eq(x)
 * (an equality is a pair of opposite inequalities). Every sum over a row
 * runs in ascending column order, so the values are reproducible to the
 * bit. The largest violation of these is exactly the largest violation of
 * the user's own constraints: max(lower - x, x - upper, A x - b,
 * |A_eq x - b_eq|, c, |c_eq|, 0).
 *
 * Scaling: with typical_x set, cobyla() works on u = x / s, where s_i is
 * the power of two nearest |typical_x_i|: a run on variables of very
 * different magnitudes then sees variables of order one, and since the
 * factors are powers of two, x = s u is exact (the start is evaluated at
 * exactly the start, a point at exactly the point the user is shown).
 * With scale_by_bounds, a variable with both bounds finite and distinct
 * is scaled by upper - lower instead. rho_initial and rho_final are then
 * measured in u. On badly scaled problems this cuts evaluations by orders
 * of magnitude (and finds optima that an unscaled run misses).
 */

/* The problem beside the objective. A holds b.size() rows of n
 * coefficients, row after row (a[i * n + j] multiplies x_j in row i);
 * likewise A_eq. Empty vectors mean no such constraints. */
struct problem {
    std::vector<double> lower;  // empty, or n entries (-inf: none)
    std::vector<double> upper;  // empty, or n entries (+inf: none)
    std::vector<double> a;      // A x <= b
    std::vector<double> b;
    std::vector<double> a_eq;   // A_eq x = b_eq
    std::vector<double> b_eq;
    int nonlinear = 0;          // entries of c(x) <= 0
    int nonlinear_eq = 0;       // entries of c_eq(x) = 0
};

/* The smallest trust-region radius solve() accepts. Below about 7e-155
 * the square of the simplex's inverse overflows: the run would end with
 * non-finite values at a good point, after hundreds of evaluations that
 * the radius could no longer move (and a final radius of 0 is never
 * reached at all). */
constexpr double min_radius = 1e-150;

/* Settings of solve(). */
struct solve_options {
    /* First and last trust-region radius, as in options (in u when
     * scaled), both at least min_radius. */
    double rho_initial = 0.5;
    double rho_final = 1e-6;
    /* Limit on the number of evaluations (at least 1). */
    int max_evals = 2000;
    /* A point is feasible when its largest violation is at most this
     * (finite, >= 0). */
    double tol_con = 1e-6;
    /* When set, a NaN or infinite objective or constraint value ends the
     * run with std::domain_error naming the evaluation and the value. */
    bool check_values = false;
    /* Empty, or n finite nonzero magnitudes of the variables: scaling
     * (see above). */
    std::vector<double> typical_x;
    /* Scale each variable with both bounds finite and distinct by
     * upper - lower instead (a power of two again, as above). */
    bool scale_by_bounds = false;
    /* Empty, or the path of an evaluation journal: every evaluation is
     * kept there, and a run started again with the same journal resumes
     * exactly (cobyla_journal.hpp). */
    std::string journal;
};

/* How a run of solve() ended (the exitflag convention of constrained
 * minimisers). */
enum exit_flag {
    /* The radius reached rho_final; the point is feasible. */
    EXIT_CONVERGED = 1,
    /* Rounding errors ended the run; the point is feasible. */
    EXIT_ROUNDING_FEASIBLE = 2,
    /* max_evals evaluations were made. */
    EXIT_EVAL_LIMIT = 0,
    /* The evaluation or the progress callable asked to stop. */
    EXIT_STOPPED = -1,
    /* The run ended (as for 1 or 2) at a point that violates a constraint
     * by more than tol_con: no feasible point was found. */
    EXIT_INFEASIBLE = -2,
    /* The point the method ended at had non-finite values (the
     * callable's, or an overflow): the solution is the best evaluated
     * point with finite values, if any. */
    EXIT_NONFINITE = -3
};

/* What the progress callable sees after each completed evaluation. The
 * pointers are valid during the call only. */
struct progress_report {
    int n = 0;
    int evaluations = 0;    // made so far, this one included
    const double *x = nullptr;  // the point just evaluated
    double f = 0.0;         // its objective
    double violation = 0.0; // its largest violation (0: feasible)
    /* The best point so far: among points feasible within tol_con the one
     * of least objective, else the one of least violation. */
    const double *best_x = nullptr;
    double best_f = 0.0;
    double best_violation = 0.0;
    /* Euclidean distance to x from the best point before this evaluation
     * (0 at the first). The method steps from its own pole, which is
     * usually but not always that best point. */
    double step = 0.0;
};

/* Outcome of solve(). */
struct solution {
    /* The point the method ended at: the start when no evaluation was
     * completed. When that point's objective or violation is not
     * finite, the best evaluated point whose values are finite (the
     * progress report's rule) instead, if there is one. */
    std::vector<double> x;
    /* Its objective and largest violation, as evaluated (no extra call);
     * NaN when no evaluation was completed. */
    double f = std::numeric_limits<double>::quiet_NaN();
    double violation = std::numeric_limits<double>::quiet_NaN();
    exit_flag exitflag = EXIT_EVAL_LIMIT;
    /* One sentence on how the run ended (exit_message(exitflag)). */
    const char *message = "";
    /* cobyla()'s own result code. */
    cobyla_result code = COBYLA_NORMAL_RETURN;
    /* Evaluations made, including one that asked to stop. */
    int evaluations = 0;
    /* violation <= tol_con. */
    bool feasible = false;
    /* Of the evaluations, those served from the journal and those for
     * which the callable was called. */
    int from_journal = 0;
    int computed = 0;
};

/* One sentence for each exit flag. */
inline const char *exit_message(int exitflag) noexcept
{
    switch (exitflag) {
    case EXIT_CONVERGED:
        return "The trust-region radius reached its final value and the point satisfies every constraint within the tolerance.";
    case EXIT_ROUNDING_FEASIBLE:
        return "Rounding errors ended the run and the point satisfies every constraint within the tolerance.";
    case EXIT_EVAL_LIMIT:
        return "The limit on the number of evaluations was reached.";
    case EXIT_STOPPED:
        return "The run was stopped at the user's request.";
    case EXIT_INFEASIBLE:
        return "No feasible point was found: the run ended at a point that violates a constraint by more than the tolerance.";
    case EXIT_NONFINITE:
        return "The function returned values that are not finite (NaN or Inf), or they overflowed; the run ended at the best point evaluated.";
    }
    return "Unknown exit flag.";
}

/* The sentence of EXIT_NONFINITE when no evaluated point had finite
 * values. */
inline const char *no_finite_point_message() noexcept
{
    return "The function returned values that are not finite (NaN or Inf) at every point evaluated: no point with finite values was found.";
}

/* Where each constraint of a problem goes among cobyla()'s m constraints
 * (the order is given above). Made by describe(). */
struct constraint_layout {
    int n = 0;
    std::vector<int> lower;   // variables with a finite lower bound
    std::vector<int> upper;   // variables with a finite upper bound
    int rows = 0;             // of A
    int rows_eq = 0;          // of A_eq
    int nonlinear = 0;
    int nonlinear_eq = 0;
    int m = 0;                // cobyla()'s constraints in all
};

/* Checks a problem of n variables and lays out its constraints. Throws
 * std::invalid_argument naming what is wrong: n < 1 or too large; bounds
 * of another size than n, NaN, a lower bound of +inf, an upper bound of
 * -inf, or lower > upper; A or A_eq not b.size() (b_eq.size()) rows of n;
 * a non-finite entry of A, b, A_eq or b_eq; a negative count of nonlinear
 * constraints; more constraints in all than an int counts. */
inline constraint_layout describe(const problem &p, std::size_t n)
{
    auto fail = [](const std::string &what) {
        throw std::invalid_argument("cobyla::solve: " + what);
    };
    if (n < 1)
        fail("the start point has no coordinates");
    if (n > static_cast<std::size_t>(INT_MAX))
        fail("too many variables");
    constraint_layout out;
    out.n = static_cast<int>(n);
    const bool has_lower = !p.lower.empty(), has_upper = !p.upper.empty();
    if (has_lower && p.lower.size() != n)
        fail("lower has " + std::to_string(p.lower.size()) + " entries, not n = " +
             std::to_string(n));
    if (has_upper && p.upper.size() != n)
        fail("upper has " + std::to_string(p.upper.size()) + " entries, not n = " +
             std::to_string(n));
    for (std::size_t i = 0; i < n; ++i) {
        const double lo = has_lower ? p.lower[i] : -HUGE_VAL;
        const double hi = has_upper ? p.upper[i] : HUGE_VAL;
        const std::string which = " bound of x" + std::to_string(i + 1);
        if (std::isnan(lo) || lo == HUGE_VAL)
            fail("the lower" + which + " is NaN or +Inf");
        if (std::isnan(hi) || hi == -HUGE_VAL)
            fail("the upper" + which + " is NaN or -Inf");
        if (lo > hi)
            fail("the lower" + which + " exceeds the upper one");
        if (lo != -HUGE_VAL)
            out.lower.push_back(static_cast<int>(i));
        if (hi != HUGE_VAL)
            out.upper.push_back(static_cast<int>(i));
    }
    auto linear = [&](const std::vector<double> &a, const std::vector<double> &b,
                      const char *name_a, const char *name_b) {
        if (b.size() > static_cast<std::size_t>(INT_MAX) || a.size() / n != b.size() ||
            a.size() % n != 0)
            fail(std::string(name_a) + " must hold " + name_b + ".size() rows of n = " +
                 std::to_string(n) + " coefficients");
        for (double v : a)
            if (!std::isfinite(v))
                fail(std::string("an entry of ") + name_a + " is not finite");
        for (double v : b)
            if (!std::isfinite(v))
                fail(std::string("an entry of ") + name_b + " is not finite");
        return static_cast<int>(b.size());
    };
    out.rows = linear(p.a, p.b, "a", "b");
    out.rows_eq = linear(p.a_eq, p.b_eq, "a_eq", "b_eq");
    if (p.nonlinear < 0 || p.nonlinear_eq < 0)
        fail("a count of nonlinear constraints is negative");
    out.nonlinear = p.nonlinear;
    out.nonlinear_eq = p.nonlinear_eq;
    const long long m = static_cast<long long>(out.lower.size()) +
                        static_cast<long long>(out.upper.size()) + out.rows +
                        2LL * out.rows_eq + out.nonlinear + 2LL * out.nonlinear_eq;
    if (m > INT_MAX)
        fail("too many constraints");
    out.m = static_cast<int>(m);
    return out;
}

/* cobyla()'s m constraint values con (feasible when >= 0) at x, from the
 * nonlinear values c and c_eq there (layout from describe(p, n)). */
inline void constraint_values(const problem &p, const constraint_layout &layout,
                              const double *x, const double *c, const double *c_eq,
                              double *con) noexcept
{
    const std::size_t n = static_cast<std::size_t>(layout.n);
    double *out = con;
    for (int i : layout.lower)
        *out++ = x[i] - p.lower[static_cast<std::size_t>(i)];
    for (int i : layout.upper)
        *out++ = p.upper[static_cast<std::size_t>(i)] - x[i];
    for (int r = 0; r < layout.rows; ++r) {
        const double *row = p.a.data() + static_cast<std::size_t>(r) * n;
        double sum = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            sum += row[j] * x[j];
        *out++ = p.b[static_cast<std::size_t>(r)] - sum;
    }
    for (int r = 0; r < layout.rows_eq; ++r) {
        const double *row = p.a_eq.data() + static_cast<std::size_t>(r) * n;
        double sum = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            sum += row[j] * x[j];
        const double gap = p.b_eq[static_cast<std::size_t>(r)] - sum;
        *out++ = gap;
        *out++ = -gap;
    }
    for (int k = 0; k < layout.nonlinear; ++k)
        *out++ = -c[k];
    for (int k = 0; k < layout.nonlinear_eq; ++k) {
        *out++ = -c_eq[k];
        *out++ = c_eq[k];
    }
}

/* The largest violation max(0, -con_k) of m constraint values; NaN when
 * any value is NaN. */
inline double largest_violation(const double *con, int m) noexcept
{
    double worst = 0.0;
    for (int k = 0; k < m; ++k) {
        const double t = -con[k];
        if (std::isnan(t))
            return t;
        if (t > worst)
            worst = t;
    }
    return worst;
}

/* The exit flag of a run that cobyla() ended with code, at a point of
 * objective f and largest violation `violation`. Codes that mean the
 * settings were refused, or that memory ran out, are not outcomes of a
 * run: solve() throws for them before asking (they give EXIT_STOPPED
 * here, never a success). */
inline exit_flag exit_flag_for(int code, double f, double violation, double tol_con) noexcept
{
    switch (code) {
    case COBYLA_EVAL_LIMIT:
        return EXIT_EVAL_LIMIT;
    case COBYLA_USER_STOP:
        return EXIT_STOPPED;
    case COBYLA_NONFINITE_VALUES:
        return EXIT_NONFINITE;
    case COBYLA_NORMAL_RETURN:
    case COBYLA_ROUNDING_DAMAGE:
        if (!std::isfinite(f) || !std::isfinite(violation))
            return EXIT_NONFINITE;
        if (!(violation <= tol_con))
            return EXIT_INFEASIBLE;
        return code == COBYLA_NORMAL_RETURN ? EXIT_CONVERGED : EXIT_ROUNDING_FEASIBLE;
    }
    return EXIT_STOPPED;
}

/* Evaluates the problem at x through the user's callable: the one place
 * through which solve() reaches it. True when the callable asked to stop;
 * whatever it throws passes through. */
template <class Evaluate>
bool evaluate_problem(Evaluate &evaluate, const double *x, double &f, double *c, double *c_eq)
{
    if constexpr (std::is_void_v<std::invoke_result_t<Evaluate &, const double *, double &,
                                                      double *, double *>>) {
        std::invoke(evaluate, x, f, c, c_eq);
        return false;
    } else {
        return static_cast<bool>(std::invoke(evaluate, x, f, c, c_eq));
    }
}

namespace detail {

/* The power of two nearest |v| (v finite, nonzero), by exponent, kept
 * within 2^-512 .. 2^512 so that scaled points stay far from overflow. */
inline double nearest_power_of_two(double v) noexcept
{
    int e = 0;
    const double frac = std::frexp(std::fabs(v), &e);  // in [0.5, 1)
    // |v| = frac * 2^e: nearer to 2^(e-1) below sqrt(0.5), else 2^e.
    e = frac < 0.70710678118654752 ? e - 1 : e;
    return std::ldexp(1.0, std::min(512, std::max(-512, e)));
}

/* The scale factor of each variable (see the top of this section): 1
 * unless typical_x or the bounds give one. */
inline std::vector<double> scale_factors(const problem &p, const solve_options &opts,
                                         std::size_t n)
{
    std::vector<double> scale(n, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!opts.typical_x.empty())
            scale[i] = nearest_power_of_two(opts.typical_x[i]);
        if (opts.scale_by_bounds && !p.lower.empty() && !p.upper.empty()) {
            const double width = p.upper[i] - p.lower[i];
            if (std::isfinite(width) && width > 0.0)
                scale[i] = nearest_power_of_two(width);
        }
    }
    return scale;
}

/* A point a is better than b: only points whose objective and violation
 * are finite qualify; then feasible before infeasible, the lower
 * objective among feasible points, the lower violation among the others. */
inline bool better_point(double f_a, double v_a, double f_b, double v_b, double tol) noexcept
{
    const bool finite_a = std::isfinite(f_a) && std::isfinite(v_a);
    const bool finite_b = std::isfinite(f_b) && std::isfinite(v_b);
    if (finite_a != finite_b)
        return finite_a;
    if (!finite_a)
        return false;
    const bool feasible_a = v_a <= tol, feasible_b = v_b <= tol;
    if (feasible_a != feasible_b)
        return feasible_a;
    if (feasible_a)
        return f_a < f_b;
    return v_a < v_b || (v_a == v_b && f_a < f_b);
}

/* The state of one solve(): what the C callback needs, the buffers of an
 * evaluation, and the record of every completed evaluation (its point in
 * the user's coordinates, objective and violation), from which the values
 * at the returned point are read back without another call. Lives on
 * solve()'s frame for the run. */
template <class Evaluate, class Progress>
struct problem_run {
    const problem *p;
    const constraint_layout *layout;
    const solve_options *opts;
    Evaluate *evaluate;
    Progress *progress;
    std::vector<double> scale;   // empty: x = u
    std::vector<double> point;   // the user's x when scaled
    std::vector<double> nonlinear;  // c then c_eq
    std::vector<double> records;    // per evaluation: x (n), f, violation
    std::size_t best = 0;           // record of the best point
    int completed = 0;
    std::exception_ptr error;

    std::size_t width() const { return static_cast<std::size_t>(layout->n) + 2; }
    const double *record(std::size_t k) const { return records.data() + k * width(); }

    /* One evaluation for cobyla(): true to stop. */
    bool at(const double *u, double &f_out, double *con)
    {
        const int n = layout->n;
        const double *x = u;
        if (!scale.empty()) {
            for (int i = 0; i < n; ++i)
                point[static_cast<std::size_t>(i)] = u[i] * scale[static_cast<std::size_t>(i)];
            x = point.data();
        }
        double *c = nonlinear.data();
        double *c_eq = c + layout->nonlinear;
        for (double &v : nonlinear)
            v = std::numeric_limits<double>::quiet_NaN();
        double f = std::numeric_limits<double>::quiet_NaN();
        if (evaluate_problem(*evaluate, x, f, c, c_eq))
            return true;
        const int number = completed + 1;
        if (opts->check_values)
            check_values(number, f, c, c_eq);
        constraint_values(*p, *layout, x, c, c_eq, con);
        const double violation = largest_violation(con, layout->m);
        f_out = f;

        const std::size_t k = static_cast<std::size_t>(completed);
        records.insert(records.end(), x, x + n);
        records.push_back(f);
        records.push_back(violation);
        completed = number;

        progress_report report;
        report.n = n;
        report.evaluations = number;
        report.x = record(k);
        report.f = f;
        report.violation = violation;
        if (k > 0) {
            const double *b = record(best);
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += (x[i] - b[i]) * (x[i] - b[i]);
            report.step = std::sqrt(sum);
            if (better_point(f, violation, b[n], b[n + 1], opts->tol_con))
                best = k;
        }
        const double *b = record(best);
        report.best_x = b;
        report.best_f = b[n];
        report.best_violation = b[n + 1];
        return call_progress(report);
    }

    bool call_progress(const progress_report &report)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<Progress &, const progress_report &>>) {
            std::invoke(*progress, report);
            return false;
        } else {
            return static_cast<bool>(std::invoke(*progress, report));
        }
    }

    void check_values(int number, double f, const double *c, const double *c_eq) const
    {
        auto bad = [number](const std::string &what, double v) {
            throw std::domain_error("evaluation " + std::to_string(number) + ": " + what +
                                    " is " + (std::isnan(v) ? "NaN" : v > 0 ? "+Inf" : "-Inf"));
        };
        if (!std::isfinite(f))
            bad("the objective", f);
        for (int k = 0; k < layout->nonlinear; ++k)
            if (!std::isfinite(c[k]))
                bad("c(" + std::to_string(k + 1) + ")", c[k]);
        for (int k = 0; k < layout->nonlinear_eq; ++k)
            if (!std::isfinite(c_eq[k]))
                bad("c_eq(" + std::to_string(k + 1) + ")", c_eq[k]);
    }

    /* The record of the evaluated point nearest x: the same point, or the
     * method's copy of it, which its pole updates may have moved by a
     * rounding error. Null when there is none. */
    const double *record_at(const double *x) const
    {
        const int n = layout->n;
        const double *found = nullptr;
        double nearest = HUGE_VAL;
        for (std::size_t k = static_cast<std::size_t>(completed); k-- > 0;) {
            const double *r = record(k);
            double distance = 0.0;
            for (int i = 0; i < n && distance <= nearest; ++i)
                distance = std::fmax(distance, std::fabs(r[i] - x[i]));
            if (distance == 0.0)
                return r;
            if (distance < nearest) {
                nearest = distance;
                found = r;
            }
        }
        return found;
    }
};

template <class Evaluate, class Progress>
int problem_point(int, int, double *u, double *f, double *con, void *user_data) noexcept
{
    auto &run = *static_cast<problem_run<Evaluate, Progress> *>(user_data);
    try {
        return run.at(u, *f, con) ? 1 : 0;
    } catch (...) {
        run.error = std::current_exception();
        return 1;
    }
}

/* A progress callable that does nothing. */
struct no_progress {
    void operator()(const progress_report &) const noexcept {}
};

}  // namespace detail

/* Every check that solve() makes before its first evaluation: describe(),
 * max_evals >= 1, tol_con finite and >= 0, both radii at least
 * min_radius, typical_x empty or n finite
 * nonzero entries, a scaled start that stays finite, and check_options()
 * on the radii and the start as cobyla() sees it (scaled, when scaling).
 * Throws
 * std::invalid_argument naming what is wrong; returns the layout. */
inline constraint_layout check_problem(const problem &p, const std::vector<double> &start,
                                       const solve_options &opts)
{
    const constraint_layout layout = describe(p, start.size());
    if (opts.max_evals < 1)
        throw std::invalid_argument("cobyla::solve: max_evals must be at least 1");
    if (!(std::isfinite(opts.tol_con) && opts.tol_con >= 0.0))
        throw std::invalid_argument("cobyla::solve: tol_con must be finite and >= 0");
    // NaN and infinite radii are left to check_options()'s messages.
    if (opts.rho_initial < min_radius || opts.rho_final < min_radius)
        throw std::invalid_argument(
            std::string("cobyla::solve: ") +
            (opts.rho_initial < min_radius ? "rho_initial" : "rho_final") +
            " must be at least cobyla::min_radius = 1e-150, the smallest radius the "
            "method can reach (got " +
            detail::setting_value(opts.rho_initial < min_radius ? opts.rho_initial
                                                                : opts.rho_final) +
            ")");
    if (!opts.typical_x.empty()) {
        if (opts.typical_x.size() != start.size())
            throw std::invalid_argument("cobyla::solve: typical_x must have n entries");
        for (double t : opts.typical_x)
            if (!std::isfinite(t) || t == 0.0)
                throw std::invalid_argument(
                    "cobyla::solve: typical_x entries must be finite and nonzero");
    }
    options method;
    method.rho_initial = opts.rho_initial;
    method.rho_final = opts.rho_final;
    method.max_evals = opts.max_evals;
    // cobyla() sees the scaled start: its rules apply there.
    std::vector<double> u = start;
    if (!opts.typical_x.empty() || opts.scale_by_bounds) {
        const std::vector<double> scale = detail::scale_factors(p, opts, start.size());
        for (std::size_t i = 0; i < start.size(); ++i) {
            u[i] = start[i] / scale[i];
            if (std::isfinite(start[i]) && !std::isfinite(u[i]))
                throw std::invalid_argument("cobyla::solve: a start coordinate divided by its "
                                            "scale factor is not finite");
        }
    }
    check_options(method, u);
    return layout;
}

namespace detail {
template <class Evaluate, class Progress>
solution solve_with_journal(const problem &p, std::vector<double> start, Evaluate &evaluate,
                            Progress &progress, const solve_options &opts);
template <class Evaluate>
struct journaled_evaluate;
template <class T>
constexpr bool is_journaled = false;
template <class Evaluate>
constexpr bool is_journaled<journaled_evaluate<Evaluate>> = true;
}  // namespace detail

/*
 * Minimises the problem from start; see the top of this section. Throws
 * std::invalid_argument for what check_problem() refuses, std::bad_alloc
 * when memory runs out, std::domain_error for a non-finite value under
 * check_values, and whatever the callables throw. With a journal, also
 * std::invalid_argument for a journal of another problem or a corrupt
 * one, std::system_error when it cannot be read or written
 * (cobyla_journal.hpp).
 */
template <class Evaluate, class Progress,
          std::enable_if_t<std::is_invocable_v<std::remove_reference_t<Progress> &,
                                               const progress_report &>,
                           int> = 0>
solution solve(const problem &p, std::vector<double> start, Evaluate &&evaluate,
               Progress &&progress, const solve_options &opts = solve_options())
{
    using eval_t = std::remove_reference_t<Evaluate>;
    using progress_t = std::remove_reference_t<Progress>;
    static_assert(std::is_invocable_v<eval_t &, const double *, double &, double *, double *>,
                  "the evaluation callable must accept (const double *x, double &f, "
                  "double *c, double *c_eq)");
    if constexpr (!detail::is_journaled<eval_t>)
        if (!opts.journal.empty())
            return detail::solve_with_journal(p, std::move(start), evaluate, progress, opts);

    const constraint_layout layout = check_problem(p, start, opts);
    const std::size_t n = start.size();

    detail::problem_run<eval_t, progress_t> run;
    run.p = &p;
    run.layout = &layout;
    run.opts = &opts;
    run.evaluate = std::addressof(evaluate);
    run.progress = std::addressof(progress);
    std::vector<double> u = std::move(start);
    if (!opts.typical_x.empty() || opts.scale_by_bounds) {
        run.scale = detail::scale_factors(p, opts, n);
        for (std::size_t i = 0; i < n; ++i)
            u[i] /= run.scale[i];
        run.point.resize(n);
    }
    run.nonlinear.resize(static_cast<std::size_t>(layout.nonlinear) +
                         static_cast<std::size_t>(layout.nonlinear_eq));
    // Room for the first evaluations' records now (up to about 8 MB);
    // later ones may grow it.
    const std::size_t first_rows =
        std::max<std::size_t>(1, (std::size_t(1) << 20) / run.width());
    run.records.reserve(std::min(static_cast<std::size_t>(opts.max_evals), first_rows) *
                        run.width());

    int evaluations = opts.max_evals;
    const int code = c_api::cobyla(layout.n, layout.m, u.data(), opts.rho_initial,
                                   opts.rho_final, 0, &evaluations,
                                   &detail::problem_point<eval_t, progress_t>, &run);
    if (run.error)
        std::rethrow_exception(run.error);
    switch (code) {
    case COBYLA_NORMAL_RETURN:
    case COBYLA_EVAL_LIMIT:
    case COBYLA_ROUNDING_DAMAGE:
    case COBYLA_USER_STOP:
    case COBYLA_NONFINITE_VALUES:
        break;
    case COBYLA_OUT_OF_MEMORY:
        throw std::bad_alloc();
    default:
        throw std::invalid_argument(std::string("cobyla::solve: cobyla() refused the run: ") +
                                    result_text(code));
    }

    solution out;
    out.x = std::move(u);
    for (std::size_t i = 0; i < run.scale.size(); ++i)
        out.x[i] *= run.scale[i];
    const double *r = run.record_at(out.x.data());
    if (r != nullptr) {
        out.f = r[n];
        out.violation = r[n + 1];
    }
    out.exitflag = exit_flag_for(code, out.f, out.violation, opts.tol_con);
    out.message = exit_message(out.exitflag);
    // A point whose values are not finite is no solution: the best
    // evaluated point takes its place, with its own values.
    if (r != nullptr && !(std::isfinite(out.f) && std::isfinite(out.violation))) {
        const double *best = run.record(run.best);
        if (std::isfinite(best[n]) && std::isfinite(best[n + 1])) {
            out.x.assign(best, best + n);
            out.f = best[n];
            out.violation = best[n + 1];
        } else if (out.exitflag == EXIT_NONFINITE) {
            out.message = no_finite_point_message();
        }
    }
    out.code = static_cast<cobyla_result>(code);
    out.evaluations = evaluations;
    out.computed = evaluations;
    out.feasible = out.violation <= opts.tol_con;
    return out;
}

/* solve() without a progress callable. */
template <class Evaluate>
solution solve(const problem &p, std::vector<double> start, Evaluate &&evaluate,
               const solve_options &opts = solve_options())
{
    return solve(p, std::move(start), std::forward<Evaluate>(evaluate), detail::no_progress(),
                 opts);
}

}  // namespace cobyla

#include "cobyla_journal.hpp"

#endif
