// The C++ layer over cobyla(): the result it builds, the options it
// forwards, and how an exception from the callable ends the run.
#include "tamri/cobyla.hpp"

#include <climits>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console.h"
#include "counting_new.h"

namespace {

// Minimises x1*x2 on the unit disc (two variables, one constraint).
void disc_product(const double *x, double &f, double *con)
{
    f = x[0] * x[1];
    con[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
}

TEST(CobylaHpp, DefaultOptions)
{
    const tamri::options opts;
    EXPECT_EQ(opts.rho_initial, 0.5);
    EXPECT_EQ(opts.rho_final, 1e-6);
    EXPECT_EQ(opts.verbosity, 0);
    EXPECT_EQ(opts.max_evals, 0);  // the default for n
    EXPECT_EQ(tamri::default_max_evals(2), 2000);
    EXPECT_EQ(tamri::default_max_evals(2000), 40020);
    // solve()'s are tamrimin's.
    const tamri::solve_options solve_opts;
    EXPECT_EQ(solve_opts.rho_initial, 0.5);
    EXPECT_EQ(solve_opts.rho_final, 1e-8);
    EXPECT_EQ(solve_opts.max_evals, 0);
    EXPECT_EQ(solve_opts.max_iterations, INT_MAX);
    EXPECT_EQ(solve_opts.tol_con, 1e-6);
    EXPECT_TRUE(solve_opts.scale_by_bounds);
    EXPECT_TRUE(solve_opts.scale_values);
    EXPECT_TRUE(solve_opts.honor_bounds);
    EXPECT_FALSE(solve_opts.check_values);
    EXPECT_EQ(solve_opts.target_f, -INFINITY);
    EXPECT_EQ(solve_opts.max_seconds, INFINITY);
    struct row {
        int n, limit;
    };
    const row limits[] = {{1, 1000},
                          {2, 2000},
                          {INT_MAX / 1000, INT_MAX / 1000 * 1000},
                          {INT_MAX / 1000 + 1, INT_MAX},
                          {INT_MAX, INT_MAX}};
    for (const row &r : limits)
        EXPECT_EQ(tamri::default_solve_max_evals(r.n), r.limit) << r.n;
}

TEST(CobylaHpp, ResultTexts)
{
    struct row {
        int code;
        const char *text;
    };
    const row rows[] = {
        {tamri::COBYLA_RHO_TOO_SMALL,
         "Invalid rho_initial: too small to move every start coordinate"},
        {tamri::COBYLA_NULL_ARGUMENT,
         "Null pointer argument: x, max_evals and eval_fn are required"},
        {tamri::COBYLA_BAD_START, "Invalid start point: every coordinate must be finite"},
        {tamri::COBYLA_BAD_RHO_FINAL, "Invalid rho_final: must be finite and >= 0"},
        {tamri::COBYLA_BAD_RHO_INITIAL, "Invalid rho_initial: must be finite and > 0"},
        {tamri::COBYLA_BAD_DIMENSIONS, "N<0 or M<0"},
        {tamri::COBYLA_OUT_OF_MEMORY, "Memory allocation failed"},
        {tamri::COBYLA_NORMAL_RETURN, "Normal return from cobyla"},
        {tamri::COBYLA_EVAL_LIMIT, "Maximum number of function evaluations reached"},
        {tamri::COBYLA_ROUNDING_DAMAGE, "Rounding errors are becoming damaging"},
        {tamri::COBYLA_USER_STOP, "User requested end of minimization"},
        {tamri::COBYLA_NONFINITE_VALUES, "Non-finite values entered the iteration"},
        {tamri::COBYLA_NONFINITE_RESULT,
         "The returned point's objective or violation is not finite"},
        {tamri::COBYLA_BAD_N, "Invalid n: at least one variable is required"},
        {tamri::COBYLA_BAD_M, "Invalid m: must be >= 0"},
        {tamri::COBYLA_NULL_X, "Null pointer argument: x is required"},
        {tamri::COBYLA_NULL_EVAL_FN, "Null pointer argument: eval_fn is required"},
        {tamri::COBYLA_NULL_SETTINGS, "Null pointer argument: settings is required"},
        {tamri::COBYLA_RHO_INITIAL_BELOW_MIN,
         "Invalid rho_initial: must be at least TAMRI_MIN_RADIUS (1e-150)"},
        {tamri::COBYLA_BAD_MAX_EVALS,
         "Invalid max_evals: must be >= 1, or 0 for the default limit"},
        {tamri::COBYLA_BAD_BOUNDS,
         "Invalid bounds: each must be finite or infinite outward, and lower <= upper"},
        {tamri::COBYLA_TARGET_REACHED,
         "A feasible point reached the target value of the objective"},
        {tamri::COBYLA_TIME_LIMIT, "The time limit was reached"},
        {tamri::COBYLA_ITERATION_LIMIT, "The iteration limit was reached"},
        {9, "Unknown result code"},
        {-16, "Unknown result code"},
    };
    for (const row &r : rows) {
        EXPECT_STREQ(tamri::result_text(r.code), r.text) << "code " << r.code;
        // One table for both languages.
        EXPECT_EQ(tamri::result_text(r.code), ::cobyla_result_text(r.code));
    }
}

// The library's own version is the one its header states, as text.
TEST(CobylaHpp, VersionOfTheLibraryIsTheHeaders)
{
    const std::string expected = std::to_string(TAMRI_VERSION_MAJOR) + "." +
                                 std::to_string(TAMRI_VERSION_MINOR) + "." +
                                 std::to_string(TAMRI_VERSION_PATCH);
    EXPECT_EQ(::tamri_version(), expected);
}

// Settings that cobyla() would refuse never reach it: the exception
// names the setting, the rule and the value, and nothing is evaluated.
// Both entries check the method's settings with the same rules and say
// the same thing for each; nothing is evaluated.
TEST(CobylaHpp, BothEntriesRefuseBadSettingsAlike)
{
    const double inf = INFINITY, nan = std::nan("");
    struct row {
        double rho_initial, rho_final;
        int max_evals;
        std::vector<double> start;
        const char *message;
        double target_f = -INFINITY;
        double max_seconds = INFINITY;
        int verbosity = 0;
    };
    const row rows[] = {
        {inf, 1e-6, 0, {1, 1}, "cobyla: rho_initial must be finite and >= min_radius = 1e-150 (got inf)"},
        {nan, 1e-6, 0, {1, 1}, "cobyla: rho_initial must be finite and >= min_radius = 1e-150 (got nan)"},
        {0.0, 1e-6, 0, {1, 1}, "cobyla: rho_initial must be finite and >= min_radius = 1e-150 (got 0)"},
        {-0.5, 1e-6, 0, {1, 1}, "cobyla: rho_initial must be finite and >= min_radius = 1e-150 (got -0.5)"},
        {1e-151, 0.0, 0, {1, 1}, "cobyla: rho_initial must be finite and >= min_radius = 1e-150 (got 1e-151)"},
        {0.5, inf, 0, {1, 1}, "cobyla: rho_final must be finite and >= 0 (got inf)"},
        {0.5, -1.0, 0, {1, 1}, "cobyla: rho_final must be finite and >= 0 (got -1)"},
        {0.5, 1e-6, -5, {1, 1}, "cobyla: max_evals must be >= 1, or 0 for the default limit (got -5)"},
        {0.5, 1e-6, 0, {1, -inf}, "cobyla: start[1] must be finite (got -inf)"},
        {0.5, 1e-6, 0, {1e300, 1},
         "cobyla: rho_initial must be large enough to move start[0] (got 0.5 for 1e+300)"},
        {0.5, 1e-6, 0, {1, 1}, "cobyla: target_f must not be NaN (-inf: no target)", nan},
        {0.5, 1e-6, 0, {1, 1}, "cobyla: max_seconds must be > 0, +inf for no limit (got -1)",
         -inf, -1.0},
        {0.5, 1e-6, 0, {1, 1}, "cobyla: verbosity must be 0, 1, 2 or 3 (got 4)", -inf, inf, 4},
        {0.5, 1e-6, 0, {1, 1}, "cobyla: verbosity must be 0, 1, 2 or 3 (got -1)", -inf, inf, -1},
        // The first broken rule is the one reported.
        {nan, nan, -1, {nan}, "cobyla: rho_initial must be finite and >= min_radius = 1e-150 (got nan)"},
        // No variables comes first.
        {0.5, nan, 0, {}, "cobyla: the start point has no coordinates"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.message);
        int calls = 0;
        auto count = [&calls](const double *, double &f, double *) {
            ++calls;
            f = 0.0;
        };
        tamri::options opts;
        opts.rho_initial = r.rho_initial;
        opts.rho_final = r.rho_final;
        opts.max_evals = r.max_evals;
        opts.target_f = r.target_f;
        opts.max_seconds = r.max_seconds;
        opts.verbosity = r.verbosity;
        try {
            tamri::minimize(r.start, count, 0, opts);
            ADD_FAILURE() << "minimize() ran";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), r.message);
        }
        tamri::solve_options solve_opts;
        solve_opts.rho_initial = r.rho_initial;
        solve_opts.rho_final = r.rho_final;
        solve_opts.max_evals = r.max_evals;
        solve_opts.target_f = r.target_f;
        solve_opts.max_seconds = r.max_seconds;
        solve_opts.verbosity = r.verbosity;
        try {
            tamri::solve(tamri::problem(), r.start,
                          [&count](const double *x, double &f, double *c, double *) {
                              count(x, f, c);
                          },
                          solve_opts);
            ADD_FAILURE() << "solve() ran";
        } catch (const std::invalid_argument &e) {
            EXPECT_STREQ(e.what(), r.message);
        }
        EXPECT_EQ(calls, 0);
        EXPECT_THROW(tamri::check_options(opts, r.start), std::invalid_argument);
    }
    // A negative count of constraints is refused by both.
    tamri::problem negative;
    negative.nonlinear = -1;
    EXPECT_THROW(tamri::minimize({1, 1}, disc_product, -1), std::invalid_argument);
    EXPECT_THROW(tamri::solve(negative, {1, 1},
                               [](const double *, double &f, double *, double *) { f = 0; }),
                 std::invalid_argument);
    // The edges of the rules are accepted.
    tamri::options edges;
    edges.rho_initial = tamri::min_radius;
    edges.rho_final = -0.0;
    edges.max_evals = 1;
    edges.verbosity = 3;
    EXPECT_NO_THROW(tamri::check_options(edges, {0.0, -0.0}));
    edges.rho_initial = 1e300;
    edges.max_evals = 0;
    EXPECT_NO_THROW(tamri::check_options(edges, {1.7976931348623157e308, -1e308, 0.0}));
}

