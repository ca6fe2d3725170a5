// The problem layer (tamri::solve): published problems
// with bounds, linear and nonlinear constraints reach their optima; the
// verdict says whether the point is feasible, with its objective and its
// violation as evaluated; the checks refuse bad problems before any
// evaluation; the transformation to cobyla()'s constraints is exact.
#include "tamri/cobyla.hpp"
#include "problem/problem_layer.h"

#include <chrono>
#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// ---- Published problems ------------------------------------------------

struct published {
    const char *name;
    tamri::problem p;
    std::vector<double> start;
    void (*fn)(const double *x, double &f, double *c, double *c_eq);
    std::vector<double> optimum;
    double f_optimum;
};

// Hock-Schittkowski 21: bounds and one linear inequality.
void hs21(const double *x, double &f, double *, double *)
{
    f = 0.01 * x[0] * x[0] + x[1] * x[1] - 100.0;
}

// Hock-Schittkowski 28: one linear equality.
void hs28(const double *x, double &f, double *, double *)
{
    f = (x[0] + x[1]) * (x[0] + x[1]) + (x[1] + x[2]) * (x[1] + x[2]);
}

// Hock-Schittkowski 35: lower bounds and one linear inequality.
void hs35(const double *x, double &f, double *, double *)
{
    f = 9.0 - 8.0 * x[0] - 6.0 * x[1] - 4.0 * x[2] + 2.0 * x[0] * x[0] + 2.0 * x[1] * x[1] +
        x[2] * x[2] + 2.0 * x[0] * x[1] + 2.0 * x[0] * x[2];
}

// Hock-Schittkowski 71: bounds, a nonlinear inequality and a nonlinear
// equality.
void hs71(const double *x, double &f, double *c, double *c_eq)
{
    f = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
    c[0] = 25.0 - x[0] * x[1] * x[2] * x[3];
    c_eq[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40.0;
}

// Hock-Schittkowski 43 (Rosen-Suzuki): three nonlinear inequalities.
void hs43(const double *x, double &f, double *c, double *)
{
    f = x[0] * x[0] + x[1] * x[1] + 2 * x[2] * x[2] + x[3] * x[3] - 5 * x[0] - 5 * x[1] -
        21 * x[2] + 7 * x[3];
    c[0] = -(8 - x[0] * x[0] - x[1] * x[1] - x[2] * x[2] - x[3] * x[3] - x[0] + x[1] - x[2] +
             x[3]);
    c[1] = -(10 - x[0] * x[0] - 2 * x[1] * x[1] - x[2] * x[2] - 2 * x[3] * x[3] + x[0] + x[3]);
    c[2] = -(5 - 2 * x[0] * x[0] - x[1] * x[1] - x[2] * x[2] - 2 * x[0] + x[1] + x[3]);
}

std::vector<published> published_problems()
{
    std::vector<published> rows;
    {
        published r{"HS21", {}, {-1.0, -1.0}, hs21, {2.0, 0.0}, -99.96};
        r.p.lower = {2.0, -50.0};
        r.p.upper = {50.0, 50.0};
        r.p.a = {-10.0, 1.0};  // 10 x1 - x2 >= 10
        r.p.b = {-10.0};
        rows.push_back(r);
    }
    {
        published r{"HS28", {}, {-4.0, 1.0, 1.0}, hs28, {0.5, -0.5, 0.5}, 0.0};
        r.p.a_eq = {1.0, 2.0, 3.0};
        r.p.b_eq = {1.0};
        rows.push_back(r);
    }
    {
        published r{"HS35", {}, {0.5, 0.5, 0.5}, hs35, {4.0 / 3, 7.0 / 9, 4.0 / 9}, 1.0 / 9};
        r.p.lower = {0.0, 0.0, 0.0};
        r.p.a = {1.0, 1.0, 2.0};
        r.p.b = {3.0};
        rows.push_back(r);
    }
    {
        published r{"HS71", {}, {1.0, 5.0, 5.0, 1.0}, hs71,
                    {1.0, 4.7429994, 3.8211503, 1.3794082}, 17.0140173};
        r.p.lower = {1.0, 1.0, 1.0, 1.0};
        r.p.upper = {5.0, 5.0, 5.0, 5.0};
        r.p.nonlinear = 1;
        r.p.nonlinear_eq = 1;
        rows.push_back(r);
    }
    {
        published r{"HS43", {}, {0.0, 0.0, 0.0, 0.0}, hs43, {0.0, 1.0, 2.0, -1.0}, -44.0};
        r.p.nonlinear = 3;
        rows.push_back(r);
    }
    return rows;
}

// solution::step_size and best_feasible are read off the evaluations: the
// last report's step, and the feasible report of least objective (the
// first among equals), in the user's units, whatever the scaling; a run
// without a feasible point has none.
TEST(Problem, StepSizeAndBestFeasibleAreThoseOfTheEvaluations)
{
    struct row {
        std::string name;
        published problem;
        tamri::solve_options opts;
    };
    std::vector<row> rows;
    for (const published &pub : published_problems()) {
        rows.push_back({pub.name, pub, {}});
        tamri::solve_options scaled;
        scaled.scale_by_bounds = true;
        scaled.scale_values = true;
        rows.push_back({pub.name + std::string(" scaled"), pub, scaled});
    }
    tamri::solve_options short_run;
    short_run.max_evals = 3;  // HS71 starts off its equality
    rows.push_back({"HS71 three evaluations", published_problems()[3], short_run});
    tamri::solve_options single;
    single.max_evals = 1;
    rows.push_back({"HS35 one evaluation", published_problems()[2], single});
    {
        published none{"infeasible", {}, {3.0}, [](const double *x, double &f, double *, double *) {
                           f = x[0];
                       }, {}, 0.0};
        none.p.lower = {1.0};
        none.p.a = {1.0};
        none.p.b = {0.0};
        rows.push_back({"infeasible", none, {}});
    }
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        const std::size_t n = r.problem.start.size();
        double last_step = nan;
        tamri::feasible_point expected;
        const tamri::solution s = tamri::solve(
            r.problem.p, r.problem.start, r.problem.fn,
            [&](const tamri::progress_report &report) {
                last_step = report.step;
                if (report.violation <= r.opts.tol_con && std::isfinite(report.f) &&
                    (!expected.found || report.f < expected.f)) {
                    expected.found = true;
                    expected.x.assign(report.x, report.x + n);
                    expected.f = report.f;
                    expected.violation = report.violation;
                }
            },
            r.opts);
        EXPECT_EQ(s.step_size, last_step);
        EXPECT_EQ(s.best_feasible.found, expected.found);
        EXPECT_EQ(s.best_feasible.x, expected.x);
        if (expected.found) {
            EXPECT_EQ(s.best_feasible.f, expected.f);
            EXPECT_EQ(s.best_feasible.violation, expected.violation);
        } else {
            EXPECT_TRUE(std::isnan(s.best_feasible.f) && std::isnan(s.best_feasible.violation));
        }
        // Unless the method converged at its own last point, the best
        // point is returned.
        if (s.feasible && s.exitflag != tamri::EXIT_CONVERGED &&
            s.exitflag != tamri::EXIT_ROUNDING_FEASIBLE) {
            EXPECT_EQ(s.best_feasible.x, s.x);
        }
        if (s.feasible) {
            EXPECT_LE(s.best_feasible.f, s.f);
        }
    }

    // Nothing evaluated: no step, no point.
    const tamri::solution s = tamri::solve(
        tamri::problem{}, {1.0}, [](const double *, double &, double *, double *) { return true; });
    EXPECT_EQ(s.evaluations, 1);
    EXPECT_TRUE(std::isnan(s.step_size));
    EXPECT_FALSE(s.best_feasible.found);
    EXPECT_TRUE(s.best_feasible.x.empty());
    EXPECT_TRUE(std::isnan(s.best_feasible.f));
}

TEST(Problem, PublishedProblemsReachTheirOptima)
{
    for (const published &r : published_problems()) {
        SCOPED_TRACE(r.name);
        tamri::solve_options opts;
        opts.max_evals = 5000;
        opts.rho_final = 1e-8;
        int calls = 0;
        const tamri::solution s = tamri::solve(
            r.p, r.start,
            [&](const double *x, double &f, double *c, double *c_eq) {
                ++calls;
                r.fn(x, f, c, c_eq);
            },
            opts);
        EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED) << s.message;
        EXPECT_EQ(s.code, tamri::COBYLA_NORMAL_RETURN);
        EXPECT_TRUE(s.feasible);
        EXPECT_LE(s.violation, opts.tol_con);
        EXPECT_EQ(s.evaluations, calls);  // one call per point, none extra
        ASSERT_EQ(s.x.size(), r.optimum.size());
        for (std::size_t i = 0; i < s.x.size(); ++i)
            EXPECT_NEAR(s.x[i], r.optimum[i], 1e-5) << "x" << i + 1;
        EXPECT_NEAR(s.f, r.f_optimum, 1e-6);
        EXPECT_STREQ(s.message, tamri::exit_message(tamri::EXIT_CONVERGED));
    }
}

