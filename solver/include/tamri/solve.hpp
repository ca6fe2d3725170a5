/*
 * tamri/solve.hpp - C++17 interface to the minimiser of tamri/cobyla.h.
 *
 * Two entries, both compiled into tamrisol, over the same method, the
 * same checks of the settings (the same messages) and the same codes:
 *
 *                 minimize(start, evaluate, m)   solve(problem, start, evaluate)
 *   callable      evaluate(x, f, g)              evaluate(x, f, c, c_eq)
 *   feasible      g[k] >= 0  (the C entry's)     c[k] <= 0, c_eq[k] == 0 (the
 *                                                usual form), bounds, A x <= b,
 *                                                A_eq x == b_eq
 *   settings      options                        solve_options (the same and
 *                                                tol_con, scaling, journal...)
 *   outcome       result: x, f, violation,       solution: the same and exitflag,
 *                 code, text, evaluations        message, feasible, usable(),
 *                                                journal counts, final radius,
 *                                                seconds, brief_report(),
 *                                                full_report()
 *   progress      -                              progress(const progress_report &)
 *
 * Both measure a point's violation the same way (its largest, 0 when
 * feasible), give the same code (cobyla_result, tamri/cobyla.h) for the
 * same end, and refuse the same settings with the same
 * std::invalid_argument text; solve() adds an exit flag that reads the
 * code together with the point's feasibility (see exit_flag).
 *
 *   tamri::minimize  the C entry's own form: g_k(x) >= 0 is feasible.
 *
 *       tamri::result r = tamri::minimize(
 *           {1.0, 1.0},
 *           [](const double *x, double &f, double *g) {
 *               f = x[0] * x[1];
 *               g[0] = 1.0 - x[0] * x[0] - x[1] * x[1];  // >= 0
 *           },
 *           1);
 *       // r.x, r.f, r.violation, r.code and r.text, r.evaluations
 *
 *   tamri::solve     problems in the usual form: bounds, A x <= b,
 *                     A_eq x = b_eq, and c(x) <= 0, c_eq(x) = 0 from the
 *                     callable (so c(x) <= 0 is feasible here).
 *
 *       tamri::problem p;
 *       p.lower = {0.0, 0.0};                 // x >= 0
 *       p.a = {1.0, 1.0};  p.b = {1.0};       // x1 + x2 <= 1
 *       p.nonlinear = 1;                      // one entry of c
 *       tamri::solution s = tamri::solve(
 *           p, {0.5, 0.5},
 *           [](const double *x, double &f, double *c, double *c_eq) {
 *               f = -x[0] * x[1];
 *               c[0] = x[0] * x[0] - 0.25;    // x1^2 <= 0.25
 *           });
 *       // s.exitflag == tamri::EXIT_CONVERGED: s.x is feasible within
 *       // tol_con, s.f its objective, s.violation its largest violation
 *
 * The callables may return void, or a value convertible to bool that is
 * true to end the run (like a nonzero return of the C callback). They
 * are reached through a reference, never copied: nothing is allocated per
 * evaluation. An exception from a callable ends the run at that
 * evaluation and comes out of minimize() or solve() once the method has
 * freed its workspace; no exception passes through the C entry.
 *
 * This header includes tamri/cobyla.h: the C entry stays global, the C++
 * interface is namespace tamri, and the two headers may be included in
 * either order. tamri/journal.hpp and tamri/multistart.hpp build on this
 * one; tamri/cobyla.hpp includes all three.
 */
#ifndef TAMRI_SOLVE_HPP
#define TAMRI_SOLVE_HPP

#if !defined(__cplusplus) || (defined(_MSVC_LANG) ? _MSVC_LANG : __cplusplus) < 201703L
#error "tamri's C++ interface (tamri/*.hpp) needs C++17 or later: compile with -std=c++17 (/std:c++17), or link the CMake target tamrisol::tamrisol, which asks for it"
#endif

#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "cobyla.h"

/* The C++ surface lives in an inline namespace named after the layout of
 * its types, v<major>_<minor> of the library's version (a new layout is a
 * new minor version while the major one is 0): a program built against
 * another layout fails to link instead of reading a struct wrongly. Users
 * write tamri::solve and never name it. */
#define TAMRI_ABI_NAME_(major, minor) v##major##_##minor
#define TAMRI_ABI_NAME(major, minor) TAMRI_ABI_NAME_(major, minor)
#define TAMRI_ABI_NAMESPACE TAMRI_ABI_NAME(TAMRI_VERSION_MAJOR, TAMRI_VERSION_MINOR)
#define TAMRI_NAMESPACE_BEGIN namespace tamri { inline namespace TAMRI_ABI_NAMESPACE {
#define TAMRI_NAMESPACE_END } }

