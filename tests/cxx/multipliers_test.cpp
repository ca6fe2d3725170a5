// The multipliers' estimates of tamri::solve (solution::lambda): on
// published problems with active bounds, linear and nonlinear
// inequalities and equalities, the gradient of the Lagrangian, by central
// differences at the returned point, vanishes; the signs and zeros follow
// the usual convention; published multipliers are met; scaling the
// variables or the values changes nothing; a run that ends before its
// models are whole gives NaN, and every later end (a limit, a stop, a
// time limit) gives estimates; first_order_optimality measures the
// Lagrangian's gradient with them; none are made when not asked for.
#include "tamri/cobyla.hpp"

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

const double inf = std::numeric_limits<double>::infinity();

using function = std::function<void(const double *, double &, double *, double *)>;

struct published {
    const char *name;
    tamri::problem p;
    std::vector<double> start;
    function fn;
    /* Published multipliers where the collection or the literature gives
     * them, as {lower, upper, ineqlin, eqlin, ineqnonlin, eqnonlin};
     * empty: none known. */
    tamri::multipliers known;
    /* The relative residual the returned point allows: the Lagrangian's
     * gradient there cannot be smaller than the point's own error. */
    double residual_bound = 1e-4;
};

tamri::problem with(std::vector<double> lower, std::vector<double> upper,
                    std::vector<double> a, std::vector<double> b, std::vector<double> a_eq,
                    std::vector<double> b_eq, int nonlinear, int nonlinear_eq)
{
    tamri::problem p;
    p.lower = std::move(lower);
    p.upper = std::move(upper);
    p.a = std::move(a);
    p.b = std::move(b);
    p.a_eq = std::move(a_eq);
    p.b_eq = std::move(b_eq);
    p.nonlinear = nonlinear;
    p.nonlinear_eq = nonlinear_eq;
    return p;
}