// ---- The verdict -------------------------------------------------------

// min x subject to x >= 1 (bound) and x <= 0 (linear): no feasible point.
// With the bounds honored the least violation within them is 1, at x = 1;
// with the bounds as constraints, 0.5 at x = 0.5.
TEST(Problem, InfeasibleProblemSaysSo)
{
    tamri::problem p;
    p.lower = {1.0};
    p.a = {1.0};
    p.b = {0.0};
    for (const bool honor : {true, false}) {
        SCOPED_TRACE(honor ? "bounds honored" : "bounds as constraints");
        tamri::solve_options opts;
        opts.honor_bounds = honor;
        // Scaled values would weigh the two violations differently.
        opts.scale_values = false;
        const tamri::solution s = tamri::solve(
            p, {3.0}, [](const double *x, double &f, double *, double *) { f = x[0]; }, opts);
        EXPECT_EQ(s.exitflag, tamri::EXIT_INFEASIBLE);
        EXPECT_FALSE(s.feasible);
        EXPECT_NEAR(s.violation, honor ? 1.0 : 0.5, 1e-6);
        EXPECT_NEAR(s.x[0], honor ? 1.0 : 0.5, 1e-6);
        EXPECT_EQ(s.f, s.x[0]);
    }
}

// The values reported for the returned point are those of an evaluation
// of that point (the method's copy of a point may differ by rounding).
TEST(Problem, ValuesAtTheResultAreThoseEvaluated)
{
    const published r = published_problems()[3];  // HS71
    struct seen {
        std::vector<double> x;
        double f;
    };
    std::vector<seen> evaluated;
    tamri::solve_options opts;
    for (int limit : {1, 7, 30, 5000}) {
        SCOPED_TRACE(limit);
        opts.max_evals = limit;
        evaluated.clear();
        const tamri::solution s = tamri::solve(
            r.p, r.start,
            [&](const double *x, double &f, double *c, double *c_eq) {
                r.fn(x, f, c, c_eq);
                evaluated.push_back({std::vector<double>(x, x + 4), f});
            },
            opts);
        ASSERT_EQ(static_cast<int>(evaluated.size()), s.evaluations);
        bool found = false;
        for (const seen &e : evaluated) {
            double distance = 0.0;
            for (int i = 0; i < 4; ++i)
                distance = std::fmax(distance, std::fabs(e.x[i] - s.x[i]));
            if (distance <= 1e-12 * 8 && e.f == s.f)
                found = true;
        }
        EXPECT_TRUE(found);
        if (limit < 5000) {
            EXPECT_EQ(s.exitflag, tamri::EXIT_EVAL_LIMIT);
            EXPECT_EQ(s.evaluations, limit);
        }
        if (limit == 1) {
            EXPECT_EQ(s.x, r.start);
        }
    }
}

// Stops: by the progress callable, by the evaluation, and before any
// evaluation was completed.
TEST(Problem, StopRequests)
{
    const published r = published_problems()[0];  // HS21
    struct row {
        const char *name;
        int progress_stop;  // evaluation after which progress stops (0: never)
        int eval_stop;      // evaluation that asks to stop (0: never)
        int evaluations;
        bool values;        // values known at the result
    };
    const row rows[] = {
        {"progress at 5", 5, 0, 5, true},
        {"progress at 1", 1, 0, 1, true},
        {"evaluation at 4", 0, 4, 4, true},
        {"evaluation at 1", 0, 1, 1, false},
    };
    for (const row &w : rows) {
        SCOPED_TRACE(w.name);
        int calls = 0;
        int reports = 0;
        const tamri::solution s = tamri::solve(
            r.p, r.start,
            [&](const double *x, double &f, double *c, double *c_eq) {
                r.fn(x, f, c, c_eq);
                return ++calls == w.eval_stop;
            },
            [&](const tamri::progress_report &report) {
                EXPECT_EQ(report.evaluations, ++reports);
                return report.evaluations == w.progress_stop;
            });
        EXPECT_EQ(s.exitflag, tamri::EXIT_STOPPED);
        EXPECT_EQ(s.code, tamri::COBYLA_USER_STOP);
        EXPECT_EQ(s.evaluations, w.evaluations);
        EXPECT_EQ(std::isnan(s.f), !w.values);
        // The start beyond x1's bound is held within the bounds.
        if (w.progress_stop == 1 || w.eval_stop == 1) {
            EXPECT_EQ(s.x, tamri::first_point(r.p, tamri::solve_options(), r.start));
        }
    }
}

// A stop from the progress callable returns the best point it was shown,
// with the values it was shown, at every evaluation of a run.
TEST(Problem, StopReturnsThePointShown)
{
    for (const published &r : published_problems()) {
        SCOPED_TRACE(r.name);
        for (int at : {2, 7, 20, 33, 60}) {
            SCOPED_TRACE(at);
            std::vector<double> shown;
            double shown_f = 0.0, shown_violation = 0.0;
            const tamri::solution s = tamri::solve(
                r.p, r.start, r.fn, [&](const tamri::progress_report &q) {
                    shown.assign(q.best_x, q.best_x + q.n);
                    shown_f = q.best_f;
                    shown_violation = q.best_violation;
                    return q.evaluations == at;
                });
            if (s.exitflag != tamri::EXIT_STOPPED)
                continue;  // the run ended before
            EXPECT_EQ(s.x, shown);
            EXPECT_EQ(s.f, shown_f);
            EXPECT_EQ(s.violation, shown_violation);
        }
    }
}

// The returned point is an evaluated one with its own values, and the
// verdict is its own: the method's last point when it converged there
// within tol_con, else the best evaluated (within tol_con the least
// objective, else the least violation). With a tolerance of 1e-12 the
// method's last point is often just outside while points inside were
// evaluated: the run still says converged, at one of those.
TEST(Problem, TheReturnedPointIsEvaluatedAndItsVerdictTrue)
{
    for (const published &r : published_problems()) {
        SCOPED_TRACE(r.name);
        for (double tol : {1e-12, 1e-6, 1e-3}) {
            SCOPED_TRACE(tol);
            tamri::solve_options opts;
            opts.tol_con = tol;
            struct seen {
                std::vector<double> x;
                double f, violation;
            };
            std::vector<seen> evaluated;
            std::vector<double> best_x;
            double best_f = HUGE_VAL, best_v = HUGE_VAL;
            bool any_feasible = false;
            const tamri::solution s = tamri::solve(
                r.p, r.start, r.fn,
                [&](const tamri::progress_report &q) {
                    evaluated.push_back({std::vector<double>(q.x, q.x + q.n), q.f, q.violation});
                    const bool feasible = q.violation <= tol;
                    const bool better =
                        feasible ? (!any_feasible || q.f < best_f)
                                 : (!any_feasible && (q.violation < best_v ||
                                                      (q.violation == best_v && q.f < best_f)));
                    if (better) {
                        best_x.assign(q.x, q.x + q.n);
                        best_f = q.f;
                        best_v = q.violation;
                    }
                    any_feasible = any_feasible || feasible;
                },
                opts);
            bool found = false;
            for (const seen &e : evaluated)
                found = found || (e.x == s.x && e.f == s.f && e.violation == s.violation);
            EXPECT_TRUE(found);
            EXPECT_EQ(s.feasible, any_feasible);
            if (!any_feasible) {
                EXPECT_EQ(s.x, best_x);
            } else {
                EXPECT_LE(s.violation, tol);
                EXPECT_GE(s.f, best_f);
            }
            if (s.code == tamri::COBYLA_NORMAL_RETURN) {
                EXPECT_EQ(s.exitflag, any_feasible ? tamri::EXIT_CONVERGED
                                                   : tamri::EXIT_INFEASIBLE);
            }
        }
    }
}