TAMRI_NAMESPACE_BEGIN

/* The C types and codes that the C++ interface uses, under its names as
 * well: tamri::cobyla_result is ::cobyla_result. */
using ::cobyla_result;
using ::cobyla_eval_fn;
using ::tamri_message_fn;
using ::tamri_step_kind;
using ::TAMRI_STEP_INITIAL;
using ::TAMRI_STEP_TRUST_REGION;
using ::TAMRI_STEP_GEOMETRY;
using ::COBYLA_BAD_DIMENSIONS;
using ::COBYLA_OUT_OF_MEMORY;
using ::COBYLA_NORMAL_RETURN;
using ::COBYLA_EVAL_LIMIT;
using ::COBYLA_ROUNDING_DAMAGE;
using ::COBYLA_USER_STOP;
using ::COBYLA_NONFINITE_VALUES;
using ::COBYLA_BAD_RHO_INITIAL;
using ::COBYLA_BAD_RHO_FINAL;
using ::COBYLA_BAD_START;
using ::COBYLA_NULL_ARGUMENT;
using ::COBYLA_RHO_TOO_SMALL;
using ::COBYLA_NONFINITE_RESULT;
using ::COBYLA_BAD_N;
using ::COBYLA_BAD_M;
using ::COBYLA_NULL_X;
using ::COBYLA_NULL_EVAL_FN;
using ::COBYLA_NULL_SETTINGS;
using ::COBYLA_RHO_INITIAL_BELOW_MIN;
using ::COBYLA_BAD_MAX_EVALS;
using ::COBYLA_BAD_BOUNDS;
using ::COBYLA_TARGET_REACHED;
using ::COBYLA_TIME_LIMIT;
using ::COBYLA_ITERATION_LIMIT;

/* The descriptive text of a result code (tamri/cobyla.h lists them). */
inline const char *result_text(int code) noexcept
{
    return ::cobyla_result_text(code);
}

/* ---- minimize: c_k(x) >= 0 feasible --------------------------------- */

/* The smallest trust-region radius the method can work with: below about
 * 7e-155 the square of the simplex's inverse overflows. rho_initial must
 * be at least this; a rho_final below it (0 included) ends the run once
 * the radius has come down to it, as reaching rho_final does. */
constexpr double min_radius = TAMRI_MIN_RADIUS;

/* The evaluation limit that max_evals = 0 stands for: 2000, or 20 (n + 1)
 * when that is more, so that the first simplex (n + 1 points) always
 * completes and the method has room to move after it. */
inline int default_max_evals(int n) noexcept
{
    return ::tamri_default_max_evals(n);
}

/* Settings of minimize(), with the method's own defaults (those of
 * cobyla()), which suit variables of order one; solve_options holds the
 * same radii and limit, with tamrimin's defaults. */
struct options {
    /* First trust-region radius (finite, >= min_radius): about a tenth of
     * the expected distance from the start point to the solution. */
    double rho_initial = 0.5;
    /* Last trust-region radius (finite, >= 0): the accuracy wanted in x. */
    double rho_final = 1e-6;
    /* Messages on the console: 0 none; 1 final report; 2 also each
     * reduction of the radius; 3 also every evaluation. */
    int verbosity = 0;
    /* Limit on the number of evaluations (>= 1), or 0 for
     * default_max_evals(n). */
    int max_evals = 0;
    /* Where the messages go, piece by piece as printed; empty: stdout.
     * It is called from inside the C library: an exception it throws is
     * caught there, that piece of text is lost and the run goes on. A
     * run ended by target_f or max_seconds ends the method as a stop
     * request does, and its final report says so; code tells them apart. */
    std::function<void(const char *text)> messages;
    /* A target value of the objective (not NaN): the first evaluated
     * point that is feasible (every g_k >= 0) with f <= target_f ends the
     * run with COBYLA_TARGET_REACHED and is the result. -inf: none. */
    double target_f = -std::numeric_limits<double>::infinity();
    /* A wall-clock limit on the run, in seconds (> 0): once it has passed,
     * the run ends after the evaluation in progress with
     * COBYLA_TIME_LIMIT. +inf: none. */
    double max_seconds = std::numeric_limits<double>::infinity();
};