std::vector<published> problems()
{
    std::vector<published> list;
    // Hock-Schittkowski 21: the lower bound of x1 active, the linear
    // inequality 10 x1 - x2 >= 10 not (multiplier of the bound 0.04).
    {
        published q{"hs21", with({2.0, -50.0}, {50.0, 50.0}, {-10.0, 1.0}, {-10.0}, {}, {}, 0, 0),
                    {-1.0 + 3.0, -1.0},
                    [](const double *x, double &f, double *, double *) {
                        f = 0.01 * x[0] * x[0] + x[1] * x[1] - 100.0;
                    },
                    {}};
        q.known.lower = {0.04, 0.0};
        q.known.upper = {0.0, 0.0};
        q.known.ineqlin = {0.0};
        // f is about -100 while x2^2 goes to 0: near the optimum a step
        // in x2 changes f by a few of its rounding units, so x2 ends about
        // 1e-6 from 0, and 2 x2 is not small against f's gradient, 0.04.
        q.residual_bound = 1e-3;
        list.push_back(q);
    }
    // Hock-Schittkowski 35: x >= 0 inactive, x1 + x2 + 2 x3 <= 3 active
    // (multiplier 2/9 at x = (4/3, 7/9, 4/9)).
    {
        published q{"hs35", with({0.0, 0.0, 0.0}, {}, {1.0, 1.0, 2.0}, {3.0}, {}, {}, 0, 0),
                    {0.5, 0.5, 0.5},
                    [](const double *x, double &f, double *, double *) {
                        f = 9.0 - 8.0 * x[0] - 6.0 * x[1] - 4.0 * x[2] + 2.0 * x[0] * x[0] +
                            2.0 * x[1] * x[1] + x[2] * x[2] + 2.0 * x[0] * x[1] +
                            2.0 * x[0] * x[2];
                    },
                    {}};
        q.known.lower = {0.0, 0.0, 0.0};
        q.known.ineqlin = {2.0 / 9.0};
        list.push_back(q);
    }
    // Hock-Schittkowski 53: three linear equalities and bounds that stay
    // inactive, at x = (-33, 11, 27, -5, 11) / 43.
    list.push_back({"hs53",
                    with(std::vector<double>(5, -10.0), std::vector<double>(5, 10.0), {}, {},
                         {1.0, 3.0, 0.0, 0.0, 0.0,  //
                          0.0, 0.0, 1.0, 1.0, -2.0,  //
                          0.0, 1.0, 0.0, 0.0, -1.0},
                         {0.0, 0.0, 0.0}, 0, 0),
                    {2.0, 2.0, 2.0, 2.0, 2.0},
                    [](const double *x, double &f, double *, double *) {
                        f = (x[0] - x[1]) * (x[0] - x[1]) +
                            (x[1] + x[2] - 2.0) * (x[1] + x[2] - 2.0) +
                            (x[3] - 1.0) * (x[3] - 1.0) + (x[4] - 1.0) * (x[4] - 1.0);
                    },
                    {}});
    // Rosen and Suzuki's problem (Hock-Schittkowski 43): three nonlinear
    // inequalities, the first and third active, multipliers (1, 0, 2).
    {
        published q{"hs43", with({}, {}, {}, {}, {}, {}, 3, 0), {0.0, 0.0, 0.0, 0.0},
                    [](const double *x, double &f, double *c, double *) {
                        f = x[0] * x[0] + x[1] * x[1] + 2.0 * x[2] * x[2] + x[3] * x[3] -
                            5.0 * x[0] - 5.0 * x[1] - 21.0 * x[2] + 7.0 * x[3];
                        c[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] + x[0] -
                               x[1] + x[2] - x[3] - 8.0;
                        c[1] = x[0] * x[0] + 2.0 * x[1] * x[1] + x[2] * x[2] +
                               2.0 * x[3] * x[3] - x[0] - x[3] - 10.0;
                        c[2] = 2.0 * x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + 2.0 * x[0] -
                               x[1] - x[3] - 5.0;
                    },
                    {}};
        q.known.ineqnonlin = {1.0, 0.0, 2.0};
        list.push_back(q);
    }
    // Hock-Schittkowski 71: the lower bound of x1, the nonlinear
    // inequality and the equality active. The multipliers, from the
    // stationarity of the Lagrangian at the published optimum: 1.087871
    // (x1 >= 1), 0.552294 (25 - x1 x2 x3 x4 <= 0), 0.161469 (sum x^2 = 40).
    {
        published q{"hs71", with({1.0, 1.0, 1.0, 1.0}, {5.0, 5.0, 5.0, 5.0}, {}, {}, {}, {}, 1, 1),
                    {1.0, 5.0, 5.0, 1.0},
                    [](const double *x, double &f, double *c, double *c_eq) {
                        f = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
                        c[0] = 25.0 - x[0] * x[1] * x[2] * x[3];
                        c_eq[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40.0;
                    },
                    {}};
        q.known.lower = {1.087871, 0.0, 0.0, 0.0};
        q.known.upper = {0.0, 0.0, 0.0, 0.0};
        q.known.ineqnonlin = {0.552294};
        q.known.eqnonlin = {0.161469};
        list.push_back(q);
    }
    // Hock-Schittkowski 39: two nonlinear equalities, at x = (1, 1, 0, 0).
    list.push_back({"hs39", with({}, {}, {}, {}, {}, {}, 0, 2), {2.0, 2.0, 2.0, 2.0},
                    [](const double *x, double &f, double *, double *c_eq) {
                        f = -x[0];
                        c_eq[0] = x[1] - x[0] * x[0] * x[0] - x[2] * x[2];
                        c_eq[1] = x[0] * x[0] - x[1] - x[3] * x[3];
                    },
                    {}});
    return list;
}

/* The gradient of the Lagrangian at x, f's and c's gradients by central
 * differences, relative to the length of f's. */
double lagrangian_residual(const published &q, const std::vector<double> &x,
                           const tamri::multipliers &l)
{
    const std::size_t n = x.size();
    const int mc = q.p.nonlinear, me = q.p.nonlinear_eq;
    std::vector<double> grad_f(n), grad_l(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double h = 1e-6 * std::fmax(1.0, std::fabs(x[i]));
        std::vector<double> up = x, down = x;
        up[i] += h;
        down[i] -= h;
        std::vector<double> cu(static_cast<std::size_t>(mc) + 1), cd(cu.size());
        std::vector<double> eu(static_cast<std::size_t>(me) + 1), ed(eu.size());
        double fu = 0.0, fd = 0.0;
        q.fn(up.data(), fu, cu.data(), eu.data());
        q.fn(down.data(), fd, cd.data(), ed.data());
        const double width = up[i] - down[i];
        grad_f[i] = (fu - fd) / width;
        double g = grad_f[i];
        for (int k = 0; k < mc; ++k)
            g += l.ineqnonlin[static_cast<std::size_t>(k)] * (cu[k] - cd[k]) / width;
        for (int k = 0; k < me; ++k)
            g += l.eqnonlin[static_cast<std::size_t>(k)] * (eu[k] - ed[k]) / width;
        if (!l.lower.empty())
            g -= l.lower[i];
        if (!l.upper.empty())
            g += l.upper[i];
        for (std::size_t r = 0; r < q.p.b.size(); ++r)
            g += l.ineqlin[r] * q.p.a[r * n + i];
        for (std::size_t r = 0; r < q.p.b_eq.size(); ++r)
            g += l.eqlin[r] * q.p.a_eq[r * n + i];
        grad_l[i] = g;
    }
    double num = 0.0, den = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        num += grad_l[i] * grad_l[i];
        den += grad_f[i] * grad_f[i];
    }
    return std::sqrt(num / den);
}