// AlwaysHonorConstraints' "bounds": the callable never sees a point
// outside [lower, upper], even when the method's steps cross them (a
// radius larger than the box), and the run still reaches the optimum on
// the bound.
TEST(Problem, HonoredBoundsAreNeverCrossedByAnEvaluation)
{
    struct row {
        const char *name;
        double rho;
        std::vector<double> lower, upper;
    };
    const row rows[] = {
        {"both bounds", 0.5, {0.0, 0.0}, {1.0, 2.0}},
        {"radius beyond the box", 3.0, {0.0, 0.0}, {1.0, 2.0}},
        {"lower bounds only", 2.0, {0.0, 0.0}, {}},
        {"an infinite bound", 2.0, {0.0, -inf}, {1.0, inf}},
    };
    for (const row &w : rows) {
        SCOPED_TRACE(w.name);
        tamri::problem p;
        p.lower = w.lower;
        p.upper = w.upper;
        tamri::solve_options opts;
        opts.rho_initial = w.rho;
        opts.honor_bounds = true;
        int outside = 0, calls = 0;
        // f = (x1 + 1)^2 + (x2 - 0.5)^2: the optimum on the box is (0, 0.5).
        const tamri::solution s = tamri::solve(
            p, {0.5, 1.0}, [&](const double *x, double &f, double *, double *) {
                ++calls;
                for (int i = 0; i < 2; ++i) {
                    const double lo = p.lower.empty() ? -inf : p.lower[i];
                    const double hi = p.upper.empty() ? inf : p.upper[i];
                    if (x[i] < lo || x[i] > hi)
                        ++outside;
                }
                f = (x[0] + 1.0) * (x[0] + 1.0) + (x[1] - 0.5) * (x[1] - 0.5);
            },
            opts);
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED) << s.message;
        EXPECT_EQ(s.violation, 0.0);
        EXPECT_NEAR(s.x[0], 0.0, 1e-6);
        EXPECT_NEAR(s.x[1], 0.5, 1e-5);
        // Without it the same runs evaluate outside.
        opts.honor_bounds = false;
        outside = 0;
        tamri::solve(p, {0.5, 1.0},
                      [&](const double *x, double &f, double *, double *) {
                          if (x[0] < 0.0)
                              ++outside;
                          f = (x[0] + 1.0) * (x[0] + 1.0) + (x[1] - 0.5) * (x[1] - 0.5);
                      },
                      opts);
        EXPECT_GT(outside, 0);
    }
}

// Two published design problems with bounds, from the middle of their
// bounds and from ones, at the default options: no evaluation outside the
// bounds, and the best known objective. The spring from the middle of its
// bounds is where the bounds as constraints end infeasible.
void spring(const double *x, double &f, double *c, double *)
{
    const double d = x[0], D = x[1], N = x[2];
    f = (N + 2) * D * d * d;
    c[0] = 1 - D * D * D * N / (71785 * d * d * d * d);
    c[1] = (4 * D * D - d * D) / (12566 * (D * d * d * d - d * d * d * d)) + 1 / (5108 * d * d) - 1;
    c[2] = 1 - 140.45 * d / (D * D * N);
    c[3] = (D + d) / 1.5 - 1;
}

void pressure_vessel(const double *x, double &f, double *c, double *)
{
    f = 0.6224 * x[0] * x[2] * x[3] + 1.7781 * x[1] * x[2] * x[2] + 3.1661 * x[0] * x[0] * x[3] +
        19.84 * x[0] * x[0] * x[2];
    const double pi = 3.14159265358979323846;
    c[0] = -pi * x[2] * x[2] * x[3] - 4.0 / 3.0 * pi * x[2] * x[2] * x[2] + 1296000;
}

TEST(Problem, DesignProblemsKeepToTheirBounds)
{
    struct row {
        const char *name;
        tamri::problem p;
        void (*fn)(const double *, double &, double *, double *);
        double f_best;
    };
    std::vector<row> rows;
    {
        row r{"spring", {}, spring, 0.012665233};
        r.p.lower = {0.05, 0.25, 2};
        r.p.upper = {2, 1.3, 15};
        r.p.nonlinear = 4;
        rows.push_back(r);
    }
    {
        row r{"pressure vessel", {}, pressure_vessel, 5885.3327736};
        r.p.lower = {0, 0, 10, 10};
        r.p.upper = {99, 99, 200, 200};
        r.p.a = {-1, 0, 0.0193, 0, 0, -1, 0.00954, 0, 0, 0, 0, 1};
        r.p.b = {0, 0, 240};
        r.p.nonlinear = 1;
        rows.push_back(r);
    }
    for (const row &r : rows) {
        const std::size_t n = r.p.lower.size();
        std::vector<double> middle(n);
        for (std::size_t i = 0; i < n; ++i)
            middle[i] = (r.p.lower[i] + r.p.upper[i]) / 2;
        for (const auto &start : {middle, std::vector<double>(n, 1.0)}) {
            SCOPED_TRACE(std::string(r.name) + (start == middle ? " from the middle" : " from ones"));
            tamri::solve_options opts;
            opts.scale_by_bounds = true;
            opts.scale_values = true;
            int outside = 0;
            const tamri::solution s = tamri::solve(
                r.p, start,
                [&](const double *x, double &f, double *c, double *c_eq) {
                    for (std::size_t i = 0; i < n; ++i)
                        if (x[i] < r.p.lower[i] || x[i] > r.p.upper[i])
                            ++outside;
                    r.fn(x, f, c, c_eq);
                },
                opts);
            EXPECT_EQ(outside, 0);
            EXPECT_GT(static_cast<int>(s.exitflag), 0) << s.message;
            EXPECT_LE(s.violation, 1e-6);
            EXPECT_LE(std::fabs(s.f - r.f_best) / std::fmax(1.0, std::fabs(r.f_best)), 1e-6)
                << "f = " << s.f;
        }
    }
}

// Constraints of very different sizes: scale_values divides each by its
// size at the start, and the verdict stays on the raw values. A volume
// constraint of size 1e6 beside a unit one (the pressure vessel's kind).
TEST(Problem, ScaledValuesKeepTheRawVerdict)
{
    tamri::problem p;
    p.nonlinear = 2;
    // min x1 + x2 with x1 * x2 * 1e6 >= 4e6 and x1 <= 4 (c: 1e6 scale).
    auto fn = [](const double *x, double &f, double *c, double *) {
        f = x[0] + x[1];
        c[0] = 4e6 - 1e6 * x[0] * x[1];
        c[1] = x[0] - 4.0;
    };
    for (bool scaled : {false, true}) {
        SCOPED_TRACE(scaled);
        tamri::solve_options opts;
        opts.scale_values = scaled;
        opts.max_evals = 5000;
        const tamri::solution s = tamri::solve(p, {3.0, 3.0}, fn, opts);
        double f, c[2];
        fn(s.x.data(), f, c, nullptr);
        EXPECT_EQ(s.violation, std::fmax(0.0, std::fmax(c[0], c[1])));
        EXPECT_EQ(s.feasible, s.violation <= opts.tol_con);
        if (scaled) {
            EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED) << s.message;
            EXPECT_NEAR(s.f, 4.0, 1e-5);
        }
    }
}

// What the progress callable sees: every evaluation in turn, the best
// point by feasibility then objective, and the step from the best point.
TEST(Problem, ProgressReports)
{
    const published r = published_problems()[0];  // HS21, infeasible start
    std::vector<tamri::progress_report> reports;
    std::vector<std::vector<double>> points;
    // The bounds as constraints, so that the run starts infeasible.
    tamri::solve_options opts;
    opts.honor_bounds = false;
    const tamri::solution s = tamri::solve(
        r.p, r.start, r.fn,
        [&](const tamri::progress_report &report) {
            reports.push_back(report);
            points.emplace_back(report.x, report.x + report.n);
        },
        opts);
    ASSERT_EQ(static_cast<int>(reports.size()), s.evaluations);
    EXPECT_EQ(points[0], r.start);
    EXPECT_EQ(reports[0].step, 0.0);
    EXPECT_GT(reports[0].violation, 0.0);  // x1 = -1 < 2
    double best_f = reports[0].f, best_v = reports[0].violation;
    std::vector<double> best_x = points[0];
    for (std::size_t k = 0; k < reports.size(); ++k) {
        const tamri::progress_report &q = reports[k];
        EXPECT_EQ(q.n, 2);
        if (k > 0) {
            const double dx = points[k][0] - best_x[0], dy = points[k][1] - best_x[1];
            EXPECT_EQ(q.step, std::sqrt(dx * dx + dy * dy));
            const bool feasible = q.violation <= 1e-6, best_feasible = best_v <= 1e-6;
            if ((feasible && (!best_feasible || q.f < best_f)) ||
                (!feasible && !best_feasible && q.violation < best_v)) {
                best_f = q.f;
                best_v = q.violation;
                best_x = points[k];
            }
        }
        EXPECT_EQ(q.best_f, best_f) << "evaluation " << k + 1;
        EXPECT_EQ(q.best_violation, best_v);
    }
    EXPECT_LE(reports.back().best_violation, 1e-6);
    EXPECT_NEAR(reports.back().best_f, -99.96, 1e-6);
}