// A run whose values overflow ends with its own code at a finite point.
TEST(CobylaHpp, OverflowEndsWithItsOwnCode)
{
    tamri::options opts;
    opts.rho_initial = 1e300;
    const tamri::result r = tamri::minimize({1.0, 1.0}, disc_product, 1, opts);
    EXPECT_EQ(r.code, tamri::COBYLA_NONFINITE_VALUES);
    EXPECT_STREQ(r.text, "Non-finite values entered the iteration");
    EXPECT_TRUE(std::isfinite(r.x[0]) && std::isfinite(r.x[1]));
}

// Runs that end before or at a known evaluation, whatever the iteration
// does afterwards: each checks every field of the result.
TEST(CobylaHpp, ResultOfShortRuns)
{
    struct row {
        const char *name;
        std::vector<double> start;
        int constraints;
        int max_evals;
        int stop_at;  // evaluation whose callable asks to stop (0: never)
        tamri::cobyla_result code;
        int evaluations;
    };
    const row rows[] = {
        {"limit 1", {0.3, 0.2}, 1, 1, 0, tamri::COBYLA_EVAL_LIMIT, 1},
        {"limit 3", {0.3, 0.2}, 1, 3, 0, tamri::COBYLA_EVAL_LIMIT, 3},
        {"stop at first", {0.3, 0.2}, 1, 100, 1, tamri::COBYLA_USER_STOP, 1},
        {"stop at third", {0.3, 0.2}, 1, 100, 3, tamri::COBYLA_USER_STOP, 3},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        tamri::options opts;
        opts.max_evals = r.max_evals;
        int calls = 0;
        const tamri::result res = tamri::minimize(
            r.start,
            [&](const double *x, double &f, double *con) {
                disc_product(x, f, con);
                return ++calls == r.stop_at;
            },
            r.constraints, opts);
        EXPECT_EQ(res.code, r.code);
        EXPECT_STREQ(res.text, tamri::result_text(r.code));
        EXPECT_EQ(res.evaluations, r.evaluations);
        EXPECT_EQ(calls, r.evaluations);
        // From this start each first step raises x1*x2, so the start
        // stays the best vertex while the simplex is being built.
        EXPECT_EQ(res.x, r.start);
    }
}