void expect_near_all(const char *what, const std::vector<double> &got,
                     const std::vector<double> &want)
{
    if (want.empty())
        return;
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-4 * std::fmax(1.0, std::fabs(want[i])))
            << what << "[" << i << "]";
}

void expect_signs(const char *what, const std::vector<double> &v)
{
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_GE(v[i], 0.0) << what << "[" << i << "]";
}

struct variant {
    const char *name;
    void (*set)(tamri::solve_options &, std::size_t n);
};

const variant variants[] = {
    {"plain", [](tamri::solve_options &, std::size_t) {}},
    // Scaled variables (other powers of two) and scaled values: the
    // estimates come back in the user's units.
    {"scaled", [](tamri::solve_options &o, std::size_t n) {
         o.typical_x.assign(n, 2.0);
         o.typical_x[0] = 0.5;
         o.scale_values = true;
     }},
};

TEST(Multipliers, LagrangianGradientVanishesOnPublishedProblems)
{
    for (const published &q : problems()) {
        for (const variant &v : variants) {
            SCOPED_TRACE(std::string(q.name) + ", " + v.name);
            tamri::solve_options o;
            o.rho_initial = 0.5;
            o.rho_final = 1e-8;
            o.max_evals = 20000;
            v.set(o, q.start.size());
            const tamri::solution s = tamri::solve(q.p, q.start, q.fn, o);
            ASSERT_EQ(s.exitflag, tamri::EXIT_CONVERGED);
            const tamri::multipliers &l = s.lambda;
            ASSERT_EQ(l.lower.size(), q.start.size());
            ASSERT_EQ(l.upper.size(), q.start.size());
            ASSERT_EQ(l.ineqlin.size(), q.p.b.size());
            ASSERT_EQ(l.eqlin.size(), q.p.b_eq.size());
            ASSERT_EQ(l.ineqnonlin.size(), static_cast<std::size_t>(q.p.nonlinear));
            ASSERT_EQ(l.eqnonlin.size(), static_cast<std::size_t>(q.p.nonlinear_eq));
            const double residual = lagrangian_residual(q, s.x, l);
            std::printf("[ residual ] %-5s %-15s %.2e\n", q.name, v.name, residual);
            EXPECT_LE(residual, q.residual_bound);
            expect_signs("lower", l.lower);
            expect_signs("upper", l.upper);
            expect_signs("ineqlin", l.ineqlin);
            expect_signs("ineqnonlin", l.ineqnonlin);
            expect_near_all("lower", l.lower, q.known.lower);
            expect_near_all("upper", l.upper, q.known.upper);
            expect_near_all("ineqlin", l.ineqlin, q.known.ineqlin);
            expect_near_all("ineqnonlin", l.ineqnonlin, q.known.ineqnonlin);
            expect_near_all("eqnonlin", l.eqnonlin, q.known.eqnonlin);
        }
    }
}