/* Outcome of minimize(). */
struct result {
    std::vector<double> x;  // the result point (the start if nothing ran)
    /* Its objective and largest violation max(0, -g_k) as evaluated; NaN
     * when it was never evaluated. */
    double f = std::numeric_limits<double>::quiet_NaN();
    double violation = std::numeric_limits<double>::quiet_NaN();
    cobyla_result code = COBYLA_NORMAL_RETURN;  // how the run ended
    const char *text = "";  // result_text(code)
    int evaluations = 0;    // made, including one that ended the run
};

/* The checks of the method's settings that minimize() and solve() share
 * (solve() applies them to the start as the method sees it, scaled):
 * start not empty and at most INT_MAX coordinates, target_f not NaN,
 * max_seconds > 0, verbosity 0 to 3, rho_initial finite and >=
 * min_radius, rho_final finite and >= 0, max_evals >= 0, every start
 * coordinate finite and moved by rho_initial. Throws
 * std::invalid_argument naming the setting, the rule and the value, e.g.
 * "cobyla: rho_initial must be finite and >= min_radius = 1e-150 (got inf)"
 * or "cobyla: start[1] must be finite (got nan)". */
COBYLA_API void check_options(const options &opts, const std::vector<double> &start);

/* ---- solve: the usual form, c(x) <= 0 feasible ---------------------- */

/* The problem beside the objective. a holds b.size() rows of n
 * coefficients, row after row (a[i * n + j] multiplies x_j in row i);
 * likewise a_eq. Empty vectors mean no such constraints. */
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

/* The method solve() runs. */
enum class solver_algorithm : int {
    /* Linear models on a simplex of n + 1 points (COBYLA): the fewest
     * evaluations to start with, steady on kinks and noise. */
    linear = 0,
    /* Quadratic models interpolating 2n + 1 points, each update the least
     * change of their curvature, and trust-region SQP steps judged by an
     * l-infinity merit function: far fewer evaluations on smooth curved
     * valleys and boundaries, at a higher cost of its own per evaluation
     * (dense linear algebra of order n^3). */
    quadratic = 1
};

/* The evaluation limit that solve_options::max_evals = 0 stands for:
 * 1000 n, or INT_MAX when that is more (fmincon's default, and
 * tamrimin's). */
inline int default_solve_max_evals(int n) noexcept
{
    return n > std::numeric_limits<int>::max() / 1000 ? std::numeric_limits<int>::max()
                                                      : 1000 * n;
}

/* Settings of solve(). The defaults are tamrimin's, so that a problem
 * gets the same answer from C++ as from the interpreters' command: a
 * final radius two decades below tol_con (at a constrained optimum f is
 * only as accurate as x, to first order), the variables scaled by their
 * bounds and the values by their sizes at the start, the bounds
 * honored. minimize() keeps the method's own. */
