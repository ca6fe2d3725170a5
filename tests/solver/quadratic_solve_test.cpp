// tamri::solve() with the quadratic method: the promises of the problem
// layer (bounds, failed evaluations, the journal's exact resume,
// progress and stops, limits, multipliers, determinism) and convergence
// on published problems.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quadratic/quadratic.h"
#include "tamri/cobyla.hpp"

namespace {

using evaluate_fn = std::function<void(const double *x, double &f, double *c, double *c_eq)>;

double sq(double v) { return v * v; }

tamri::solve_options quadratic_options()
{
    tamri::solve_options o;
    o.algorithm = tamri::solver_algorithm::quadratic;
    return o;
}

tamri::solution run(const tamri::problem &p, const std::vector<double> &start,
                    const evaluate_fn &fn, const tamri::solve_options &o)
{
    return tamri::solve(p, start,
                        [&](const double *x, double &f, double *c, double *c_eq) {
                            fn(x, f, c, c_eq);
                        },
                        o);
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// HS71: bounds 1..5, x1 x2 x3 x4 >= 25, |x|^2 = 40; f* = 17.0140173.
const evaluate_fn hs71 = [](const double *x, double &f, double *c, double *c_eq) {
    f = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
    c[0] = 25.0 - x[0] * x[1] * x[2] * x[3];
    c_eq[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40.0;
};

tamri::problem hs71_problem()
{
    tamri::problem p;
    p.lower.assign(4, 1.0);
    p.upper.assign(4, 5.0);
    p.nonlinear = 1;
    p.nonlinear_eq = 1;
    return p;
}

const std::vector<double> hs71_start = {1, 5, 5, 1};

struct published {
    const char *name;
    tamri::problem p;
    std::vector<double> start;
    evaluate_fn fn;
    std::vector<double> x_star;  // empty: only f* is checked
    double f_star;
};

std::vector<published> published_problems()
{
    std::vector<published> rows;
    rows.push_back({"HS71", hs71_problem(), hs71_start, hs71,
                    {1.0, 4.7429994, 3.8211503, 1.3794082}, 17.0140173});
    rows.push_back({"Rosenbrock from (-1, 2)", {}, {-1, 2},
                    [](const double *x, double &f, double *, double *) {
                        f = 100 * sq(x[1] - x[0] * x[0]) + sq(1 - x[0]);
                    },
                    {1, 1}, 0.0});
    {   // A linear program: max x1 + 2 x2 + 3 x3, x >= 0, sum <= 4, 2 x3 <= 5.
        tamri::problem p;
        p.lower.assign(3, 0.0);
        p.a = {1, 1, 1, 0, 0, 2};
        p.b = {4, 5};
        rows.push_back({"linear program", p, {0, 0, 0},
                        [](const double *x, double &f, double *, double *) {
                            f = -(x[0] + 2 * x[1] + 3 * x[2]);
                        },
                        {0, 1.5, 2.5}, -10.5});
    }
    {   // A curved equality: min x1 + x2 on the circle |x|^2 = 2.
        tamri::problem p;
        p.nonlinear_eq = 1;
        rows.push_back({"equality on a circle", p, {0.5, 1.5},
                        [](const double *x, double &f, double *, double *c_eq) {
                            f = x[0] + x[1];
                            c_eq[0] = x[0] * x[0] + x[1] * x[1] - 2.0;
                        },
                        {-1, -1}, -2.0});
    }
    {   // HS100.
        tamri::problem p;
        p.nonlinear = 4;
        rows.push_back({"HS100", p, {1, 2, 0, 4, 0, 1, 1},
                        [](const double *x, double &f, double *c, double *) {
                            f = sq(x[0] - 10) + 5 * sq(x[1] - 12) + std::pow(x[2], 4) +
                                3 * sq(x[3] - 11) + 10 * std::pow(x[4], 6) + 7 * x[5] * x[5] +
                                std::pow(x[6], 4) - 4 * x[5] * x[6] - 10 * x[5] - 8 * x[6];
                            c[0] = -(127 - 2 * x[0] * x[0] - 3 * std::pow(x[1], 4) - x[2] -
                                     4 * x[3] * x[3] - 5 * x[4]);
                            c[1] = -(282 - 7 * x[0] - 3 * x[1] - 10 * x[2] * x[2] - x[3] + x[4]);
                            c[2] = -(196 - 23 * x[0] - x[1] * x[1] - 6 * x[5] * x[5] + 8 * x[6]);
                            c[3] = -(-4 * x[0] * x[0] - x[1] * x[1] + 3 * x[0] * x[1] -
                                     2 * x[2] * x[2] - 5 * x[5] + 11 * x[6]);
                        },
                        {}, 680.6300573});
    }
    return rows;
}

TEST(QuadraticSolve, ConvergesOnPublishedProblemsTheSameEachRun)
{
    for (const published &q : published_problems()) {
        SCOPED_TRACE(q.name);
        tamri::solve_options o = quadratic_options();
        o.rho_final = 1e-7;
        const tamri::solution s = run(q.p, q.start, q.fn, o);
        EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED);
        EXPECT_NEAR(s.f, q.f_star, 1e-6 * std::fmax(1.0, std::fabs(q.f_star)));
        EXPECT_LE(s.violation, o.tol_con);
        for (std::size_t i = 0; i < q.x_star.size(); ++i)
            EXPECT_NEAR(s.x[i], q.x_star[i], 1e-5) << "x[" << i << "]";
        EXPECT_EQ(s.code, COBYLA_NORMAL_RETURN);
        EXPECT_LE(s.iterations, s.evaluations);
        EXPECT_NEAR(s.final_radius, o.rho_final, 1e-20);

        const tamri::solution again = run(q.p, q.start, q.fn, o);
        EXPECT_TRUE(same_bits(again.x, s.x));
        EXPECT_EQ(again.evaluations, s.evaluations);
    }
}

TEST(QuadraticSolve, TheLinearMethodStaysTheDefault)
{
    tamri::solve_options linear;
    linear.algorithm = tamri::solver_algorithm::linear;
    const tamri::solution a = run(hs71_problem(), hs71_start, hs71, tamri::solve_options());
    const tamri::solution b = run(hs71_problem(), hs71_start, hs71, linear);
    const tamri::solution c = run(hs71_problem(), hs71_start, hs71, quadratic_options());
    EXPECT_EQ(tamri::solve_options().algorithm, tamri::solver_algorithm::linear);
    EXPECT_TRUE(same_bits(a.x, b.x));
    EXPECT_EQ(a.evaluations, b.evaluations);
    // The quadratic method's own first points: the start and two per axis.
    EXPECT_NE(a.evaluations, c.evaluations);
}

// Every point evaluated lies in the box, whatever the start, a variable
// fixed by equal bounds evaluated at its bound.
TEST(QuadraticSolve, NeverEvaluatesOutsideTheBounds)
{
    struct box_case {
        const char *name;
        std::vector<double> lower, upper, start;
    };
    const box_case cases[] = {
        {"start outside", {0.5, -1, -1}, {2, 1, 0.5}, {3, -4, 2}},
        {"start on a bound, narrow box", {1, 0.9, -1}, {1.2, 1.1, -0.95}, {1, 0.9, -1}},
        {"a fixed variable", {0, 0.25, -2}, {3, 0.25, 2}, {1, 1, 1}},
    };
    for (const box_case &b : cases) {
        SCOPED_TRACE(b.name);
        tamri::problem p;
        p.lower = b.lower;
        p.upper = b.upper;
        p.nonlinear = 1;
        int outside = 0;
        const evaluate_fn fn = [&](const double *x, double &f, double *c, double *) {
            for (int i = 0; i < 3; ++i)
                if (x[i] < b.lower[i] || x[i] > b.upper[i])
                    ++outside;
            // Its unconstrained minimum lies outside the box.
            f = sq(x[0] - 5) + 10 * sq(x[1] - x[0] * x[0] / 4) + sq(x[2] + 3);
            c[0] = x[0] + x[2] - 10;
        };
        const tamri::solution s = run(p, b.start, fn, quadratic_options());
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(s.x[i], b.lower[i]);
            EXPECT_LE(s.x[i], b.upper[i]);
        }
    }
}

// A region where the callable fails (NaN or Inf): the run goes round it
// and ends at the best point of the rest; a start that fails gives way.
TEST(QuadraticSolve, StepsAroundFailedEvaluations)
{
    struct fail_case {
        const char *name;
        std::vector<double> start;
        double value;  // what the callable returns in the failing region
    };
    const fail_case cases[] = {
        {"NaN beyond x1 + x2 = 1", {-1, -1}, std::nan("")},
        {"+Inf beyond x1 + x2 = 1", {-1, -1}, HUGE_VAL},
        {"a start that fails", {0.7, 0.4}, std::nan("")},
    };
    for (const fail_case &c : cases) {
        SCOPED_TRACE(c.name);
        int failed = 0;
        const evaluate_fn fn = [&](const double *x, double &f, double *, double *) {
            if (x[0] + x[1] > 1.0) {
                ++failed;
                f = c.value;
                return;
            }
            f = sq(x[0] - 1) + sq(x[1] - 1);  // least at (1, 1), beyond the edge
        };
        tamri::solve_options o = quadratic_options();
        o.rho_initial = 0.25;
        const tamri::solution s = run({}, c.start, fn, o);
        EXPECT_GT(failed, 0);
        EXPECT_EQ(s.nonfinite, failed);
        EXPECT_TRUE(s.usable());
        EXPECT_TRUE(std::isfinite(s.f));
        // Held at the edge, near its best point (0.5, 0.5), f = 0.5: the
        // models know nothing of the edge, so not at it exactly.
        EXPECT_LE(s.x[0] + s.x[1], 1.0);
        EXPECT_GT(s.x[0] + s.x[1], 0.99);
        EXPECT_LT(s.f, 0.55);
    }
}

TEST(QuadraticSolve, NoFiniteValueAnywhereIsNoAnswer)
{
    const evaluate_fn fn = [](const double *, double &f, double *, double *) { f = std::nan(""); };
    const tamri::solution s = run({}, {0.0, 0.0}, fn, quadratic_options());
    EXPECT_EQ(s.exitflag, tamri::EXIT_NONFINITE);
    EXPECT_FALSE(s.usable());
    EXPECT_EQ(s.evaluations, 5);  // the start and the start moved each way along each axis
}

class QuadraticJournal : public ::testing::Test {
protected:
    std::string dir, path;

