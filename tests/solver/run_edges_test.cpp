// Whole-run behaviour at the edges: radii, stops, penalty, message levels.
#include <algorithm>
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "harness.h"

namespace {

// Runs the solver whole, through harness::run or cobyla() directly, and judges it by what a caller
// can see: return code, returned point, evaluation count and console text. The harness recorder
// supplies the evaluation function, can request a stop at a chosen call and keeps the evaluated
// points for comparison. Console checks split the text into lines and match prefixes, so they
// depend on the exact wording and order of the messages. The later tests feed in overflowing,
// infinite and NaN values and require finite points throughout.
void bowl(const double *x, double *f, double *)
{
    *f = (x[0] - 3.0) * (x[0] - 3.0) + 2.0 * (x[1] + 1.0) * (x[1] + 1.0);
}

void circle_product(const double *x, double *f, double *c)
{
    *f = x[0] * x[1];
    c[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
}

// A newline at the end of the text adds no empty last line, which the tests that count lines or
// index from the end rely on.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool starts_with(const std::string &s, const char *prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the string
    // is not scanned.
    return s.rfind(prefix, 0) == 0;
}

TEST(RunEdges, FinalRadiusAtOrAboveInitialEndsWithoutReduction)
{
    for (double rho_final : {0.5, 2.0}) {
        harness::recorder r;
        r.fn = circle_product;
        auto out = harness::run(r, 2, 1, {1, 1}, 0.5, rho_final, 2, 1000);
        EXPECT_EQ(out.code, COBYLA_NORMAL_RETURN);
        // Level 2 announces reductions, so their absence from the text shows that rho was not
        // reduced.
        EXPECT_EQ(out.console.find("reduction in RHO"), std::string::npos);
        EXPECT_NE(out.console.find("cobyla: normal return.\n"), std::string::npos);
    }
}

TEST(RunEdges, StopMidRunReturnsTheBestStoredVertex)
{
    // Without constraints the pole is the lowest vertex, and the lowest
    // point evaluated so far always stays in the simplex.
    for (int stop_at : {4, 7, 12, 20, 33}) {
        harness::recorder r;
        r.fn = bowl;
        r.stop_at = stop_at;
        auto out = harness::run(r, 2, 0, {0, 0}, 1.0, 1e-6, 0, 1000);
        ASSERT_EQ(out.code, COBYLA_USER_STOP);
        ASSERT_EQ(out.evals, stop_at);
        double best = INFINITY;
        // The last point is left out: the stop request came with its evaluation, and the run
        // returns a vertex stored before it. With stop_at 4, only the first three points compete.
        for (int k = 0; k + 1 < stop_at; ++k) {
            double f;
            bowl(r.points[k].data(), &f, nullptr);
            best = std::min(best, f);
        }
        double f_out;
        bowl(out.x.data(), &f_out, nullptr);
        // Compared without a tolerance, since the returned point has to reproduce the lowest
        // recorded value exactly.
        EXPECT_EQ(f_out, best) << "stop at " << stop_at;
        EXPECT_NE(out.x, r.points.back());
    }
}

TEST(RunEdges, NoConstraintsKeepsThePenaltyAtZero)
{
    harness::recorder r;
    r.fn = bowl;
    auto out = harness::run(r, 2, 0, {0, 0}, 1.0, 1e-6, 2, 1000);
    EXPECT_EQ(out.code, COBYLA_NORMAL_RETURN);
    EXPECT_EQ(out.console.find("increase in PARMU"), std::string::npos);
    int reductions = 0;
    for (const auto &line : lines_of(out.console)) {
        if (starts_with(line, "cobyla: reduction in RHO")) {
            ++reductions;
            EXPECT_NE(line.find("PARMU = 0.000000E+00"), std::string::npos) << line;
        }
    }
    // Without a reduction the loop above would have checked no penalty at all.
    EXPECT_GT(reductions, 0);
}

TEST(RunEdges, LevelTwoReportsThePoleAfterEachReduction)
{
    harness::recorder r;
    r.fn = circle_product;
    auto out = harness::run(r, 2, 1, {1, 1}, 0.5, 1e-6, 2, 1000);
    const auto lines = lines_of(out.console);
    int reductions = 0, increases = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (starts_with(lines[i], "cobyla: increase in PARMU to "))
            ++increases;
        if (!starts_with(lines[i], "cobyla: reduction in RHO to "))
            continue;
        ++reductions;
        // An assertion that leaves the test, because the next two lines index up to i + 2.
        ASSERT_LT(i + 2, lines.size());
        EXPECT_TRUE(starts_with(lines[i + 1], "cobyla: NFVALS = ")) << lines[i + 1];
        EXPECT_TRUE(starts_with(lines[i + 2], "cobyla: X =")) << lines[i + 2];
    }
    EXPECT_GT(reductions, 0);
    EXPECT_GT(increases, 0);
    // The final report takes three lines: the result message, the NFVALS line and the X line.
    EXPECT_EQ(lines[lines.size() - 3], "cobyla: normal return.");
}

