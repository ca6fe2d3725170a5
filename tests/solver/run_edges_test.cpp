// Whole-run behaviour at the edges: radii, stops, penalty, message levels.
#include <algorithm>
#include <cmath>
#include <sstream>

#include <gtest/gtest.h>

#include "harness.h"

namespace {

void bowl(const double *x, double *f, double *)
{
    *f = (x[0] - 3.0) * (x[0] - 3.0) + 2.0 * (x[1] + 1.0) * (x[1] + 1.0);
}

void circle_product(const double *x, double *f, double *c)
{
    *f = x[0] * x[1];
    c[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
}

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
    return s.rfind(prefix, 0) == 0;
}

TEST(RunEdges, FinalRadiusAtOrAboveInitialEndsWithoutReduction)
{
    for (double rho_final : {0.5, 2.0}) {
        harness::recorder r;
        r.fn = circle_product;
        auto out = harness::run(r, 2, 1, {1, 1}, 0.5, rho_final, 2, 1000);
        EXPECT_EQ(out.code, COBYLA_NORMAL_RETURN);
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
        for (int k = 0; k + 1 < stop_at; ++k) {
            double f;
            bowl(r.points[k].data(), &f, nullptr);
            best = std::min(best, f);
        }
        double f_out;
        bowl(out.x.data(), &f_out, nullptr);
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
        ASSERT_LT(i + 2, lines.size());
        EXPECT_TRUE(starts_with(lines[i + 1], "cobyla: NFVALS = ")) << lines[i + 1];
        EXPECT_TRUE(starts_with(lines[i + 2], "cobyla: X =")) << lines[i + 2];
    }
    EXPECT_GT(reductions, 0);
    EXPECT_GT(increases, 0);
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
    EXPECT_EQ(reports, out.evals + 1);  // every evaluation, then the final report
    EXPECT_NE(out.console.find("reduction in RHO"), std::string::npos);
}

}  // namespace