// The layer must change nothing numerically: the same problem through
// the C interface gives the same point, count, code and messages.
TEST(CobylaHpp, SameRunAsTheCInterface)
{
    tamri::options opts;
    opts.rho_initial = 0.3;
    opts.rho_final = 1e-4;
    opts.verbosity = 2;
    opts.max_evals = 60;
    std::string cxx_console;
    opts.messages = [&cxx_console](const char *text) { cxx_console += text; };
    const std::vector<double> start = {0.7, 0.4};

    const tamri::result res = tamri::minimize(start, disc_product, 1, opts);

    std::vector<double> x = start;
    int evals = opts.max_evals;
    auto c_eval = [](int, int, double *px, double *f, double *con, void *) {
        disc_product(px, *f, con);
        return 0;
    };
    testing::internal::CaptureStdout();
    const int code = ::cobyla(2, 1, x.data(), opts.rho_initial, opts.rho_final,
                                           opts.verbosity, &evals, c_eval, nullptr);
    std::fflush(stdout);
    const std::string c_console = testing::internal::GetCapturedStdout();

    EXPECT_EQ(res.code, code);
    EXPECT_EQ(res.evaluations, evals);
    EXPECT_EQ(res.x, x);  // bit for bit
    EXPECT_EQ(cxx_console, c_console);
    EXPECT_FALSE(c_console.empty());
}