// The method's state in the reports: the radius comes down from
// rho_initial to rho_final by the halving rule, the penalty stays >= 0,
// the iteration counts the steps after the first simplex, and each report names the step
// that ordered its point.
TEST(Problem, ProgressReportsCarryTheMethodsState)
{
    const published r = published_problems()[0];  // HS21
    tamri::solve_options opts;
    opts.rho_initial = 0.5;
    opts.rho_final = 1e-6;
    std::vector<tamri::progress_report> reports;
    const tamri::solution s = tamri::solve(
        r.p, r.start, r.fn,
        [&](const tamri::progress_report &report) { reports.push_back(report); }, opts);
    ASSERT_EQ(static_cast<int>(reports.size()), s.evaluations);
    const int n = 2;
    int trust_region = 0, geometry = 0;
    double rho = opts.rho_initial;
    for (std::size_t k = 0; k < reports.size(); ++k) {
        const tamri::progress_report &q = reports[k];
        SCOPED_TRACE(k + 1);
        const bool initial = static_cast<int>(k) < n + 1;
        EXPECT_EQ(q.kind == tamri::STEP_INITIAL, initial);
        EXPECT_EQ(q.iteration, initial ? 0 : static_cast<int>(k) - n);
        trust_region += q.kind == tamri::STEP_TRUST_REGION;
        geometry += q.kind == tamri::STEP_GEOMETRY;
        // Each new radius is a halving of the last (or rho_final).
        while (q.rho < rho) {
            rho = 0.5 * rho <= 1.5 * opts.rho_final ? opts.rho_final : 0.5 * rho;
            ASSERT_GE(q.rho, rho);
        }
        EXPECT_EQ(q.rho, rho);
        EXPECT_GE(q.parmu, 0.0);
    }
    EXPECT_EQ(rho, opts.rho_final);
    EXPECT_GT(trust_region, 0);
    EXPECT_GT(geometry, 0);
    EXPECT_GT(reports.back().iteration, 0);
    EXPECT_EQ(s.iterations, reports.back().iteration);
}

// A final radius of 0 ends the run as reaching any final radius does: the
// optimum, converged (it was once refused, and before that it ended with
// "non-finite values").
TEST(Problem, ZeroFinalRadiusConverges)
{
    const published r = published_problems()[0];  // HS21
    tamri::solve_options opts;
    opts.rho_final = 0.0;
    double last_rho = -1.0;
    const tamri::solution s = tamri::solve(
        r.p, r.start, r.fn, [&](const tamri::progress_report &q) { last_rho = q.rho; },
        opts);
    EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED) << s.message;
    EXPECT_EQ(s.code, tamri::COBYLA_NORMAL_RETURN);
    EXPECT_NEAR(s.f, -99.96, 1e-6);
    EXPECT_EQ(last_rho, tamri::min_radius);
}

TEST(Problem, ExceptionsComeOut)
{
    const published r = published_problems()[0];
    int calls = 0;
    EXPECT_THROW(tamri::solve(r.p, r.start,
                               [&](const double *x, double &f, double *, double *) {
                                   if (++calls == 3)
                                       throw std::runtime_error("simulation failed");
                                   f = x[0];
                               }),
                 std::runtime_error);
    EXPECT_EQ(calls, 3);
    EXPECT_THROW(tamri::solve(r.p, r.start, r.fn,
                               [](const tamri::progress_report &q) {
                                   if (q.evaluations == 2)
                                       throw 7;
                               }),
                 int);
}

// Non-finite values: refused with a message under check_values; without
// it a NaN constraint reads as violated.
TEST(Problem, NonFiniteValues)
{
    tamri::problem p;
    p.nonlinear = 1;
    p.nonlinear_eq = 1;
    struct row {
        const char *name;
        double f, c, c_eq;
        const char *message;
        tamri::nonfinite_value_error::value_kind kind;
    };
    using kind = tamri::nonfinite_value_error::value_kind;
    const row rows[] = {
        {"objective NaN", nan, 0.0, 0.0, "evaluation 3: the objective is NaN", kind::objective},
        {"c +Inf", 1.0, inf, 0.0, "evaluation 3: c[0] is +Inf", kind::inequality},
        {"c_eq -Inf", 1.0, 0.0, -inf, "evaluation 3: c_eq[0] is -Inf", kind::equality},
    };
    for (const row &w : rows) {
        SCOPED_TRACE(w.name);
        tamri::solve_options opts;
        opts.check_values = true;
        int calls = 0;
        try {
            tamri::solve(
                p, {1.0, 2.0},
                [&](const double *x, double &f, double *c, double *c_eq) {
                    const bool bad = ++calls == 3;
                    f = bad ? w.f : x[0] * x[0] + x[1] * x[1];
                    c[0] = bad ? w.c : -1.0;
                    c_eq[0] = bad ? w.c_eq : x[0] - x[1];
                },
                opts);
            ADD_FAILURE() << "no exception";
        } catch (const tamri::nonfinite_value_error &e) {
            EXPECT_EQ(std::string(e.what()), w.message);
            EXPECT_EQ(e.evaluation(), 3);
            EXPECT_EQ(e.kind(), w.kind);
            EXPECT_EQ(e.index(), 0);
        }
        EXPECT_EQ(calls, 3);
    }

    // Without check_values a non-finite value at some points does not end
    // the run; when the point the method ends at has one, the solution
    // is the best evaluated point with finite values, with its own
    // values (no extra call), and says so; runs whose values are finite
    // are not touched. f = x1^2 + x2^2, non-finite where x1 > 0.2.
    struct ending {
        const char *name;
        double bad;          // the value where x1 > 0.2
        std::vector<double> start;
        tamri::exit_flag flag;
        bool finite_point;   // some evaluated point has finite values
    };
    const ending endings[] = {
        {"NaN beside the start", nan, {0.0, 0.0}, tamri::EXIT_CONVERGED, true},
        {"-Inf beside the start", -inf, {0.0, 0.0}, tamri::EXIT_CONVERGED, true},
        {"+Inf beside the start", inf, {0.0, 0.0}, tamri::EXIT_CONVERGED, true},
        {"NaN everywhere", nan, {1.0, 1.0}, tamri::EXIT_NONFINITE, false},
    };
    for (const ending &w : endings) {
        SCOPED_TRACE(w.name);
        tamri::problem none;
        struct seen {
            std::vector<double> x;
            double f;
        };
        std::vector<seen> evaluated;
        const tamri::solution s = tamri::solve(
            none, w.start, [&](const double *x, double &f, double *, double *) {
                f = x[0] > 0.2 ? w.bad : x[0] * x[0] + x[1] * x[1];
                evaluated.push_back({std::vector<double>(x, x + 2), f});
            });
        EXPECT_EQ(s.exitflag, w.flag);
        EXPECT_EQ(s.evaluations, static_cast<int>(evaluated.size()));
        int nonfinite = 0;
        for (const seen &e : evaluated)
            nonfinite += std::isfinite(e.f) ? 0 : 1;
        EXPECT_EQ(s.nonfinite, nonfinite);
        EXPECT_GT(s.nonfinite, 0);
        if (!w.finite_point) {
            // One verdict: no answer, by every reading of it.
            EXPECT_TRUE(std::isnan(s.f));
            EXPECT_STREQ(s.message, tamri::no_finite_point_message());
            EXPECT_EQ(s.code, tamri::COBYLA_NONFINITE_RESULT);
            EXPECT_FALSE(s.feasible);
            EXPECT_FALSE(s.usable());
            continue;
        }
        EXPECT_EQ(s.usable(), w.flag == tamri::EXIT_CONVERGED);
        EXPECT_TRUE(std::isfinite(s.f) && std::isfinite(s.violation));
        EXPECT_LE(s.x[0], 0.2);
        // The best finite point evaluated, with its own objective.
        double best = inf;
        bool found = false;
        for (const seen &e : evaluated) {
            if (std::isfinite(e.f))
                best = std::fmin(best, e.f);
            found = found || (e.x == s.x && e.f == s.f);
        }
        EXPECT_TRUE(found);
        if (w.flag == tamri::EXIT_NONFINITE) {
            EXPECT_EQ(s.f, best);
            EXPECT_STREQ(s.message, tamri::exit_message(tamri::EXIT_NONFINITE));
            EXPECT_EQ(std::string(s.message).find("overflow)"), std::string::npos);
        }
    }

    // c left unset: NaN, so every point is violated.
    const tamri::solution s = tamri::solve(
        p, {1.0, 2.0}, [](const double *x, double &f, double *, double *) { f = x[0]; },
        [](const tamri::progress_report &q) { EXPECT_TRUE(std::isnan(q.violation)); });
    EXPECT_NE(s.exitflag, tamri::EXIT_CONVERGED);
    EXPECT_NE(s.exitflag, tamri::EXIT_ROUNDING_FEASIBLE);
    EXPECT_FALSE(s.feasible);
}

// A region where the objective or a constraint has no finite value does
// not hold the run: the method is given a worse finite value there, the
// run converges to the optimum outside the region, and the evaluations
// that met it are counted. Optimum (-1, 0.5); the region x1 > 0.3 lies
// beside the start, where the first step goes.
TEST(Problem, NonFiniteRegionDoesNotTrapTheRun)
{
    struct row {
        const char *name;
        double f_bad, c_bad;
    };
    const row rows[] = {
        {"NaN objective", nan, -1.0},
        {"+Inf objective", inf, -1.0},
        {"-Inf objective", -inf, -1.0},
        {"NaN constraint", 0.0, nan},
        {"-Inf constraint", 0.0, -inf},
    };
    for (const row &w : rows) {
        SCOPED_TRACE(w.name);
        tamri::problem p;
        p.nonlinear = 1;
        int bad = 0;
        const tamri::solution s = tamri::solve(
            p, {0.0, 0.0}, [&](const double *x, double &f, double *c, double *) {
                f = (x[0] + 1.0) * (x[0] + 1.0) + (x[1] - 0.5) * (x[1] - 0.5);
                c[0] = x[0] - 10.0;
                if (x[0] > 0.3) {
                    ++bad;
                    if (w.f_bad != 0.0)
                        f = w.f_bad;
                    if (w.c_bad != -1.0)
                        c[0] = w.c_bad;
                }
            });
        EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED) << s.message;
        EXPECT_NEAR(s.x[0], -1.0, 1e-5);
        EXPECT_NEAR(s.x[1], 0.5, 1e-5);
        EXPECT_GT(bad, 0);
        EXPECT_EQ(s.nonfinite, bad);
    }
}