    void SetUp() override
    {
        std::random_device random;
        const std::filesystem::path tmp = std::filesystem::temp_directory_path();
        for (int tries = 0; dir.empty() && tries < 100; ++tries) {
            const std::filesystem::path d =
                tmp / ("quadratic_journal_test." + std::to_string(random()));
            if (std::filesystem::create_directory(d))
                dir = d.generic_string();
        }
        ASSERT_FALSE(dir.empty());
        path = dir + "/run.journal";
    }
    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
};

// A run stopped part way resumes from its journal to the same bits as the
// uninterrupted run, computing only what the journal lacks.
TEST_F(QuadraticJournal, ResumesToTheSameBits)
{
    const tamri::solution whole = run(hs71_problem(), hs71_start, hs71, quadratic_options());
    ASSERT_EQ(whole.exitflag, tamri::EXIT_CONVERGED);
    for (int stop_at : {3, 9, whole.evaluations / 2, whole.evaluations - 1}) {
        SCOPED_TRACE(stop_at);
        std::remove(path.c_str());
        tamri::solve_options o = quadratic_options();
        o.journal = path;
        int calls = 0;
        const tamri::solution first = tamri::solve(
            hs71_problem(), hs71_start,
            [&](const double *x, double &f, double *c, double *c_eq) {
                hs71(x, f, c, c_eq);
                return ++calls == stop_at;
            },
            o);
        EXPECT_EQ(first.exitflag, tamri::EXIT_STOPPED);
        calls = 0;
        const tamri::solution resumed = tamri::solve(
            hs71_problem(), hs71_start,
            [&](const double *x, double &f, double *c, double *c_eq) {
                ++calls;
                hs71(x, f, c, c_eq);
            },
            o);
        EXPECT_TRUE(same_bits(resumed.x, whole.x));
        EXPECT_EQ(resumed.evaluations, whole.evaluations);
        EXPECT_EQ(std::memcmp(&resumed.f, &whole.f, sizeof(double)), 0);
        // The first point again (checked), the stopped one, and the rest.
        EXPECT_EQ(resumed.from_journal, stop_at - 2);
        EXPECT_EQ(calls, whole.evaluations - stop_at + 2);
    }
}

// Progress after every evaluation with the method's state; a stop from
// it, the evaluation limit, the target value.
TEST(QuadraticSolve, ProgressStopsAndLimits)
{
    std::vector<tamri::progress_report> seen;
    std::vector<double> rhos;
    const tamri::solution whole = tamri::solve(
        hs71_problem(), hs71_start,
        [](const double *x, double &f, double *c, double *c_eq) { hs71(x, f, c, c_eq); },
        [&](const tamri::progress_report &r) {
            seen.push_back(r);
            return false;
        },
        quadratic_options());
    ASSERT_EQ(static_cast<int>(seen.size()), whole.evaluations);
    for (std::size_t k = 0; k < seen.size(); ++k) {
        EXPECT_EQ(seen[k].evaluations, static_cast<int>(k) + 1);
        if (k < 9) {  // 2n + 1 first points
            EXPECT_EQ(seen[k].kind, tamri::STEP_INITIAL);
            EXPECT_EQ(seen[k].iteration, 0);
        } else {
            EXPECT_NE(seen[k].kind, tamri::STEP_INITIAL);
            EXPECT_LE(seen[k].rho, seen[k - 1].rho);
            EXPECT_GE(seen[k].iteration, seen[k - 1].iteration);
        }
    }
    EXPECT_EQ(seen.front().rho, 0.5);
    EXPECT_EQ(seen.back().iteration, whole.iterations);

    const tamri::solution stopped = tamri::solve(
        hs71_problem(), hs71_start,
        [](const double *x, double &f, double *c, double *c_eq) { hs71(x, f, c, c_eq); },
        [](const tamri::progress_report &r) { return r.evaluations == 20; }, quadratic_options());
    EXPECT_EQ(stopped.exitflag, tamri::EXIT_STOPPED);
    EXPECT_EQ(stopped.evaluations, 20);

    for (int limit : {1, 5, 30}) {
        SCOPED_TRACE(limit);
        tamri::solve_options o = quadratic_options();
        o.max_evals = limit;
        const tamri::solution s = run(hs71_problem(), hs71_start, hs71, o);
        EXPECT_EQ(s.exitflag, tamri::EXIT_EVAL_LIMIT);
        EXPECT_EQ(s.evaluations, limit);
    }

    tamri::solve_options o = quadratic_options();
    o.target_f = 17.1;
    const tamri::solution target = run(hs71_problem(), hs71_start, hs71, o);
    EXPECT_EQ(target.exitflag, tamri::EXIT_TARGET_REACHED);
    EXPECT_LE(target.f, 17.1);
    EXPECT_LT(target.evaluations, whole.evaluations);
}

// Multipliers at the solution from the method's models: known ones.
TEST(QuadraticSolve, Multipliers)
{
    {   // min x1 + x2 on the disc |x|^2 <= 2: x = (-1, -1), lambda = 1/2.
        tamri::problem p;
        p.nonlinear = 1;
        const tamri::solution s =
            run(p, {0.5, 0.0},
                [](const double *x, double &f, double *c, double *) {
                    f = x[0] + x[1];
                    c[0] = x[0] * x[0] + x[1] * x[1] - 2.0;
                },
                quadratic_options());
        ASSERT_EQ(s.exitflag, tamri::EXIT_CONVERGED);
        EXPECT_NEAR(s.lambda.ineqnonlin[0], 0.5, 1e-4);
    }
    {   // min (x1 - 2)^2 + (x2 + 1)^2, x1 <= 1, x2 >= 0, x1 + x2 = 1.5
        // (as A_eq): x = (1, 0.5); 2(x1 - 2) + u1 + e = 0, 2(x2 + 1) + e = 0:
        // e = -3, u1 = 5.
        tamri::problem p;
        p.lower = {-HUGE_VAL, 0.0};
        p.upper = {1.0, HUGE_VAL};
        p.a_eq = {1, 1};
        p.b_eq = {1.5};
        const tamri::solution s =
            run(p, {0.0, 1.0},
                [](const double *x, double &f, double *, double *) {
                    f = sq(x[0] - 2) + sq(x[1] + 1);
                },
                quadratic_options());
        ASSERT_EQ(s.exitflag, tamri::EXIT_CONVERGED);
        EXPECT_NEAR(s.x[0], 1.0, 1e-6);
        EXPECT_NEAR(s.lambda.upper[0], 5.0, 1e-3);
        EXPECT_NEAR(s.lambda.lower[1], 0.0, 1e-9);
        EXPECT_NEAR(s.lambda.eqlin[0], -3.0, 1e-3);
    }
}

int silent_eval(int, int, double *, double *f, double *, void *)
{
    *f = 0.0;
    return 0;
}

// The C-style entry refuses what the linear method's refuses, with the
// same codes, before any evaluation.
TEST(QuadraticSolve, RefusesBadSettingsWithTheLinearMethodsCodes)
{
    tamri_settings s;
    tamri_default_settings(&s);
    double x[2] = {0.0, 0.0};
    tamri_outcome out;
    EXPECT_EQ(tamri::quadratic::minimize(2, 0, x, silent_eval, nullptr, nullptr, &out, nullptr),
              COBYLA_NULL_SETTINGS);
    EXPECT_EQ(tamri::quadratic::minimize(2, 0, x, nullptr, nullptr, &s, &out, nullptr),
              COBYLA_NULL_EVAL_FN);
    EXPECT_EQ(tamri::quadratic::minimize(0, 0, x, silent_eval, nullptr, &s, &out, nullptr),
              COBYLA_BAD_N);
    s.rho_initial = -1.0;
    EXPECT_EQ(tamri::quadratic::minimize(2, 0, x, silent_eval, nullptr, &s, &out, nullptr),
              COBYLA_BAD_RHO_INITIAL);
    EXPECT_EQ(out.evaluations, 0);
    // solve() says so in the same words for both methods.
    tamri::solve_options bad = quadratic_options();
    bad.rho_initial = -1.0;
    tamri::solve_options bad_linear;
    bad_linear.rho_initial = -1.0;
    std::string a, b;
    try {
        run({}, {0.0}, hs71, bad);
    } catch (const std::invalid_argument &e) {
        a = e.what();
    }
    try {
        run({}, {0.0}, hs71, bad_linear);
    } catch (const std::invalid_argument &e) {
        b = e.what();
    }
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, b);
}

}  // namespace