// The ends that options ask for: a feasible point (every g_k >= 0) at or
// below target_f is the result, and the clock is read after each
// evaluation. min x1*x2 on the unit disc from (1, 1): f = -0.5 at the
// optimum; the start is infeasible with f = 1.
TEST(CobylaHpp, TargetValueAndTimeLimit)
{
    struct row {
        const char *name;
        double target_f, max_seconds;
        tamri::cobyla_result code;
        int evaluations;  // 0: not fixed
    };
    const row rows[] = {
        {"neither", -INFINITY, INFINITY, tamri::COBYLA_NORMAL_RETURN, 0},
        {"target", -0.4, INFINITY, tamri::COBYLA_TARGET_REACHED, 0},
        {"target of an infeasible start", 2.0, INFINITY, tamri::COBYLA_TARGET_REACHED, 0},
        {"target below the optimum", -0.6, INFINITY, tamri::COBYLA_NORMAL_RETURN, 0},
        {"time", -INFINITY, 1e-9, tamri::COBYLA_TIME_LIMIT, 1},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        tamri::options opts;
        opts.target_f = r.target_f;
        opts.max_seconds = r.max_seconds;
        std::vector<double> last_x;
        double last_f = NAN;
        int calls = 0;
        const tamri::result res = tamri::minimize(
            {1.0, 1.0},
            [&](const double *x, double &f, double *g) {
                ++calls;
                disc_product(x, f, g);
                last_x.assign(x, x + 2);
                last_f = f;
            },
            1, opts);
        EXPECT_EQ(res.code, r.code) << res.text;
        EXPECT_EQ(res.evaluations, calls);
        if (r.evaluations > 0) {
            EXPECT_EQ(res.evaluations, r.evaluations);
        }
        if (r.code == tamri::COBYLA_TARGET_REACHED) {
            // The point that reached it, feasible, with its own values.
            EXPECT_EQ(res.x, last_x);
            EXPECT_EQ(res.f, last_f);
            EXPECT_LE(res.f, r.target_f);
            EXPECT_EQ(res.violation, 0.0);
            EXPECT_STREQ(res.text, "A feasible point reached the target value of the objective");
        }
    }
}