// A region where the functions fail (NaN) whose edge holds the optimum:
// f = (x1 - 2)^2 + x2^2 on x1 <= 1.5, the best point (1.5, 0), f = 0.25.
// The failure is in the objective, or in a constraint that holds
// everywhere else; the run ends at the edge with a true verdict, and the
// failed evaluations never pulled the point away.
TEST(Problem, FailureRegionEdgeHoldsTheOptimum)
{
    for (const bool in_constraint : {false, true}) {
        SCOPED_TRACE(in_constraint ? "NaN constraint" : "NaN objective");
        tamri::problem p;
        p.nonlinear = in_constraint ? 1 : 0;
        int failed = 0;
        const tamri::solution s = tamri::solve(
            p, {0.0, 1.0}, [&](const double *x, double &f, double *c, double *) {
                const bool fails = x[0] > 1.5;
                failed += fails ? 1 : 0;
                f = (x[0] - 2) * (x[0] - 2) + x[1] * x[1];
                if (in_constraint)
                    c[0] = fails ? nan : x[1] - 10;
                else if (fails)
                    f = nan;
            });
        EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED) << s.message;
        EXPECT_LE(s.x[0], 1.5);
        EXPECT_NEAR(s.f, 0.25, 1e-4);
        EXPECT_GT(failed, 0);
        EXPECT_EQ(s.nonfinite, failed);
    }
}

// Failures that have nothing to do with the point (a simulation that
// crashes now and then): NaN on every 7th call, and a failed start. The
// runs reach the optimum that the clean run reaches.
TEST(Problem, SporadicFailuresDoNotBendTheResult)
{
    for (const published &r : published_problems()) {
        for (const int every : {7, 5}) {
            SCOPED_TRACE(std::string(r.name) + ", NaN on every " + std::to_string(every) + "th call");
            int calls = 0;
            const tamri::solution s = tamri::solve(
                r.p, r.start, [&](const double *x, double &f, double *c, double *c_eq) {
                    r.fn(x, f, c, c_eq);
                    if (++calls % every == 0)
                        f = nan;
                });
            EXPECT_GT(static_cast<int>(s.exitflag), 0) << s.message;
            EXPECT_LE(std::fabs(s.f - r.f_optimum) / std::fmax(1.0, std::fabs(r.f_optimum)), 1e-6)
                << "f = " << s.f;
            EXPECT_EQ(s.nonfinite, calls / every);
        }
    }
    // The start fails: a start moved along an axis takes its place.
    int calls = 0;
    const tamri::solution s = tamri::solve(
        tamri::problem(), {3.0, -2.0}, [&](const double *x, double &f, double *, double *) {
            f = ++calls == 1 ? nan : (x[0] - 1) * (x[0] - 1) + (x[1] - 2) * (x[1] - 2);
        });
    EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED) << s.message;
    EXPECT_NEAR(s.x[0], 1.0, 1e-5);
    EXPECT_NEAR(s.x[1], 2.0, 1e-5);
    EXPECT_EQ(s.nonfinite, 1);
}

// A variable with lower == upper cannot be stepped along inside its
// bounds: it is evaluated at its value, and the others are solved for.
TEST(Problem, FixedVariableIsEvaluatedAtItsValue)
{
    tamri::problem p;
    p.lower = {-1.0, 0.25};
    p.upper = {1.0, 0.25};
    int off = 0;
    const tamri::solution s = tamri::solve(
        p, {0.9, 0.25}, [&](const double *x, double &f, double *, double *) {
            off += x[1] != 0.25 || x[0] < -1.0 || x[0] > 1.0 ? 1 : 0;
            f = (x[0] - 0.5) * (x[0] - 0.5) + x[1];
        });
    EXPECT_EQ(off, 0);
    EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED) << s.message;
    EXPECT_NEAR(s.x[0], 0.5, 1e-5);
    EXPECT_EQ(s.x[1], 0.25);
}

// The optimum (0, 1, 0) with x1 on its lower bound, held there, and x2 = 1
// by a linear equality, a fixed variable or a nonlinear equality: at a
// pole on the bound the trust-region program has the bound's row and the
// equality's pair at 0 together, and must still step along the bound.
// Before the program was given a second try there, 93 of these 216 runs
// ended with EXIT_CONVERGED as far as 0.7 from the optimum; the constant
// c and the start only change the path.
TEST(Problem, HeldBoundBesideAnEqualityStillSteps)
{
    for (int form = 0; form < 3; ++form) {
        tamri::problem p;
        p.lower = {0.0, -inf, -inf};
        p.upper = {inf, inf, inf};
        if (form == 0) {
            p.a_eq = {0.0, 1.0, 0.0};
            p.b_eq = {1.0};
        } else if (form == 1) {
            p.lower[1] = p.upper[1] = 1.0;
        } else {
            p.nonlinear_eq = 1;
        }
        for (int ic = 0; ic < 12; ++ic) {
            for (int ix = 0; ix < 6; ++ix) {
                const double c = 0.75 * ic;
                const tamri::solution s = tamri::solve(
                    p, {0.3 + 0.4 * ix, 1.0, 1.0 - 0.35 * ix},
                    [&](const double *x, double &f, double *, double *c_eq) {
                        f = (x[0] + 1.0) * (x[0] + 1.0) + c + x[2] * x[2] +
                            (x[1] - 3.0) * (x[1] - 3.0);
                        if (form == 2)
                            c_eq[0] = x[1] - 1.0;
                    });
                SCOPED_TRACE("form " + std::to_string(form) + ", c " + std::to_string(c) +
                             ", start " + std::to_string(ix));
                EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED) << s.message;
                EXPECT_NEAR(s.x[0], 0.0, 1e-5);
                EXPECT_NEAR(s.x[1], 1.0, 1e-5);
                EXPECT_NEAR(s.x[2], 0.0, 1e-5);
            }
        }
    }
}

