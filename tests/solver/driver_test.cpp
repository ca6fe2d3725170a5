// The entry point's contract: dimension checks, evaluation limit, stop
// requests and what each leaves in x, the count and the console.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "harness.h"

namespace {

void sum_of_squares(const double *x, double *f, double *con)
{
    *f = x[0] * x[0] + x[1] * x[1];
    con[0] = 10.0 - x[0];
}

struct driver_case {
    const char *name;
    int n, m, limit, stop_at;
    int code, evals;
    bool x_is_start;  // x holds the start point on return
};

void PrintTo(const driver_case &c, std::ostream *os) { *os << c.name; }

class DriverCases : public ::testing::TestWithParam<driver_case> {};

TEST_P(DriverCases, CodeCountAndPoint)
{
    const driver_case &c = GetParam();
    harness::recorder r;
    r.fn = sum_of_squares;
    r.stop_at = c.stop_at;
    const std::vector<double> start = {1.0, 2.0, 3.0};
    auto out = harness::run(r, c.n, c.m, start, 0.5, 1e-6, 0, c.limit);
    EXPECT_EQ(out.code, c.code);
    EXPECT_EQ(out.evals, c.evals);
    EXPECT_EQ(r.calls, c.evals);
    EXPECT_EQ(out.console, "");
    if (c.x_is_start) {
        EXPECT_EQ(out.x, start);
    }
}

const driver_case driver_cases[] = {
    {"n0_negative_m", 0, -5, 100, 0, COBYLA_NORMAL_RETURN, 0, true},
    {"negative_n", -1, 0, 100, 0, COBYLA_BAD_DIMENSIONS, 0, true},
    {"negative_m", 3, -1, 100, 0, COBYLA_BAD_DIMENSIONS, 0, true},
    {"limit_zero", 2, 1, 0, 0, COBYLA_EVAL_LIMIT, 1, true},
    {"limit_negative", 2, 1, -7, 0, COBYLA_EVAL_LIMIT, 1, true},
    {"limit_one", 2, 1, 1, 0, COBYLA_EVAL_LIMIT, 1, true},
    // The third evaluation moves the second coordinate, never a better
    // pole for this objective, so the pole is still the start point.
    {"limit_n_plus_1", 2, 1, 3, 0, COBYLA_EVAL_LIMIT, 3, true},
    {"stop_first", 2, 1, 100, 1, COBYLA_USER_STOP, 1, true},
    {"stop_second", 2, 1, 100, 2, COBYLA_USER_STOP, 2, true},
    {"stop_late", 2, 1, 100, 9, COBYLA_USER_STOP, 9, false},
    {"limit_nine", 2, 1, 9, 0, COBYLA_EVAL_LIMIT, 9, false},
};

INSTANTIATE_TEST_SUITE_P(Driver, DriverCases, ::testing::ValuesIn(driver_cases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(Driver, EarlyExitMessagesOnlyFromLevelOne)
{
    struct message_case {
        int n, m, verbosity;
        const char *text;
    } cases[] = {
        {0, -3, 0, ""},
        {0, -3, -4, ""},
        {0, -3, 1, "cobyla: N==0.\n"},
        {0, 2, 5, "cobyla: N==0.\n"},
        {3, -1, 0, ""},
        {3, -1, 1, "cobyla: N<0 or M<0.\n"},
        {-2, 4, 2, "cobyla: N<0 or M<0.\n"},
    };
    for (const auto &c : cases) {
        harness::recorder r;
        r.fn = sum_of_squares;
        auto out = harness::run(r, c.n, c.m, {1, 2, 3}, 0.5, 1e-6, c.verbosity, 10);
        EXPECT_EQ(out.console, c.text) << "n=" << c.n << " m=" << c.m << " v=" << c.verbosity;
    }
}

TEST(Driver, UnrepresentableOrUnallocatableWorkspaceIsRefused)
{
    struct size_case {
        int n, m;
    } cases[] = {
        {INT_MAX, 0},        // 3n^2 doubles: more bytes than an address space
        {1, INT_MAX},        // m + 2 overflows the row count
        {1, INT_MAX - 1},
        {100000, 100000},    // representable, but hundreds of gigabytes
        {INT_MAX, INT_MAX},
    };
    for (const auto &c : cases) {
        harness::recorder r;
        r.fn = sum_of_squares;
        // A size that can be represented is refused only after the start
        // is read: give it n coordinates.
        const std::vector<double> start(c.n <= 100000 ? c.n : 3, 1.0);
        auto out = harness::run(r, c.n, c.m, start, 0.5, 1e-6, 1, 10);
        EXPECT_EQ(out.code, COBYLA_OUT_OF_MEMORY) << c.n << " " << c.m;
        EXPECT_EQ(out.evals, 0);
        EXPECT_EQ(r.calls, 0);
        EXPECT_EQ(out.console, "cobyla: memory allocation error.\n");
    }
}

TEST(Driver, StopRequestReturnsPoleAndCountsTheStoppingCall)
{
    // From (1, 2) with rho 0.5 the second evaluation, (1.5, 2), is worse:
    // the pole stays the start point, and the stopped point is not returned.
    harness::recorder r;
    r.fn = sum_of_squares;
    r.stop_at = 2;
    auto out = harness::run(r, 2, 1, {1.0, 2.0}, 0.5, 1e-6, 1, 100);
    EXPECT_EQ(out.code, COBYLA_USER_STOP);
    EXPECT_EQ(out.x, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(out.console,
              "cobyla: user requested end of minimization.\n"
              "cobyla: NFVALS =    2, F = 5.000000E+00, MAXCV = 0.000000E+00\n"
              "cobyla: X = 1.000000E+00   2.000000E+00\n");
}

TEST(Driver, StopAtFirstEvaluationReportsNoValues)
{
    harness::recorder r;
    r.fn = sum_of_squares;
    r.stop_at = 1;
    auto out = harness::run(r, 2, 1, {1.0, 2.0}, 0.5, 1e-6, 1, 100);
    EXPECT_EQ(out.code, COBYLA_USER_STOP);
    EXPECT_EQ(out.console,
              "cobyla: user requested end of minimization.\n"
              "cobyla: NFVALS =    1, F =          NAN, MAXCV =          NAN\n"
              "cobyla: X = 1.000000E+00   2.000000E+00\n");
}

// Settings the solver cannot run with end the call before anything is
// evaluated, each with its own code and line; the first broken rule is
// the one reported. Before these checks an infinite rho_initial hung,
// NaN radii or starts returned normally at NaN or far from the optimum,
// and a negative rho_final ran to the limit.
TEST(Driver, BadSettingsAreRefusedBeforeAnyEvaluation)
{
    const double inf = INFINITY, nan = std::nan("");
    struct setting_case {
        const char *what;
        double rho_initial, rho_final, x0, x1;
        int code;
        const char *line;
    } cases[] = {
        {"rho_initial inf", inf, 1e-6, 1, 1, COBYLA_BAD_RHO_INITIAL,
         "cobyla: the initial value of RHO must be finite and > 0.\n"},
        {"rho_initial -inf", -inf, 1e-6, 1, 1, COBYLA_BAD_RHO_INITIAL,
         "cobyla: the initial value of RHO must be finite and > 0.\n"},
        {"rho_initial nan", nan, 1e-6, 1, 1, COBYLA_BAD_RHO_INITIAL,
         "cobyla: the initial value of RHO must be finite and > 0.\n"},
        {"rho_initial 0", 0.0, 1e-6, 1, 1, COBYLA_BAD_RHO_INITIAL,
         "cobyla: the initial value of RHO must be finite and > 0.\n"},
        {"rho_initial -0", -0.0, 0.0, 1, 1, COBYLA_BAD_RHO_INITIAL,
         "cobyla: the initial value of RHO must be finite and > 0.\n"},
        {"rho_initial -0.5", -0.5, 1e-6, 1, 1, COBYLA_BAD_RHO_INITIAL,
         "cobyla: the initial value of RHO must be finite and > 0.\n"},
        {"rho_final inf", 0.5, inf, 1, 1, COBYLA_BAD_RHO_FINAL,
         "cobyla: the final value of RHO must be finite and >= 0.\n"},
        {"rho_final nan", 0.5, nan, 1, 1, COBYLA_BAD_RHO_FINAL,
         "cobyla: the final value of RHO must be finite and >= 0.\n"},
        {"rho_final -1", 0.5, -1.0, 1, 1, COBYLA_BAD_RHO_FINAL,
         "cobyla: the final value of RHO must be finite and >= 0.\n"},
        {"rho_final -subnormal", 0.5, -4.9e-324, 1, 1, COBYLA_BAD_RHO_FINAL,
         "cobyla: the final value of RHO must be finite and >= 0.\n"},
        {"start nan", 0.5, 1e-6, nan, 1, COBYLA_BAD_START,
         "cobyla: X(1) of the starting point is not finite.\n"},
        {"start inf", 0.5, 1e-6, 1, inf, COBYLA_BAD_START,
         "cobyla: X(2) of the starting point is not finite.\n"},
        {"a radius that cannot move the start", 0.5, 1e-6, 1, 1e300, COBYLA_RHO_TOO_SMALL,
         "cobyla: the initial value of RHO does not move X(2) of the starting point.\n"},
        {"a radius below the spacing of doubles at 1", 1e-17, 0.0, 1, 1, COBYLA_RHO_TOO_SMALL,
         "cobyla: the initial value of RHO does not move X(1) of the starting point.\n"},
        {"start not finite and not moved", 0.5, 1e-6, 1e300, nan, COBYLA_BAD_START,
         "cobyla: X(2) of the starting point is not finite.\n"},
        {"both radii and start", nan, -1.0, nan, nan, COBYLA_BAD_RHO_INITIAL,
         "cobyla: the initial value of RHO must be finite and > 0.\n"},
        {"rho_final and start", 0.5, nan, 1, -inf, COBYLA_BAD_RHO_FINAL,
         "cobyla: the final value of RHO must be finite and >= 0.\n"},
    };
    for (const auto &c : cases) {
        for (int verbosity : {0, 1}) {
            SCOPED_TRACE(std::string(c.what) + ", verbosity " + std::to_string(verbosity));
            harness::recorder r;
            r.fn = sum_of_squares;
            const std::vector<double> start = {c.x0, c.x1};
            auto out = harness::run(r, 2, 1, start, c.rho_initial, c.rho_final, verbosity, 50);
            EXPECT_EQ(out.code, c.code);
            EXPECT_STREQ(cobyla_result_text(out.code), cobyla_result_text(c.code));
            EXPECT_EQ(out.evals, 0);
            EXPECT_EQ(r.calls, 0);
            EXPECT_EQ(std::memcmp(out.x.data(), start.data(), 2 * sizeof(double)), 0);
            EXPECT_EQ(out.console, verbosity >= 1 ? c.line : "");
        }
    }
}

// The edges of the rules run: the smallest radius (at a start of zeros,
// which it moves), a zero final radius written as -0, a final radius
// above the initial one, huge starts with a radius that moves them.
TEST(Driver, SettingsAtTheEdgesOfTheRulesRun)
{
    struct edge_case {
        double rho_initial, rho_final, x0, x1;
    } cases[] = {
        {4.9e-324, 0.0, 0, 0}, {0.5, -0.0, 1, 2}, {0.5, 3.0, 1, 2}, {1e285, 1e-6, 1e300, -1e300},
        {DBL_MAX, 0.0, 1, 2},
    };
    for (const auto &c : cases) {
        harness::recorder r;
        r.fn = sum_of_squares;
        auto out = harness::run(r, 2, 1, {c.x0, c.x1}, c.rho_initial, c.rho_final, 0, 40);
        EXPECT_GE(out.code, 0) << c.rho_initial << " " << c.rho_final << " " << c.x0;
        EXPECT_GE(out.evals, 1);
        EXPECT_EQ(out.evals, r.calls);
    }
}

int never_called(int, int, double *, double *, double *, void *)
{
    ADD_FAILURE() << "the callback was called";
    return 1;
}

TEST(Driver, NullPointersAreRefused)
{
    auto call = [](int n, double *x, int *evals, cobyla_eval_fn fn) {
        return tamri_cobyla(n, 1, x, 0.5, 1e-6, 1, evals, fn, nullptr, console::print_text,
                            nullptr);
    };
    double x[2] = {1.0, 2.0};
    int evals = 10;
    console::capture_begin();
    EXPECT_EQ(call(2, x, nullptr, never_called), COBYLA_NULL_ARGUMENT);
    EXPECT_EQ(call(2, nullptr, &evals, never_called), COBYLA_NULL_ARGUMENT);
    EXPECT_EQ(evals, 0);
    evals = 10;
    EXPECT_EQ(call(2, x, &evals, nullptr), COBYLA_NULL_ARGUMENT);
    EXPECT_EQ(evals, 0);
    // Without variables there is nothing to point at or to evaluate.
    evals = 10;
    EXPECT_EQ(call(0, nullptr, &evals, nullptr), COBYLA_NORMAL_RETURN);
    EXPECT_EQ(evals, 0);
    EXPECT_EQ(console::capture_end(),
              "cobyla: max_evals is a null pointer.\n"
              "cobyla: x is a null pointer.\n"
              "cobyla: eval_fn is a null pointer.\n"
              "cobyla: N==0.\n");
}

int plane(int, int, double *x, double *f, double *con, void *)
{
    *f = x[0] - 2.0 * x[1];
    con[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
    return 0;
}

// cobyla() prints on stdout exactly what tamri_cobyla() hands its sink:
// the same pieces of the same run, refusals included.
TEST(Driver, CobylaPrintsOnStdoutWhatTheSinkReceives)
{
    struct stdout_case {
        const char *what;
        int n;
        double rho_initial;
        int verbosity;
    } cases[] = {
        {"a run at level 3", 2, 0.5, 3},
        {"a run at level 2", 2, 0.5, 2},
        {"a refused radius", 2, -1.0, 1},
        {"no variables", 0, 0.5, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        double x[2] = {0.3, 0.2}, y[2] = {0.3, 0.2};
        int evals = 40, sink_evals = 40;
        testing::internal::CaptureStdout();
        const int code = cobyla(c.n, 1, x, c.rho_initial, 1e-4, c.verbosity, &evals, plane,
                                nullptr);
        std::fflush(stdout);
        const std::string printed = testing::internal::GetCapturedStdout();
        std::string received;
        auto append = [](const char *text, void *to) { *static_cast<std::string *>(to) += text; };
        const int sink_code = tamri_cobyla(c.n, 1, y, c.rho_initial, 1e-4, c.verbosity,
                                           &sink_evals, plane, nullptr, append, &received);
        EXPECT_EQ(code, sink_code);
        EXPECT_EQ(evals, sink_evals);
        EXPECT_EQ(printed, received);
        EXPECT_FALSE(printed.empty());
        EXPECT_EQ(x[0], y[0]);
        EXPECT_EQ(x[1], y[1]);
    }
}

}  // namespace