struct solve_options {
    /* The method; every other setting means the same for both. */
    solver_algorithm algorithm = solver_algorithm::linear;
    /* First and last trust-region radius, as in options (in u = x / s
     * when scaled). */
    double rho_initial = 0.5;
    double rho_final = 1e-8;
    /* Limit on the number of evaluations (>= 1), or 0 for
     * default_solve_max_evals(n). */
    int max_evals = 0;
    /* Limit on the method's iterations (>= 1; solution::iterations), the
     * first simplex being none: once that many were made, the run ends
     * when the method asks for the next one's point, which is not
     * evaluated, with EXIT_EVAL_LIMIT (0) and code COBYLA_ITERATION_LIMIT;
     * a method that ends by itself at its last iteration allowed ends as
     * without the limit. INT_MAX: none. */
    int max_iterations = std::numeric_limits<int>::max();
    /* The method's messages, as in options: its level and where they go
     * (empty: stdout). They show the method's own view: the point in u =
     * x / s when scaled, the values it is given; a target or a time limit
     * reached ends the method as a stop request does, and its final
     * report says so. An exception from the sink is dropped with its
     * piece of text, as in options. */
    int verbosity = 0;
    std::function<void(const char *text)> messages;
    /* A target value of the objective (not NaN): the first evaluated
     * point feasible within tol_con with f <= target_f ends the run with
     * EXIT_TARGET_REACHED (code COBYLA_TARGET_REACHED). -inf: none. */
    double target_f = -std::numeric_limits<double>::infinity();
    /* A wall-clock limit in seconds (> 0): once it has passed, the run
     * ends after the evaluation in progress with EXIT_TIME_LIMIT (code
     * COBYLA_TIME_LIMIT). +inf: none. */
    double max_seconds = std::numeric_limits<double>::infinity();
    /* A point is feasible when its values are finite and its largest
     * violation is at most this (finite, >= 0). */
    double tol_con = 1e-6;
    /* A NaN or infinite objective or constraint value ends the run with
     * nonfinite_value_error (a std::domain_error) naming the evaluation
     * and the value. */
    bool check_values = false;
    /* Empty, or n finite nonzero magnitudes of the variables: the method
     * then works on u = x / s, s_i the power of two nearest
     * |typical_x_i| (so x = s u is exact). */
    std::vector<double> typical_x;
    /* Scale each variable with both bounds finite and distinct by the
     * power of two nearest upper - lower instead, unless upper - lower
     * exceeds ten times max(1, |start_i|) (start held within the bounds
     * when they are honored): bounds that much wider than the start only
     * fence the variable in. */
    bool scale_by_bounds = true;
    /* Scale each variable that neither typical_x nor scale_by_bounds
     * scales, and whose start is far from order one (|start_i| nearest a
     * power of two of at least 16 or at most 1/1024), by that power of two
     * (start held within the bounds when they are honored). A run whose
     * variable stays over a thousand first radii in size ends with two
     * evaluations more, which tell whether it moved along that variable
     * at all (EXIT_SCALE_UNRESOLVED when not). */
    bool scale_by_start = true;
    /* Scale the values the method works on: the objective and each of
     * its constraints (bounds, linear rows, c, c_eq) divided by the power
     * of two nearest max(1, |value at the first evaluation|). Feasibility
     * (tol_con), the best point and the verdict stay on the raw values,
     * in the user's units. */
    bool scale_values = true;
    /* Never call the callable outside [lower, upper] (the default): the
     * run starts from start held within the bounds, and the method's own
     * steps stay inside them (the first simplex steps the way that stays
     * inside, or shorter; every later step is kept in the box), so the
     * point evaluated is the point the method models. Only a variable
     * with lower == upper, which no step can move inside, is evaluated at
     * its bound while the method moves it. false: the bounds are
     * constraints like the others, which points between the method's
     * steps may violate. */
    bool honor_bounds = true;
    /* End the run, with EXIT_NOISE_LEVEL, once its progress is down to
     * the noise in the values: when, over several reductions of the
     * radius, the values at the simplex's vertices stop shrinking with
     * the radius while the models' predicted changes fall below their
     * scatter. false: the run goes on to rho_final or the limit. */
    bool noise_stop = true;
    /* Empty, or the path of an evaluation journal. Every evaluation is
     * appended to it and synced to the disk as soon as the callable
     * returns; a later solve() of the same problem (same start, radii,
     * bounds, linear constraints, scaling, honor_bounds) with the same
     * journal serves the points it holds and calls the callable only for
     * the others, ending exactly where the uninterrupted run would have.
     * The first point is always computed again and its values compared
     * with the journal's, bit for bit, before any record is served: a
     * callable that gives other values there is refused. One that changed
     * only away from the first point cannot be told apart. A journal of
     * another problem or callable, a corrupt one, or one in use by another
     * run gives journal_error (tamri/journal.hpp); a file that cannot be
     * read or written, std::system_error. */
    std::string journal;
    /* Estimate the Lagrange multipliers at the end (solution::lambda and
     * first_order_optimality). false: nothing of them is kept or
     * computed, lambda's vectors stay empty and first_order_optimality
     * NaN. */
    bool estimate_multipliers = true;
};

/* How a run of solve() ended (the exitflag convention of constrained
 * minimisers), read from the code (solution::code, the same code that
 * minimize() returns) and the point's feasibility:
 *
 *   code                              point feasible   otherwise
 *   COBYLA_NORMAL_RETURN        0     converged        infeasible
 *   COBYLA_ROUNDING_DAMAGE      2     rounding_        infeasible
 *                                     feasible
 *   COBYLA_TARGET_REACHED       6     target_reached
 *   COBYLA_EVAL_LIMIT           1     eval_limit
 *   COBYLA_ITERATION_LIMIT      8     eval_limit
 *   COBYLA_TIME_LIMIT           7     time_limit
 *   COBYLA_USER_STOP            3     stopped
 *   COBYLA_NONFINITE_VALUES     4     nonfinite
 *   COBYLA_NONFINITE_RESULT     5     nonfinite
 *   COBYLA_NOISE_LEVEL         21     noise_level    infeasible
 *   COBYLA_EDGE_UNRESOLVED     20     edge_unresolved
 *   COBYLA_SCALE_UNRESOLVED    22     scale_unresolved
 *
 * The last three are verdicts of solve() on a run the method ended
 * normally (code 0): its end shows that progress is down to the noise in
 * the values (a success: the point is as good as the values can tell),
 * or that the point is not known to be a minimum (held at the edge of a
 * region of failed evaluations, or a radius far below a variable's scale
 * with descent left in the models).
 *
 * The numbers are fmincon's where it has the same end (-3 is its
 * ObjectiveLimit); nonfinite takes -5, which it leaves unused. A positive
 * flag or target_reached is a success, always with solution::usable();
 * the others are not. Refused settings are exceptions in both entries,
 * never a code. */