TEST(RunEdges, LevelThreeReportsEveryEvaluationButNoPole)
{
    harness::recorder r;
    r.fn = circle_product;
    auto out = harness::run(r, 2, 1, {1, 1}, 0.5, 1e-6, 3, 1000);
    int reports = 0;
    for (const auto &line : lines_of(out.console))
        reports += starts_with(line, "cobyla: NFVALS = ");
    // Pole reports use the same NFVALS prefix, so one printed after a reduction would push the
    // count above this sum.
    EXPECT_EQ(reports, out.evals + 1);  // every evaluation, then the final report
    // Shows that reductions did happen, so the count above really covers moments when level 2
    // would print the pole.
    EXPECT_NE(out.console.find("reduction in RHO"), std::string::npos);
}

// The values themselves stay finite near the start, 1e300 at x1 = 1 and 1.5e300 at x1 = 1.5, but
// the product of two such differences exceeds the range of a double.
void scaled_product(const double *x, double *f, double *c)
{
    *f = 1e300 * x[0];
    c[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
}

bool finite_point(const std::vector<double> &x)
{
    return std::all_of(x.begin(), x.end(), [](double v) { return std::isfinite(v); });
}

// Overflow in the step or in the models, from a finite start: the run
// ends before it evaluates a point that is not finite, with its own code,
// at the pole (here still the start, every later vertex being worse or
// never made).
TEST(RunEdges, OverflowEndsTheRunAtTheBestPoint)
{
    struct overflow_case {
        const char *what;
        harness::problem_fn fn;
        double rho_initial;
        // Three evaluations are the first simplex for n = 2, so each run must end before its
        // fourth. With a radius of 1e300 the first simplex already squares 1e300 in the
        // constraint, which gives -inf there.
        int evals;
    } cases[] = {
        {"a radius of 1e300 makes the step overflow", circle_product, 1e300, 3},
        {"the largest radius", circle_product, 1.7976931348623157e308, 3},
        {"objective values near the top of the range", scaled_product, 0.5, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        harness::recorder r;
        r.fn = c.fn;
        auto out = harness::run(r, 2, 1, {1, 1}, c.rho_initial, 1e-6, 1, 50);
        EXPECT_EQ(out.code, COBYLA_NONFINITE_VALUES);
        EXPECT_EQ(out.evals, c.evals);
        EXPECT_EQ(out.x, (std::vector<double>{1, 1}));
        for (const auto &p : r.points)
            EXPECT_TRUE(finite_point(p));
        const auto lines = lines_of(out.console);
        // Level 1 prints just the final report; the assertion guards the indexing below.
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "cobyla: non-finite values entered the iteration.");
        EXPECT_TRUE(starts_with(lines[1], "cobyla: NFVALS =    3, F =")) << lines[1];
        EXPECT_EQ(lines[2], "cobyla: X = 1.000000E+00   1.000000E+00");
    }
}

// Values of the callback that are not finite do not stop a run by
// themselves: it goes on while its points stay finite, and whatever the
// values, every point it evaluates and the point it returns are finite.
TEST(RunEdges, NonFiniteValuesNeverMakeANonFinitePoint)
{
    struct values_case {
        const char *what;
        double start, rho_initial;
        int bad_from;  // evaluations from this one on return bad values
        double bad;
    } cases[] = {
        {"a start so large that the constraint is -inf there", 1e300, 1e290, 1, 0.0},
        {"NaN objective everywhere", 1.0, 0.5, 1, std::nan("")},
        {"+inf objective from the fifth evaluation", 1.0, 0.5, 5, INFINITY},
        {"-inf objective from the fifth evaluation", 1.0, 0.5, 5, -INFINITY},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        struct context {
            const values_case *c;
            int calls = 0;
            bool finite = true;
        } ctx{&c};
        auto eval = [](int n, int, double *x, double *f, double *con, void *data) {
            auto *t = static_cast<context *>(data);
            ++t->calls;
            for (int i = 0; i < n; ++i)
                t->finite = t->finite && std::isfinite(x[i]);
            circle_product(x, f, con);
            if (t->c->bad != 0.0 && t->calls >= t->c->bad_from)
                *f = t->c->bad;
            return 0;
        };
        double x[2] = {c.start, c.start};
        int evals = 200;
        const int code = cobyla(2, 1, x, c.rho_initial, 1e-6, 0, &evals, eval, &ctx);
        EXPECT_TRUE(ctx.finite);
        EXPECT_TRUE(std::isfinite(x[0]) && std::isfinite(x[1]));
        EXPECT_TRUE(code >= COBYLA_NORMAL_RETURN && code <= COBYLA_NONFINITE_RESULT) << code;
        EXPECT_EQ(evals, ctx.calls);
        EXPECT_LE(evals, 200);
    }
}

}  // namespace