TEST(Problem, ExitFlags)
{
    struct row {
        int code;
        double f, violation;
        tamri::exit_flag flag;
    };
    const double tol = 1e-6;
    const row rows[] = {
        {tamri::COBYLA_NORMAL_RETURN, 1.0, 0.0, tamri::EXIT_CONVERGED},
        {tamri::COBYLA_NORMAL_RETURN, 1.0, tol, tamri::EXIT_CONVERGED},
        {tamri::COBYLA_NORMAL_RETURN, 1.0, 2 * tol, tamri::EXIT_INFEASIBLE},
        {tamri::COBYLA_NORMAL_RETURN, nan, 0.0, tamri::EXIT_NONFINITE},
        {tamri::COBYLA_NORMAL_RETURN, 1.0, nan, tamri::EXIT_NONFINITE},
        {tamri::COBYLA_NORMAL_RETURN, -inf, 0.0, tamri::EXIT_NONFINITE},
        {tamri::COBYLA_ROUNDING_DAMAGE, 1.0, 0.0, tamri::EXIT_ROUNDING_FEASIBLE},
        {tamri::COBYLA_ROUNDING_DAMAGE, 1.0, 1.0, tamri::EXIT_INFEASIBLE},
        {tamri::COBYLA_EVAL_LIMIT, 1.0, 0.0, tamri::EXIT_EVAL_LIMIT},
        {tamri::COBYLA_EVAL_LIMIT, 1.0, 5.0, tamri::EXIT_EVAL_LIMIT},
        {tamri::COBYLA_USER_STOP, 1.0, 0.0, tamri::EXIT_STOPPED},
        {tamri::COBYLA_NONFINITE_VALUES, 1.0, 0.0, tamri::EXIT_NONFINITE},
        {tamri::COBYLA_NONFINITE_RESULT, nan, 0.0, tamri::EXIT_NONFINITE},
        {tamri::COBYLA_TARGET_REACHED, 1.0, 0.0, tamri::EXIT_TARGET_REACHED},
        {tamri::COBYLA_TIME_LIMIT, 1.0, 0.0, tamri::EXIT_TIME_LIMIT},
        {tamri::COBYLA_TIME_LIMIT, 1.0, 5.0, tamri::EXIT_TIME_LIMIT},
        {tamri::COBYLA_ITERATION_LIMIT, 1.0, 0.0, tamri::EXIT_EVAL_LIMIT},
        {tamri::COBYLA_ITERATION_LIMIT, 1.0, 5.0, tamri::EXIT_EVAL_LIMIT},
        // Refused settings and failures are never a success.
        {tamri::COBYLA_BAD_DIMENSIONS, 1.0, 0.0, tamri::EXIT_STOPPED},
        {tamri::COBYLA_OUT_OF_MEMORY, 1.0, 0.0, tamri::EXIT_STOPPED},
        {tamri::COBYLA_BAD_RHO_INITIAL, 1.0, 0.0, tamri::EXIT_STOPPED},
        {tamri::COBYLA_BAD_RHO_FINAL, 1.0, 0.0, tamri::EXIT_STOPPED},
        {tamri::COBYLA_BAD_START, 1.0, 0.0, tamri::EXIT_STOPPED},
        {99, 1.0, 0.0, tamri::EXIT_STOPPED},
    };
    for (const row &w : rows)
        EXPECT_EQ(tamri::exit_flag_for(w.code, w.f, w.violation, tol), w.flag)
            << "code " << w.code << " f " << w.f << " violation " << w.violation;
    for (int flag = -5; flag <= 2; ++flag)
        EXPECT_STRNE(tamri::exit_message(flag), "Unknown exit flag.") << flag;
    for (int flag : {6, -6, -7})
        EXPECT_STRNE(tamri::exit_message(flag), "Unknown exit flag.") << flag;
    EXPECT_STREQ(tamri::exit_message(3), "Unknown exit flag.");
    EXPECT_STREQ(tamri::exit_message(-8), "Unknown exit flag.");
    // The numbers interpreters show: fmincon's, and -5 for non-finite
    // values, which it leaves unused.
    EXPECT_EQ(tamri::to_int(tamri::EXIT_CONVERGED), 1);
    EXPECT_EQ(tamri::to_int(tamri::EXIT_ROUNDING_FEASIBLE), 2);
    EXPECT_EQ(tamri::to_int(tamri::EXIT_EVAL_LIMIT), 0);
    EXPECT_EQ(tamri::to_int(tamri::EXIT_STOPPED), -1);
    EXPECT_EQ(tamri::to_int(tamri::EXIT_INFEASIBLE), -2);
    EXPECT_EQ(tamri::to_int(tamri::EXIT_TARGET_REACHED), -3);
    EXPECT_EQ(tamri::to_int(tamri::EXIT_TIME_LIMIT), -4);
    EXPECT_EQ(tamri::to_int(tamri::EXIT_NONFINITE), -5);
}

// ---- The ends the options ask for, the reports -------------------------

// min x1^2 + x2^2 with x1 >= 2 from (3, 3): the feasible optimum is f = 4;
// points with f below 4 are infeasible and never reach a target.
struct target_case {
    const char *name;
    double target_f;
    tamri::exit_flag flag;
};

TEST(Problem, TargetValueEndsTheRunAtAFeasiblePoint)
{
    tamri::problem p;
    p.lower = {2.0, -inf};
    const target_case cases[] = {
        {"no target", -inf, tamri::EXIT_CONVERGED},
        {"reachable", 4.5, tamri::EXIT_TARGET_REACHED},
        {"reached only infeasibly", 1.0, tamri::EXIT_CONVERGED},
        {"any feasible point", inf, tamri::EXIT_TARGET_REACHED},
    };
    for (const target_case &c : cases) {
        SCOPED_TRACE(c.name);
        tamri::solve_options opts;
        opts.target_f = c.target_f;
        std::vector<double> last_x;
        double last_f = nan;
        int calls = 0, reports = 0;
        const tamri::solution s = tamri::solve(
            p, {3.0, 3.0},
            [&](const double *x, double &f, double *, double *) {
                ++calls;
                f = x[0] * x[0] + x[1] * x[1];
                last_x.assign(x, x + 2);
                last_f = f;
            },
            [&](const tamri::progress_report &) { ++reports; }, opts);
        EXPECT_EQ(s.exitflag, c.flag);
        EXPECT_TRUE(s.usable());
        EXPECT_EQ(s.evaluations, calls);
        // The progress callable saw every evaluation, the last included.
        EXPECT_EQ(reports, calls);
        if (c.flag == tamri::EXIT_TARGET_REACHED) {
            EXPECT_EQ(s.code, tamri::COBYLA_TARGET_REACHED);
            // The first point that reached it ends the run and is returned.
            EXPECT_EQ(s.x, last_x);
            EXPECT_EQ(s.f, last_f);
            EXPECT_LE(s.f, c.target_f);
        } else {
            EXPECT_NEAR(s.f, 4.0, 1e-5);
        }
    }
}

// The clock is checked after each evaluation: a limit shorter than any
// evaluation ends the run after the first; one that passes during an
// evaluation ends it after that one.
TEST(Problem, TimeLimitEndsTheRunAfterTheEvaluation)
{
    struct row {
        const char *name;
        double max_seconds;
        int slow_from;  // the evaluation from which each takes 0.1 s (0: none)
        tamri::exit_flag flag;
        int evaluations;  // 0: not fixed
    };
    const row rows[] = {
        {"no limit", inf, 0, tamri::EXIT_CONVERGED, 0},
        {"shorter than an evaluation", 1e-9, 0, tamri::EXIT_TIME_LIMIT, 1},
        {"passes during the fifth", 0.05, 5, tamri::EXIT_TIME_LIMIT, 5},
    };
    tamri::problem p;
    p.nonlinear = 1;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        tamri::solve_options opts;
        opts.max_seconds = r.max_seconds;
        int calls = 0;
        const tamri::solution s = tamri::solve(
            p, {1.0, 1.0},
            [&](const double *x, double &f, double *c, double *) {
                if (r.slow_from > 0 && ++calls >= r.slow_from) {
                    const auto until =
                        std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
                    while (std::chrono::steady_clock::now() < until) {
                    }
                }
                f = (x[0] - 0.2) * (x[0] - 0.2) + x[1] * x[1];
                c[0] = -x[0];  // x1 >= 0
            },
            opts);
        EXPECT_EQ(s.exitflag, r.flag);
        if (r.evaluations > 0) {
            EXPECT_EQ(s.evaluations, r.evaluations);
            EXPECT_EQ(s.code, tamri::COBYLA_TIME_LIMIT);
            EXPECT_GE(s.seconds, r.max_seconds);
        }
        EXPECT_TRUE(s.usable());
    }
}

// max_iterations ends the run after its last iteration, the next one's
// point refused unevaluated, at the best point the run without a limit
// had there; a run that converges at its last iteration allowed, or
// before it, ends as without the limit.
TEST(Problem, IterationLimitEndsTheRunAfterItsLastIteration)
{
    tamri::problem p;
    p.lower = {0.0, 0.0};
    p.nonlinear = 1;
    auto fn = [](const double *x, double &f, double *c, double *) {
        f = (x[0] - 2.0) * (x[0] - 2.0) + (x[1] - 1.0) * (x[1] - 1.0);
        c[0] = x[0] * x[0] + x[1] * x[1] - 2.0;
    };
    // The unlimited run: the evaluation at which each iteration count is
    // first reached.
    std::vector<int> reached;  // reached[k]: evaluations when iteration k was evaluated
    const tamri::solution full =
        tamri::solve(p, {0.5, 0.5}, fn, [&](const tamri::progress_report &r) {
            if (r.iteration >= static_cast<int>(reached.size()))
                reached.resize(static_cast<std::size_t>(r.iteration) + 1, r.evaluations);
        });
    ASSERT_EQ(full.exitflag, tamri::EXIT_CONVERGED);
    ASSERT_GT(full.iterations, 20);
    for (int limit : {1, 2, 7, full.iterations - 1}) {
        SCOPED_TRACE(limit);
        tamri::solve_options opts;
        opts.max_iterations = limit;
        const tamri::solution s = tamri::solve(p, {0.5, 0.5}, fn, opts);
        EXPECT_EQ(s.iterations, limit);
        EXPECT_EQ(s.evaluations, reached[static_cast<std::size_t>(limit)]);
        EXPECT_EQ(s.exitflag, tamri::EXIT_EVAL_LIMIT);
        EXPECT_EQ(s.code, tamri::COBYLA_ITERATION_LIMIT);
        EXPECT_STREQ(s.message, tamri::iteration_limit_message());
        EXPECT_EQ(s.brief_report().rfind("iteration limit reached: ", 0), 0u) << s.brief_report();
        EXPECT_TRUE(s.usable());
    }
    for (int limit : {full.iterations, INT_MAX - 1}) {
        SCOPED_TRACE(limit);
        tamri::solve_options opts;
        opts.max_iterations = limit;
        const tamri::solution s = tamri::solve(p, {0.5, 0.5}, fn, opts);
        EXPECT_EQ(s.exitflag, full.exitflag);
        EXPECT_EQ(s.code, full.code);
        EXPECT_EQ(s.evaluations, full.evaluations);
        EXPECT_EQ(s.x, full.x);
    }
    // Where both limits fall on one evaluation the evaluation limit
    // speaks: the method ends the run itself there.
    tamri::solve_options both;
    both.max_iterations = 7;
    both.max_evals = reached[7];
    const tamri::solution s = tamri::solve(p, {0.5, 0.5}, fn, both);
    EXPECT_EQ(s.evaluations, reached[7]);
    EXPECT_EQ(s.exitflag, tamri::EXIT_EVAL_LIMIT);
    EXPECT_EQ(s.code, tamri::COBYLA_EVAL_LIMIT);
}