enum class exit_flag : int {
    converged = 1,          // radius reached rho_final, point feasible
    rounding_feasible = 2,  // rounding errors ended it, point feasible
    eval_limit = 0,         // max_evals evaluations or max_iterations iterations
    stopped = -1,           // a callable asked to stop
    infeasible = -2,        // ended as 1 or 2, no feasible point
    target_reached = -3,    // a feasible point reached target_f
    time_limit = -4,        // max_seconds passed
    /* The method's arithmetic overflowed, or no evaluated point had
     * finite values: the solution is the best evaluated point with
     * finite values, if any. */
    nonfinite = -5,
    /* Progress came down to the noise in the values, at a feasible point
     * (solve_options::noise_stop). */
    noise_level = 6,
    /* The last reductions of the radius were forced by failed
     * evaluations, or the run ended at the edge of the region where the
     * functions fail with the objective's model still descending along
     * it: the point is not known to be a minimum there. */
    edge_unresolved = -6,
    /* The radius ended far below a variable's size (over a thousand
     * first radii) and a step of a thousandth of it still lowered the
     * objective: the point is not a minimum; give typical_x. */
    scale_unresolved = -7
};

/* The flag's number, as interpreters show it. */
constexpr int to_int(exit_flag flag) noexcept
{
    return static_cast<int>(flag);
}

/* The names the flags had as an unscoped enum, kept for callers. */
constexpr exit_flag EXIT_CONVERGED = exit_flag::converged;
constexpr exit_flag EXIT_ROUNDING_FEASIBLE = exit_flag::rounding_feasible;
constexpr exit_flag EXIT_TARGET_REACHED = exit_flag::target_reached;
constexpr exit_flag EXIT_EVAL_LIMIT = exit_flag::eval_limit;
constexpr exit_flag EXIT_STOPPED = exit_flag::stopped;
constexpr exit_flag EXIT_INFEASIBLE = exit_flag::infeasible;
constexpr exit_flag EXIT_NONFINITE = exit_flag::nonfinite;
constexpr exit_flag EXIT_TIME_LIMIT = exit_flag::time_limit;
constexpr exit_flag EXIT_NOISE_LEVEL = exit_flag::noise_level;
constexpr exit_flag EXIT_EDGE_UNRESOLVED = exit_flag::edge_unresolved;
constexpr exit_flag EXIT_SCALE_UNRESOLVED = exit_flag::scale_unresolved;

/* Which step of the method ordered an evaluation (tamri_step_kind). */
enum step_kind {
    STEP_INITIAL = ::TAMRI_STEP_INITIAL,            // the first n + 1 points
    STEP_TRUST_REGION = ::TAMRI_STEP_TRUST_REGION,  // a step towards the optimum
    STEP_GEOMETRY = ::TAMRI_STEP_GEOMETRY           // a repair of the simplex
};

/* What the progress callable sees after each completed evaluation. The
 * pointers are valid during the call only. */
struct progress_report {
    int n = 0;
    int evaluations = 0;        // made so far, this one included
    const double *x = nullptr;  // the point just evaluated
    double f = 0.0;             // its objective
    double violation = 0.0;     // its largest violation (0: feasible)
    /* The method's state when it ordered this point: the trust-region
     * radius (from rho_initial down to rho_final: how far the run has
     * come; in u = x / s when scaled), the penalty on the violation, the
     * iteration (the method's steps that may move the point so far, a
     * trust-region or a geometry step each evaluating one point, this
     * one's included; 0 in the first simplex) and the kind of step. */
    double rho = 0.0;
    double parmu = 0.0;
    int iteration = 0;
    step_kind kind = STEP_INITIAL;
    /* The best point so far: among points feasible within tol_con the one
     * of least objective, else the one of least violation. A violation
     * up to tol_con can buy a best_f below the exactly feasible optimum. */
    const double *best_x = nullptr;
    double best_f = 0.0;
    double best_violation = 0.0;
    /* Euclidean distance to x from the best point before this evaluation
     * (0 at the first). */
    double step = 0.0;
};