// With the bounds honored nothing is evaluated beyond a bound, so the
// slope across an active bound may be unknown: that bound's multiplier is
// then NaN, and every other estimate stays what the plain run gives.
TEST(Multipliers, HonoredBoundsGiveNaNOrTheSameEstimate)
{
    auto same_or_nan = [](const char *what, const std::vector<double> &honored,
                          const std::vector<double> &plain, bool nan_allowed) {
        ASSERT_EQ(honored.size(), plain.size()) << what;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            if (nan_allowed && std::isnan(honored[i]))
                continue;
            EXPECT_NEAR(honored[i], plain[i], 1e-4 * std::fmax(1.0, std::fabs(plain[i])))
                << what << "[" << i << "]";
        }
    };
    int unknown = 0;
    for (const published &q : problems()) {
        SCOPED_TRACE(q.name);
        tamri::solve_options o;
        o.rho_final = 1e-8;
        o.max_evals = 20000;
        const tamri::solution plain = tamri::solve(q.p, q.start, q.fn, o);
        o.honor_bounds = true;
        const tamri::solution honored = tamri::solve(q.p, q.start, q.fn, o);
        ASSERT_EQ(honored.exitflag, tamri::EXIT_CONVERGED);
        same_or_nan("lower", honored.lambda.lower, plain.lambda.lower, true);
        same_or_nan("upper", honored.lambda.upper, plain.lambda.upper, true);
        same_or_nan("ineqlin", honored.lambda.ineqlin, plain.lambda.ineqlin, false);
        same_or_nan("eqlin", honored.lambda.eqlin, plain.lambda.eqlin, false);
        same_or_nan("ineqnonlin", honored.lambda.ineqnonlin, plain.lambda.ineqnonlin, false);
        same_or_nan("eqnonlin", honored.lambda.eqnonlin, plain.lambda.eqnonlin, false);
        for (std::size_t i = 0; i < q.start.size(); ++i) {
            unknown += std::isnan(honored.lambda.lower[i]) || std::isnan(honored.lambda.upper[i]);
            // Only an active bound can be unknown.
            if (std::isnan(honored.lambda.lower[i])) {
                EXPECT_NEAR(honored.x[i], q.p.lower[i], 1e-6);
            }
            if (std::isnan(honored.lambda.upper[i])) {
                EXPECT_NEAR(honored.x[i], q.p.upper[i], 1e-6);
            }
        }
    }
    std::printf("[ honored  ] bounds of unknown slope: %d\n", unknown);
}

// A fixed variable (lb = ub) is never moved inside its bounds, so the
// slope across them is unknown: both its multipliers are NaN, not one NaN
// and the other 0, and the free variable's bound keeps its estimate.
TEST(Multipliers, FixedVariableHasNoKnownPrice)
{
    tamri::problem p;
    p.lower = {0.0, 1.0};
    p.upper = {inf, 1.0};
    tamri::solve_options o;
    o.rho_final = 1e-8;
    const tamri::solution s = tamri::solve(p, {1.0, 1.0},
                                           [](const double *x, double &f, double *, double *) {
                                               f = (x[0] + 1.0) * (x[0] + 1.0) +
                                                   (x[1] - 3.0) * (x[1] - 3.0);
                                           },
                                           o);
    ASSERT_EQ(s.exitflag, tamri::EXIT_CONVERGED);
    EXPECT_TRUE(std::isnan(s.lambda.lower[1]));
    EXPECT_TRUE(std::isnan(s.lambda.upper[1]));
    EXPECT_NEAR(s.lambda.lower[0], 2.0, 1e-4);  // d/dx1 of (x1 + 1)^2 at 0
    EXPECT_EQ(s.lambda.upper[0], 0.0);
}