// The method's messages reach solve_options::messages at its level.
TEST(Problem, MessagesOfTheMethod)
{
    tamri::problem p;
    for (int level : {0, 1, 3}) {
        SCOPED_TRACE(level);
        tamri::solve_options opts;
        opts.verbosity = level;
        std::string text;
        opts.messages = [&text](const char *piece) { text += piece; };
        const tamri::solution s = tamri::solve(
            p, {1.0, 1.0},
            [](const double *x, double &f, double *, double *) { f = x[0] * x[0] + x[1] * x[1]; },
            opts);
        ASSERT_EQ(s.exitflag, tamri::EXIT_CONVERGED);
        if (level == 0) {
            EXPECT_EQ(text, "");
            continue;
        }
        EXPECT_EQ(text.rfind("cobyla: ", 0), 0u) << text;
        EXPECT_NE(text.find("cobyla: normal return.\n"), std::string::npos);
        std::size_t reports = 0;
        for (std::size_t at = text.find("NFVALS"); at != std::string::npos;
             at = text.find("NFVALS", at + 1))
            ++reports;
        // The final report, and at level 3 every evaluation's as well.
        EXPECT_EQ(reports, level == 3 ? static_cast<std::size_t>(s.evaluations) + 1 : 1u);
    }
}

TEST(Problem, Reports)
{
    tamri::solution s;
    s.x = {1.0, 4.7429994};
    s.f = 17.0140172892;
    s.violation = 7.1e-15;
    s.exitflag = tamri::EXIT_CONVERGED;
    s.message = tamri::exit_message(s.exitflag);
    s.code = tamri::COBYLA_NORMAL_RETURN;
    s.evaluations = 121;
    s.feasible = true;
    s.from_journal = 39;
    s.computed = 82;
    s.nonfinite = 2;
    s.iterations = 97;
    s.final_radius = 1e-8;
    s.seconds = 0.0021;
    EXPECT_EQ(s.brief_report(),
              "converged: f = 17.01401729, violation 7.1e-15, 121 evaluations, 0.0021 s");
    EXPECT_EQ(s.full_report(),
              "tamri::solve: converged (exit flag 1, code 0)\n"
              "  The trust-region radius reached its final value and the point satisfies every "
              "constraint within the tolerance.\n"
              "  objective     17.0140172892\n"
              "  violation     7.1e-15 (feasible)\n"
              "  evaluations   121 (39 from the journal, 82 computed)\n"
              "  iterations    97\n"
              "  final radius  1e-08\n"
              "  non-finite    2 evaluations\n"
              "  time          0.002100 s\n");

    // Each end has its own words, and a report of a run that found
    // nothing says so.
    struct row {
        tamri::exit_flag flag;
        const char *brief_start;
    };
    const row rows[] = {
        {tamri::EXIT_ROUNDING_FEASIBLE, "converged as far as rounding errors allow: "},
        {tamri::EXIT_TARGET_REACHED, "target reached: "},
        {tamri::EXIT_EVAL_LIMIT, "evaluation limit reached: "},
        {tamri::EXIT_TIME_LIMIT, "time limit reached: "},
        {tamri::EXIT_STOPPED, "stopped: "},
        {tamri::EXIT_INFEASIBLE, "no feasible point: "},
        {tamri::EXIT_NONFINITE, "non-finite values: f = nan, violation nan, 0 evaluations"},
    };
    for (const row &r : rows) {
        tamri::solution t;
        t.exitflag = r.flag;
        if (r.flag != tamri::EXIT_NONFINITE) {
            t.f = 1.0;
            t.violation = 0.0;
        }
        EXPECT_EQ(t.brief_report().rfind(r.brief_start, 0), 0u) << t.brief_report();
    }

    // A real run's reports hold its own figures.
    tamri::problem p;
    const tamri::solution run = tamri::solve(
        p, {1.0, 1.0},
        [](const double *x, double &f, double *, double *) { f = x[0] * x[0] + x[1] * x[1]; });
    EXPECT_EQ(run.final_radius, 1e-8);
    EXPECT_GT(run.seconds, 0.0);
    const std::string full = run.full_report();
    EXPECT_NE(full.find("converged (exit flag 1, code 0)"), std::string::npos) << full;
    EXPECT_NE(full.find("  evaluations   " + std::to_string(run.evaluations) + " (0 from the journal, " +
                        std::to_string(run.evaluations) + " computed)\n"),
              std::string::npos)
        << full;
    EXPECT_NE(full.find("  final radius  1e-08\n"), std::string::npos) << full;
}

// ---- The checks --------------------------------------------------------

TEST(Problem, BadProblemsAreRefusedBeforeAnyEvaluation)
{
    struct row {
        const char *name;
        tamri::problem p;
        std::vector<double> start;
        tamri::solve_options opts;
        const char *message;
    };
    std::vector<row> rows;
    auto add = [&](const char *name, auto change, const char *message,
                   std::vector<double> start = {1.0, 2.0}) {
        row r{name, {}, start, {}, message};
        change(r.p, r.opts);
        rows.push_back(r);
    };
    using P = tamri::problem;
    using O = tamri::solve_options;
    add("no variables", [](P &, O &) {}, "cobyla: the start point has no coordinates",
        {});
    add("lower size", [](P &p, O &) { p.lower = {0.0}; },
        "tamri::solve: lower has 1 entries, not n = 2 (the start's size)");
    add("upper size", [](P &p, O &) { p.upper = {0.0, 1.0, 2.0}; },
        "tamri::solve: upper has 3 entries, not n = 2 (the start's size)");
    add("lower NaN", [](P &p, O &) { p.lower = {0.0, nan}; },
        "tamri::solve: lower[1] must not be NaN or +Inf (got nan)");
    add("lower +Inf", [](P &p, O &) { p.lower = {inf, 0.0}; },
        "tamri::solve: lower[0] must not be NaN or +Inf (got inf)");
    add("upper -Inf", [](P &p, O &) { p.upper = {-inf, 0.0}; },
        "tamri::solve: upper[0] must not be NaN or -Inf (got -inf)");
    add("crossed", [](P &p, O &) { p.lower = {0.0, 3.0}; p.upper = {1.0, 2.0}; },
        "tamri::solve: lower[1] must not exceed upper[1] (got 3 > 2)");
    add("A size", [](P &p, O &) { p.a = {1.0, 2.0, 3.0}; p.b = {1.0}; },
        "tamri::solve: a must hold b.size() rows of n = 2 coefficients");
    add("A without b", [](P &p, O &) { p.a = {1.0, 2.0}; },
        "tamri::solve: a must hold b.size() rows of n = 2 coefficients");
    add("Aeq size", [](P &p, O &) { p.b_eq = {1.0}; },
        "tamri::solve: a_eq must hold b_eq.size() rows of n = 2 coefficients");
    add("A NaN", [](P &p, O &) { p.a = {1.0, nan}; p.b = {1.0}; },
        "tamri::solve: a[1] must be finite (got nan)");
    add("b Inf", [](P &p, O &) { p.a = {1.0, 1.0}; p.b = {inf}; },
        "tamri::solve: b[0] must be finite (got inf)");
    add("beq NaN", [](P &p, O &) { p.a_eq = {1.0, 1.0}; p.b_eq = {nan}; },
        "tamri::solve: b_eq[0] must be finite (got nan)");
    add("negative count", [](P &p, O &) { p.nonlinear = -2; },
        "tamri::solve: nonlinear must be >= 0 (got -2)");
    add("negative count eq", [](P &p, O &) { p.nonlinear_eq = -1; },
        "tamri::solve: nonlinear_eq must be >= 0 (got -1)");
    add("too many", [](P &p, O &) { p.nonlinear = INT_MAX; p.nonlinear_eq = 1; },
        "tamri::solve: too many constraints");
    // tamri::check_options's own messages: they name the setting.
    add("rho_initial", [](P &, O &o) { o.rho_initial = 0.0; }, "~rho_initial");
    add("rho_final", [](P &, O &o) { o.rho_final = nan; }, "~rho_final");
    // A first radius below min_radius: the method's arithmetic would
    // overflow (a final one below it ends the run there instead).
    add("rho_initial tiny", [](P &, O &o) { o.rho_initial = 1e-160; },
        "~rho_initial must be finite and >= min_radius");
    add("start", [](P &, O &) {}, "~start", {1.0, inf});
    add("max_evals", [](P &, O &o) { o.max_evals = -1; },
        "cobyla: max_evals must be >= 1, or 0 for the default limit (got -1)");
    add("target_f NaN", [](P &, O &o) { o.target_f = nan; },
        "cobyla: target_f must not be NaN (-inf: no target)");
    add("max_seconds 0", [](P &, O &o) { o.max_seconds = 0.0; },
        "cobyla: max_seconds must be > 0, +inf for no limit (got 0)");
    add("max_seconds NaN", [](P &, O &o) { o.max_seconds = nan; },
        "cobyla: max_seconds must be > 0, +inf for no limit (got nan)");
    add("max_iterations 0", [](P &, O &o) { o.max_iterations = 0; },
        "tamri::solve: max_iterations must be >= 1, INT_MAX for no limit (got 0)");
    add("max_iterations negative", [](P &, O &o) { o.max_iterations = INT_MIN; },
        "tamri::solve: max_iterations must be >= 1, INT_MAX for no limit (got -2147483648)");
    add("tol_con", [](P &, O &o) { o.tol_con = -1.0; },
        "tamri::solve: tol_con must be finite and >= 0 (got -1)");
    add("typical_x size", [](P &, O &o) { o.typical_x = {1.0}; },
        "tamri::solve: typical_x must have n = 2 entries (got 1)");
    add("typical_x zero", [](P &, O &o) { o.typical_x = {1.0, 0.0}; },
        "tamri::solve: typical_x[1] must be finite and nonzero (got 0)");
    add("scaled start overflows", [](P &, O &o) { o.typical_x = {1.0, 1e-300}; },
        "tamri::solve: start[1] divided by its scale factor must be finite (got 1e+300 / 7.45834e-155)",
        {1.0, 1e300});
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        int calls = 0;
        try {
            tamri::solve(
                r.p, r.start, [&](const double *, double &f, double *, double *) {
                    ++calls;
                    f = 0.0;
                },
                r.opts);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument &e) {
            const std::string what = e.what();
            if (r.message[0] == '~')
                EXPECT_NE(what.find(r.message + 1), std::string::npos) << what;
            else
                EXPECT_EQ(what, r.message);
        }
        EXPECT_EQ(calls, 0);
    }
}