/* Estimates of the Lagrange multipliers at a solution, one per
 * constraint, in the usual convention of constrained minimisers: with
 * them the gradient of
 *   f + lower.(lower - x) + upper.(x - upper) + ineqlin.(A x - b)
 *     + eqlin.(A_eq x - b_eq) + ineqnonlin.c + eqnonlin.c_eq
 * vanishes at x. Those of bounds and inequalities are >= 0, and 0 where
 * the constraint is inactive (or absent: a bound of +-inf); those of
 * equalities have either sign. Each is how fast the optimal f would fall
 * if its constraint were relaxed by a unit. */
struct multipliers {
    std::vector<double> lower;       // n, for x >= lower
    std::vector<double> upper;       // n, for x <= upper
    std::vector<double> ineqlin;     // b.size(), for A x <= b
    std::vector<double> eqlin;       // b_eq.size(), for A_eq x = b_eq
    std::vector<double> ineqnonlin;  // nonlinear, for c(x) <= 0
    std::vector<double> eqnonlin;    // nonlinear_eq, for c_eq(x) = 0
};

/* An evaluated point that is feasible within tol_con, with its values;
 * found is false (and x empty, f and violation NaN) when there is none. */
struct feasible_point {
    bool found = false;
    std::vector<double> x;
    double f = std::numeric_limits<double>::quiet_NaN();
    double violation = std::numeric_limits<double>::quiet_NaN();
};

/* Outcome of solve(). */
struct solution {
    /* An evaluated point, with its own values, and the verdict
     * (exitflag, message, feasible) is this point's: the method's last
     * point when the method converged there (EXIT_CONVERGED or
     * EXIT_ROUNDING_FEASIBLE) within tol_con, as accurate as rho_final
     * makes it; otherwise (the limit, a stop, a target reached, a last
     * point beyond tol_con) the best point evaluated by the progress
     * report's rule: finite values only, within tol_con the least
     * objective, else the least violation. So a stop returns the best
     * point last shown, and a run whose method ends just outside tol_con
     * after evaluating feasible points returns the best of those,
     * converged. The start when nothing was evaluated. */
    std::vector<double> x;
    /* Its objective and largest violation as evaluated; NaN when no
     * evaluation was completed. */
    double f = std::numeric_limits<double>::quiet_NaN();
    double violation = std::numeric_limits<double>::quiet_NaN();
    exit_flag exitflag = EXIT_EVAL_LIMIT;
    const char *message = "";  // exit_message(exitflag), one sentence
    /* cobyla()'s own code, or for the ends the layer makes itself
     * COBYLA_TARGET_REACHED, COBYLA_TIME_LIMIT, COBYLA_ITERATION_LIMIT,
     * and COBYLA_NONFINITE_RESULT when the method ended normally at a
     * point without finite values. */
    cobyla_result code = COBYLA_NORMAL_RETURN;
    int evaluations = 0;   // made, including one that asked to stop
    /* Its values are finite and violation <= tol_con. */
    bool feasible = false;
    int from_journal = 0;  // of the evaluations, served from the journal
    int computed = 0;      // and those for which the callable was called
    /* Failed evaluations: those with a NaN or infinite objective or
     * constraint value. Their values never enter the method's models: it
     * tries a shorter step there, or a smaller radius, and goes on from
     * the best point it has, so a run ends at the best point of the
     * region where the functions succeed. A callable may return NaN on
     * purpose to say that a point cannot be evaluated. */
    int nonfinite = 0;
    /* The method's iterations: its steps that may move the point, never
     * more than the evaluations (as progress_report::iteration, at the
     * end). */
    int iterations = 0;
    /* The trust-region radius the method ended with (in u = x / s when
     * scaled): rho_final after a normal end. NaN when nothing ran. */
    double final_radius = std::numeric_limits<double>::quiet_NaN();
    /* The Euclidean length, in x, of the run's last step: from the best
     * point before the last evaluation to the point it evaluated
     * (progress_report::step of that evaluation). 0 after a single
     * evaluation, NaN after none. */
    double step_size = std::numeric_limits<double>::quiet_NaN();
    /* Of the evaluated points feasible within tol_con (finite values),
     * the one of least objective, the first among equals. x may be
     * another point: the method's last when it converged there. */
    feasible_point best_feasible;
    /* The wall-clock time of the call, checks included, in seconds. */
    double seconds = 0.0;