// Where a side has no bound (or the problem none at all) the entry is 0.
TEST(Multipliers, AbsentBoundsGiveZero)
{
    tamri::problem p;
    p.lower = {-inf, 0.5};  // only x2 >= 0.5, active at the optimum
    tamri::solve_options o;
    o.rho_final = 1e-8;
    const tamri::solution s = tamri::solve(p, {1.0, 1.0},
                                           [](const double *x, double &f, double *, double *) {
                                               f = (x[0] - 1.0) * (x[0] - 1.0) + x[1] * x[1];
                                           },
                                           o);
    ASSERT_EQ(s.exitflag, tamri::EXIT_CONVERGED);
    EXPECT_EQ(s.lambda.lower[0], 0.0);
    EXPECT_NEAR(s.lambda.lower[1], 1.0, 1e-5);  // d/dx2 of x2^2 at 0.5
    EXPECT_EQ(s.lambda.upper, std::vector<double>(2, 0.0));
}

// A run that ends before its first simplex is whole has no models: every
// estimate is NaN rather than a guess.
TEST(Multipliers, NaNWithoutWholeModels)
{
    tamri::problem p;
    p.lower = {0.0, 0.0};
    p.nonlinear = 1;
    tamri::solve_options o;
    o.max_evals = 2;
    const tamri::solution s = tamri::solve(p, {1.0, 1.0},
                                           [](const double *x, double &f, double *c, double *) {
                                               f = x[0] + x[1];
                                               c[0] = 1.0 - x[0] * x[1];
                                           },
                                           o);
    EXPECT_EQ(s.exitflag, tamri::EXIT_EVAL_LIMIT);
    ASSERT_EQ(s.lambda.lower.size(), 2u);
    EXPECT_TRUE(std::isnan(s.lambda.lower[0]) && std::isnan(s.lambda.lower[1]));
    ASSERT_EQ(s.lambda.ineqnonlin.size(), 1u);
    EXPECT_TRUE(std::isnan(s.lambda.ineqnonlin[0]));
}

// Every estimate of a run, and its first-order optimality, are numbers.
void expect_all_known(const tamri::solution &s)
{
    const tamri::multipliers &l = s.lambda;
    for (const std::vector<double> *v :
         {&l.lower, &l.upper, &l.ineqlin, &l.eqlin, &l.ineqnonlin, &l.eqnonlin})
        for (double e : *v)
            EXPECT_TRUE(std::isfinite(e));
    EXPECT_TRUE(std::isfinite(s.first_order_optimality));
}

published hs71()
{
    for (published &q : problems())
        if (std::string(q.name) == "hs71")
            return q;
    return {};
}

// Once the first n + 1 evaluations are done the method's models are
// whole at every end: each limit, each stop by the progress callable,
// and a time limit give estimates (they used to be NaN whenever the run
// ended while the method was evaluating a geometry point).
TEST(Multipliers, KnownAtEveryEndAfterTheFirstSimplex)
{
    const published q = hs71();
    const int n = static_cast<int>(q.start.size());
    for (int limit = 1; limit <= 130; ++limit) {
        SCOPED_TRACE("max_evals " + std::to_string(limit));
        tamri::solve_options o;
        o.max_evals = limit;
        const tamri::solution s = tamri::solve(q.p, q.start, q.fn, o);
        if (limit <= n) {
            EXPECT_TRUE(std::isnan(s.lambda.ineqnonlin[0]));
            EXPECT_TRUE(std::isnan(s.first_order_optimality));
        } else {
            expect_all_known(s);
        }
    }
    for (int stop_at = n + 1; stop_at <= 60; ++stop_at) {
        SCOPED_TRACE("stopped at " + std::to_string(stop_at));
        const tamri::solution s = tamri::solve(
            q.p, q.start, q.fn,
            [&](const tamri::progress_report &r) { return r.evaluations == stop_at; });
        ASSERT_EQ(s.exitflag, tamri::EXIT_STOPPED);
        expect_all_known(s);
    }
    // The tenth evaluation outlasts the time limit, which then ends the
    // run after it.
    tamri::solve_options o;
    o.max_seconds = 0.25;
    int calls = 0;
    auto slow = [&](const double *x, double &f, double *c, double *c_eq) {
        if (++calls == 10)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        q.fn(x, f, c, c_eq);
    };
    const tamri::solution s = tamri::solve(q.p, q.start, slow, o);
    ASSERT_EQ(s.exitflag, tamri::EXIT_TIME_LIMIT);
    ASSERT_GT(s.evaluations, n + 1);
    expect_all_known(s);
}