// ---- The transformation ------------------------------------------------

TEST(Problem, ConstraintValuesAndViolation)
{
    tamri::problem p;
    p.lower = {0.0, -inf, 1.0};
    p.upper = {inf, 2.0, 1.0};  // x3 fixed at 1
    p.a = {1.0, 1.0, 1.0, 0.5, -1.0, 0.0};
    p.b = {3.0, 0.25};
    p.a_eq = {0.0, 1.0, 1.0};
    p.b_eq = {2.0};
    p.nonlinear = 1;
    p.nonlinear_eq = 1;
    const tamri::constraint_layout layout = tamri::describe(p, 3);
    EXPECT_EQ(layout.lower, (std::vector<int>{0, 2}));
    EXPECT_EQ(layout.upper, (std::vector<int>{1, 2}));
    EXPECT_EQ(layout.m, 2 + 2 + 2 + 2 + 1 + 2);

    const double x[3] = {0.5, 3.0, 1.25};
    const double c[1] = {-0.75};
    const double c_eq[1] = {0.125};
    std::vector<double> con(static_cast<std::size_t>(layout.m));
    tamri::constraint_values(p, layout, x, c, c_eq, con.data());
    const std::vector<double> expected = {
        0.5 - 0.0,  1.25 - 1.0,               // lower bounds of x1, x3
        2.0 - 3.0,  1.0 - 1.25,               // upper bounds of x2, x3
        3.0 - 4.75, 0.25 - (0.25 - 3.0),      // b - A x
        2.0 - 4.25, -(2.0 - 4.25),            // the equality, both ways
        0.75,                                 // -c
        -0.125,     0.125,                    // -c_eq, c_eq
    };
    EXPECT_EQ(con, expected);
    // The user's worst: x3 - ub3 = 0.25, A1 x - b1 = 1.75, |Aeq x - beq| = 2.25.
    EXPECT_EQ(tamri::largest_violation(con.data(), layout.m), 2.25);
    EXPECT_EQ(tamri::largest_violation(con.data(), 0), 0.0);
    con[4] = nan;
    EXPECT_TRUE(std::isnan(tamri::largest_violation(con.data(), layout.m)));
}

// ---- Scaling -------------------------------------------------------------

// With typical_x, the start is evaluated at exactly the start and the
// user sees points in his own units.
TEST(Problem, TypicalXScalesExactly)
{
    // min (x1/1000 - 1)^2 + (1000 x2 - 2)^2 with x1/1000 + 1000 x2 <= 2.
    tamri::problem p;
    p.a = {1e-3, 1e3};
    p.b = {2.0};
    auto fn = [](const double *x, double &f, double *, double *) {
        f = (x[0] / 1000 - 1) * (x[0] / 1000 - 1) + (1000 * x[1] - 2) * (1000 * x[1] - 2);
    };
    tamri::solve_options opts;
    opts.typical_x = {1000.0, -1e-3};
    opts.rho_final = 1e-8;
    std::vector<double> first;
    const std::vector<double> start = {300.3, 0.0007};
    const tamri::solution s = tamri::solve(
        p, start, fn, [&](const tamri::progress_report &q) {
            if (q.evaluations == 1)
                first.assign(q.x, q.x + 2);
        }, opts);
    EXPECT_EQ(first, start);
    EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED);
    EXPECT_NEAR(s.x[0], 500.0, 1e-3);
    EXPECT_NEAR(s.x[1], 1.5e-3, 1e-9);
    double f = 0.0;
    fn(s.x.data(), f, nullptr, nullptr);
    EXPECT_EQ(s.f, f);
}

// Scaling by the bounds, and by typical_x, on a badly scaled problem: the
// same optimum in a small fraction of the evaluations.
// Bounds scale a variable only when they are at most ten times wider than
// max(1, |start|), the start held within them: wider ones only fence the
// variable in (HS72's [0.001, 4e5] from 1 made every radius 4e5 too coarse).
TEST(Problem, BoundsFarWiderThanTheStartGiveNoScale)
{
    struct row {
        const char *name;
        double lower, upper, start, scale;
    };
    const row rows[] = {
        {"width 8 from 1", 0.0, 8.0, 1.0, 8.0},
        {"width 4e5 from 1", 1e-3, 4e5, 1.0, 1.0},
        {"width 4e5 from 1e5", 0.0, 4e5, 1e5, 524288.0},
        {"width 20 from 0: ten times max(1, 0) is 10", -10.0, 10.0, 0.0, 1.0},
        {"width 20 from -30, held at -10", -10.0, 10.0, -30.0, 16.0},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        tamri::problem p;
        p.lower = {r.lower};
        p.upper = {r.upper};
        tamri::solve_options opts;
        opts.scale_by_bounds = true;
        const std::vector<double> first = tamri::first_point(p, opts, {r.start});
        EXPECT_EQ(tamri::variable_scales(p, opts, first)[0], r.scale);
    }
}

TEST(Problem, ScalingCutsEvaluations)
{
    // HS21 with x1 = 1000 y1, x2 = y2 / 1000.
    tamri::problem p;
    p.lower = {2e3, -5e-2};
    p.upper = {5e4, 5e-2};
    p.a = {-10 / 1e3, 1 / 1e-3};
    p.b = {-10.0};
    auto fn = [](const double *x, double &f, double *, double *) {
        const double y1 = x[0] / 1e3, y2 = x[1] / 1e-3;
        f = 0.01 * y1 * y1 + y2 * y2 - 100.0;
    };
    struct row {
        const char *name;
        std::vector<double> typical_x;
        bool by_bounds;
    };
    const row rows[] = {
        {"unscaled", {}, false}, {"typical_x", {1e3, 1e-3}, false}, {"bounds", {}, true}};
    int unscaled = 0;
    for (const row &r : rows) {
        SCOPED_TRACE(r.name);
        tamri::solve_options opts;
        // The start lies beyond x1's lower bound, which its projection
        // would make the optimum's x1: the bounds are constraints here, so
        // the run has the whole way to go.
        opts.honor_bounds = false;
        opts.max_evals = 100000;
        opts.rho_final = 1e-6;
        opts.typical_x = r.typical_x;
        opts.scale_by_bounds = r.by_bounds;
        opts.scale_values = false;
        opts.scale_by_start = false;
        // (y = (-10, -1): bounds no wider than ten times the start's
        // magnitude scale the variable.)
        const tamri::solution s = tamri::solve(p, {-1e4, -1e-3}, fn, opts);
        EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED);
        EXPECT_NEAR(s.f, -99.96, 1e-6);
        if (r.typical_x.empty() && !r.by_bounds)
            unscaled = s.evaluations;
        else
            EXPECT_LT(s.evaluations * 20, unscaled);
    }
}

}  // namespace