    /* The one reading of success: x and its values are finite and x is
     * feasible within tol_con. Every positive exit flag implies it; a
     * limit or a stop may also leave a usable point. */
    bool usable() const noexcept
    {
        if (!feasible)
            return false;
        for (double v : x)
            if (!(v - v == 0.0))  // false for NaN and infinities
                return false;
        return !x.empty();
    }
    /* One line: the verdict, f, the violation, the evaluations and the
     * time, e.g. "converged: f = 17.01401729, violation 7.11e-15, 121
     * evaluations, 0.0021 s" (f to 10 significant digits, the violation
     * and the time to 3). */
    COBYLA_API std::string brief_report() const;
    /* The verdict with its message, then one line each for the objective,
     * the violation, the evaluations (with the journal's counts), the
     * iterations, the final radius, the non-finite values and the time. */
    COBYLA_API std::string full_report() const;

    /* Estimates of the Lagrange multipliers at x, from what the method
     * knows at its end: the gradients of its linear models of f and of c
     * and c_eq on its last simplex (exact ones for the bounds and linear
     * constraints), and the constraints near their limits there, among
     * which the multipliers that best make the Lagrangian's gradient
     * vanish (inequalities' >= 0) are chosen by non-negative least
     * squares. As accurate as the models are: to about rho_final in a
     * converged run. All NaN when the run ended before its models were
     * whole (in its first n + 1 evaluations); any later end, a limit, a
     * stop or a time limit included, has them. Only the problem's own
     * constraints have multipliers: the edge of a region of failed
     * evaluations has none, so at a point held there f's gradient is left
     * partly unexplained. Empty vectors when
     * solve_options::estimate_multipliers is false. */
    multipliers lambda;
    /* The first-order optimality measure at x: the infinity norm of the
     * Lagrangian's gradient estimated from the same models, f's gradient
     * less the multipliers times the constraints' gradients (the bounds'
     * and linear rows' exact). Small at a KKT point, to about the models'
     * accuracy; across a fixed variable's bounds, whose slope is unknown,
     * it counts nothing. NaN when lambda is NaN or not estimated. */
    double first_order_optimality = std::numeric_limits<double>::quiet_NaN();
};

/* One sentence for each exit flag. */
COBYLA_API const char *exit_message(int exitflag) noexcept;
inline const char *exit_message(exit_flag flag) noexcept
{
    return exit_message(to_int(flag));
}

/* The sentence of EXIT_NONFINITE when no evaluated point had finite
 * values. */
COBYLA_API const char *no_finite_point_message() noexcept;

/* The sentence of EXIT_EVAL_LIMIT when max_iterations ended the run
 * (code COBYLA_ITERATION_LIMIT). */
COBYLA_API const char *iteration_limit_message() noexcept;

/* Every check solve() makes before its first evaluation: the problem's
 * shape and values, tol_con finite and >= 0, typical_x, and
 * check_options() on the radii, the limit and the start as the method
 * sees it. Throws std::invalid_argument naming what is wrong. */
COBYLA_API void check_problem(const problem &p, const std::vector<double> &start,
                              const solve_options &opts);

/* The point a run of solve() starts from, and evaluates first: start,
 * or with honor_bounds its projection on p's bounds. For a front end
 * that evaluates or checks that point itself. */
COBYLA_API std::vector<double> first_point(const problem &p, const solve_options &opts,
                                           std::vector<double> start);

/* The scale factor s_i of each variable that solve() works with from
 * start (u = x / s): 1 unless typical_x or scale_by_bounds give one, a
 * power of two otherwise. For a front end's messages in the user's
 * terms. */
COBYLA_API std::vector<double> variable_scales(const problem &p, const solve_options &opts,
                                               const std::vector<double> &start);

/* What solve() throws, with check_values on, for a NaN or infinite value:
 * what() reads "evaluation 3: c[0] is +Inf" (indices from 0, as in C++);
 * the fields let a front end say it in its own users' terms. */
class COBYLA_API nonfinite_value_error : public std::domain_error {
public:
    enum class value_kind { objective, inequality, equality };
    nonfinite_value_error(int evaluation, value_kind kind, int index, double value);
    ~nonfinite_value_error() override;
    int evaluation() const noexcept { return evaluation_; }
    value_kind kind() const noexcept { return kind_; }
    int index() const noexcept { return index_; }   // 0 for the objective
    double value() const noexcept { return value_; }

private:
    int evaluation_;
    value_kind kind_;
    int index_;
    double value_;
};

/* ---- the entries ----------------------------------------------------- */