TEST(CobylaHpp, DefaultVerbosityPrintsNothing)
{
    testing::internal::CaptureStdout();
    tamri::minimize({0.7, 0.4}, disc_product, 1);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

struct simulation_failed {
    int at_call;
};

// An exception ends the run at the evaluation that threw (no further
// call) and comes back out of minimize() with its own type and contents.
TEST(CobylaHpp, ExceptionStopsTheRunAndIsRethrown)
{
    for (int throw_at : {1, 2, 3}) {
        SCOPED_TRACE(throw_at);
        int calls = 0;
        auto failing = [&](const double *x, double &f, double *con) {
            if (++calls == throw_at)
                throw simulation_failed{calls};
            disc_product(x, f, con);
        };
        try {
            tamri::minimize({0.3, 0.2}, failing, 1);
            ADD_FAILURE() << "no exception";
        } catch (const simulation_failed &e) {
            EXPECT_EQ(e.at_call, throw_at);
        }
        EXPECT_EQ(calls, throw_at);
    }
}

TEST(CobylaHpp, StandardExceptionKeepsItsMessage)
{
    int calls = 0;
    auto failing = [&](const double *, double &, double *) {
        ++calls;
        throw std::range_error("model diverged");
    };
    try {
        tamri::minimize({1.0, 2.0, 3.0}, failing, 0);
        ADD_FAILURE() << "no exception";
    } catch (const std::range_error &e) {
        EXPECT_STREQ(e.what(), "model diverged");
    }
    EXPECT_EQ(calls, 1);
}

// A large capture would not fit the small buffer of a std::function;
// the layer reaches the callable through a pointer instead.
TEST(CobylaHpp, NoAllocationPerEvaluation)
{
    double weights[32];
    for (double &w : weights)
        w = 1.0;
    long at_first_call = -1, at_last_call = -1;
    auto weighted = [weights, &at_first_call, &at_last_call](const double *x, double &f,
                                                             double *con) {
        const long now = counting_new::allocations();
        if (at_first_call < 0)
            at_first_call = now;
        at_last_call = now;
        f = weights[0] * x[0] * x[1];
        con[0] = weights[31] - x[0] * x[0] - x[1] * x[1];
    };
    tamri::options opts;
    opts.max_evals = 50;
    const tamri::result res = tamri::minimize({0.7, 0.4}, weighted, 1, opts);
    ASSERT_GE(res.evaluations, 3);
    EXPECT_EQ(at_last_call, at_first_call);
}

}  // namespace

// Runs that the method ends well but whose end was once reported wrongly.
TEST(CobylaHpp, EndsAreReportedAsTheyAre)
{
    // A final radius of 0: the optimum of the disc problem, a normal
    // return (not "non-finite values").
    tamri::options zero;
    zero.rho_final = 0.0;
    const tamri::result disc = tamri::minimize({1.0, 1.0}, disc_product, 1, zero);
    EXPECT_EQ(disc.code, tamri::COBYLA_NORMAL_RETURN) << disc.text;
    EXPECT_NEAR(disc.f, -0.5, 1e-12);
    EXPECT_LE(disc.violation, 1e-12);
    EXPECT_NEAR(std::fabs(disc.x[0]), std::sqrt(0.5), 1e-8);

    // f is NaN beyond x1 = 1.2: the method ends at a point with a NaN
    // objective, which is no normal return.
    const tamri::result region = tamri::minimize(
        {1.0, 1.0},
        [](const double *x, double &f, double *g) {
            f = x[0] > 1.2 ? std::nan("") : (x[0] - 3.0) * (x[0] - 3.0) + x[1] * x[1];
            g[0] = 4.0 - x[1];
        },
        1);
    EXPECT_EQ(region.code, tamri::COBYLA_NONFINITE_RESULT);
    EXPECT_STREQ(region.text, "The returned point's objective or violation is not finite");
    EXPECT_TRUE(std::isnan(region.f));
}

// The default limit lets a problem of 2000 variables complete its first
// simplex of 2001 points (a limit of 2000 ended it one point short).
TEST(CobylaHpp, DefaultLimitCompletesTheFirstSimplex)
{
    const int n = 2000;
    int calls = 0;
    const tamri::result r = tamri::minimize(
        std::vector<double>(n, 0.0),
        [&calls](const double *x, double &f, double *) {
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += x[i];
            f = sum;  // every vertex worse than the start: no pole change
            return ++calls == n + 1;
        },
        0);
    EXPECT_EQ(r.code, tamri::COBYLA_USER_STOP);
    EXPECT_EQ(r.evaluations, n + 1);
}

// The messages reach the sink piece by piece, as cobyla() prints them; a
// sink that throws loses its text but not the run.
TEST(CobylaHpp, MessagesSink)
{
    tamri::options opts;
    opts.verbosity = 1;
    std::vector<std::string> pieces;
    opts.messages = [&pieces](const char *text) { pieces.emplace_back(text); };
    const tamri::result r = tamri::minimize({0.7, 0.4}, disc_product, 1, opts);
    ASSERT_EQ(r.code, tamri::COBYLA_NORMAL_RETURN);
    ASSERT_GE(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], "cobyla: normal return.\n");
    EXPECT_EQ(pieces[1].rfind("cobyla: NFVALS = ", 0), 0u);
    EXPECT_EQ(pieces[2], "cobyla: X =");

    opts.messages = [](const char *) { throw std::runtime_error("console gone"); };
    const tamri::result again = tamri::minimize({0.7, 0.4}, disc_product, 1, opts);
    EXPECT_EQ(again.code, r.code);
    EXPECT_EQ(again.x, r.x);
}