// A larger run cut by an evaluation limit: 50 variables in a chain, each
// bounded, the bounds of the last ones active.
TEST(Multipliers, KnownAtTheLimitOfALargerRun)
{
    const std::size_t n = 50;
    tamri::problem p;
    p.lower.assign(n, -2.0);
    p.upper.assign(n, 0.5);
    p.nonlinear = 1;
    tamri::solve_options o;
    o.rho_final = 1e-12;
    o.max_evals = 2000;  // far from converged by then
    const tamri::solution s = tamri::solve(
        p, std::vector<double>(n, 0.0),
        [](const double *x, double &f, double *c, double *) {
            f = 0.0;
            double sq = 0.0;
            for (std::size_t i = 0; i + 1 < n; ++i) {
                const double t = x[i + 1] - x[i] * x[i];
                f += 100.0 * t * t + (1.0 - x[i]) * (1.0 - x[i]);
                sq += x[i] * x[i];
            }
            c[0] = sq - 10.0;
        },
        o);
    ASSERT_EQ(s.exitflag, tamri::EXIT_EVAL_LIMIT);
    expect_all_known(s);
}

// first_order_optimality is the infinity norm of the Lagrangian's
// gradient from the models: of the order of the models' error at a
// converged point, and f's gradient itself where no constraint is near.
TEST(Multipliers, FirstOrderOptimality)
{
    for (const published &q : problems()) {
        SCOPED_TRACE(q.name);
        tamri::solve_options o;
        o.rho_final = 1e-8;
        o.max_evals = 20000;
        const tamri::solution s = tamri::solve(q.p, q.start, q.fn, o);
        ASSERT_EQ(s.exitflag, tamri::EXIT_CONVERGED);
        EXPECT_LE(s.first_order_optimality, 1e-5);
    }
    // min (x1 - 3)^2 + (x2 + 1)^2 from the origin, stopped after the
    // first simplex and one more point: the gradient there is about
    // (-6, 2) (the models' slopes over steps of 0.5: -5.5, 2.5).
    tamri::problem free;
    tamri::solve_options o;
    o.max_evals = 4;
    const tamri::solution s = tamri::solve(
        free, {0.0, 0.0},
        [](const double *x, double &f, double *, double *) {
            f = (x[0] - 3.0) * (x[0] - 3.0) + (x[1] + 1.0) * (x[1] + 1.0);
        },
        o);
    EXPECT_GT(s.first_order_optimality, 2.0);
    EXPECT_LT(s.first_order_optimality, 7.0);
}

// Not asked for, nothing of them is made: lambda's vectors are empty and
// first_order_optimality is NaN; the run itself is the same.
TEST(Multipliers, NoneWhenNotAsked)
{
    const published q = hs71();
    tamri::solve_options o;
    const tamri::solution with = tamri::solve(q.p, q.start, q.fn, o);
    o.estimate_multipliers = false;
    const tamri::solution without = tamri::solve(q.p, q.start, q.fn, o);
    EXPECT_EQ(without.x, with.x);
    EXPECT_EQ(without.evaluations, with.evaluations);
    EXPECT_TRUE(without.lambda.lower.empty() && without.lambda.upper.empty() &&
                without.lambda.ineqnonlin.empty() && without.lambda.eqnonlin.empty());
    EXPECT_TRUE(std::isnan(without.first_order_optimality));
}

}  // namespace