namespace detail {

/* A non-owning reference to a callable that returns void or a stop
 * request: a pointer and a trampoline, no allocation. */
template <class... Args>
class stop_ref {
public:
    stop_ref() = default;
    template <class F, std::enable_if_t<!std::is_same_v<std::decay_t<F>, stop_ref>, int> = 0>
    stop_ref(F &f) noexcept : call_(&call<F>)
    {
        if constexpr (std::is_function_v<F>)
            target_.function = reinterpret_cast<void (*)()>(&f);
        else
            // std::addressof without <memory>, which brings <unistd.h>
            // along in C++20 (libstdc++ 12).
            target_.object = const_cast<void *>(static_cast<const volatile void *>(
                &reinterpret_cast<const volatile char &>(f)));
    }
    explicit operator bool() const noexcept { return call_ != nullptr; }
    /* True when the callable asked to stop. */
    bool operator()(Args... args) const { return call_(target_, std::forward<Args>(args)...); }

private:
    union target {
        void *object;
        void (*function)();
    };
    template <class F>
    static bool call(target t, Args... args)
    {
        F *f;
        if constexpr (std::is_function_v<F>)
            f = reinterpret_cast<F *>(t.function);
        else
            f = static_cast<F *>(t.object);
        if constexpr (std::is_void_v<std::invoke_result_t<F &, Args...>>) {
            std::invoke(*f, std::forward<Args>(args)...);
            return false;
        } else {
            return static_cast<bool>(std::invoke(*f, std::forward<Args>(args)...));
        }
    }
    target target_ = {nullptr};
    bool (*call_)(target, Args...) = nullptr;
};

using evaluate_ref = stop_ref<const double *, double &, double *>;
using problem_evaluate_ref = stop_ref<const double *, double &, double *, double *>;
using progress_ref = stop_ref<const progress_report &>;

template <class F, class... Args>
constexpr bool is_stop_callable()
{
    if constexpr (std::is_invocable_v<F &, Args...>)
        return std::is_void_v<std::invoke_result_t<F &, Args...>> ||
               std::is_convertible_v<std::invoke_result_t<F &, Args...>, bool>;
    else
        return false;
}

COBYLA_API result minimize(std::vector<double> start, evaluate_ref evaluate, int constraints,
                           const options &opts);
COBYLA_API solution solve(const problem &p, std::vector<double> start,
                          problem_evaluate_ref evaluate, progress_ref progress,
                          const solve_options &opts);

}  // namespace detail

/* Minimises from start with `constraints` constraints g_k(x) >= 0;
 * evaluate is called as evaluate(x, f, g). Throws std::invalid_argument
 * for a negative number of constraints and for what check_options()
 * refuses, std::bad_alloc when memory runs out, and whatever evaluate
 * throws. */
template <class Evaluate>
result minimize(std::vector<double> start, Evaluate &&evaluate, int constraints,
                const options &opts = options())
{
    static_assert(detail::is_stop_callable<std::remove_reference_t<Evaluate>, const double *,
                                           double &, double *>(),
                  "the callable must accept (const double *x, double &f, double *g) and "
                  "return void or a stop request convertible to bool");
    return detail::minimize(std::move(start), detail::evaluate_ref(evaluate), constraints, opts);
}

/* Minimises the problem from start (c(x) <= 0 feasible); evaluate is
 * called as evaluate(x, f, c, c_eq), entries of c and c_eq left unset
 * read as NaN; progress(const progress_report &) after every completed
 * evaluation. Throws std::invalid_argument for what check_problem()
 * refuses, std::bad_alloc when memory runs out, std::domain_error for a
 * non-finite value under check_values, the journal's errors, and whatever
 * the callables throw. */
template <class Evaluate, class Progress,
          std::enable_if_t<std::is_invocable_v<std::remove_reference_t<Progress> &,
                                               const progress_report &>,
                           int> = 0>
solution solve(const problem &p, std::vector<double> start, Evaluate &&evaluate,
               Progress &&progress, const solve_options &opts = solve_options())
{
    static_assert(detail::is_stop_callable<std::remove_reference_t<Evaluate>, const double *,
                                           double &, double *, double *>(),
                  "the evaluation callable must accept (const double *x, double &f, "
                  "double *c, double *c_eq) and return void or a stop request");
    return detail::solve(p, std::move(start), detail::problem_evaluate_ref(evaluate),
                         detail::progress_ref(progress), opts);
}

/* solve() without a progress callable. */
template <class Evaluate>
solution solve(const problem &p, std::vector<double> start, Evaluate &&evaluate,
               const solve_options &opts = solve_options())
{
    static_assert(detail::is_stop_callable<std::remove_reference_t<Evaluate>, const double *,
                                           double &, double *, double *>(),
                  "the evaluation callable must accept (const double *x, double &f, "
                  "double *c, double *c_eq) and return void or a stop request");
    return detail::solve(p, std::move(start), detail::problem_evaluate_ref(evaluate),
                         detail::progress_ref(), opts);
}

TAMRI_NAMESPACE_END

#endif
