// The verdicts of tamri::solve at the edges of what a run can tell: a
// region where the functions fail (NaN), whatever the shape of its edge;
// values with noise; variables of very different magnitudes. Each run
// either reaches the optimum or says, with a flag of its own, why its
// point is not known to be one. The options are those of tamrimin.
#include "tamri/cobyla.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

const double nan = std::numeric_limits<double>::quiet_NaN();

tamri::solve_options front_end_options()
{
    tamri::solve_options o;
    o.rho_final = 1e-8;
    o.scale_by_bounds = true;
    o.scale_values = true;
    return o;
}

// ---- A failure region -------------------------------------------------

// The distance to (3, 2), NaN beyond an edge: the optimum lies on it.
struct failure_region {
    const char *name;
    bool (*fails)(const double *x);
    double f_optimum;  // of (x1 - 3)^2 + (x2 - 2)^2 on the edge
};

const failure_region regions[] = {
    {"axis x1 <= 1.5", [](const double *x) { return x[0] > 1.5; }, 2.25},
    {"oblique x1 + x2 <= 2", [](const double *x) { return x[0] + x[1] > 2.0; }, 4.5},
    {"disc x1^2 + x2^2 <= 4", [](const double *x) { return x[0] * x[0] + x[1] * x[1] > 4.0; },
     (std::sqrt(13.0) - 2.0) * (std::sqrt(13.0) - 2.0)},
};

// Whichever function fails there (the objective or a constraint), from
// starts on either side of the optimum, one on the edge's far end: the
// edge's optimum to 1e-4 with a success. The normal of an oblique or
// curved edge, learned from the brackets, must not tilt the steps off the
// edge (they then fail or leave it, and the run stalls short of the
// optimum); a run that does stall says so, never "converged". The point
// returned always has values.
TEST(Verdicts, FailureRegionOfAnyShapeEndsAtItsOptimum)
{
    const std::vector<std::vector<double>> starts = {
        {0, 0}, {1.9, 0}, {1.4, -1}, {-1, -1}, {0.5, 0.3}, {-1, 0.5}, {0.5, 1.2}};
    for (const failure_region &r : regions) {
        for (const bool in_constraint : {false, true}) {
            for (const std::vector<double> &start : starts) {
                if (r.fails(start.data()))
                    continue;
                SCOPED_TRACE(std::string(r.name) + (in_constraint ? ", NaN in c" : ", NaN in f") +
                             ", from (" + std::to_string(start[0]) + ", " +
                             std::to_string(start[1]) + ")");
                tamri::problem p;
                p.nonlinear = in_constraint ? 1 : 0;
                int failed = 0;
                const tamri::solution s = tamri::solve(
                    p, start,
                    [&](const double *x, double &f, double *c, double *) {
                        const bool fails = r.fails(x);
                        failed += fails ? 1 : 0;
                        f = (x[0] - 3) * (x[0] - 3) + (x[1] - 2) * (x[1] - 2);
                        if (in_constraint)
                            c[0] = fails ? nan : x[1] - 10;
                        else if (fails)
                            f = nan;
                    },
                    front_end_options());
                EXPECT_GT(failed, 0);
                EXPECT_FALSE(r.fails(s.x.data()));
                ASSERT_TRUE(std::isfinite(s.f));
                EXPECT_GE(s.f, r.f_optimum - 1e-9);
                EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED) << s.message;
                EXPECT_NEAR(s.f, r.f_optimum, 1e-4);
            }
        }
    }
}

// The quadratic method does not follow an edge it has not modelled: where
// it stops short of the edge's optimum after failures, its verdict says
// the point is not known to be a minimum, never "converged".
TEST(Verdicts, QuadraticMethodNeverClaimsAPointHeldByFailures)
{
    const std::vector<std::vector<double>> starts = {{0, 0}, {1.9, 0}, {-1, -1}, {0.5, 0.3}};
    for (const failure_region &r : regions) {
        for (const std::vector<double> &start : starts) {
            if (r.fails(start.data()))
                continue;
            SCOPED_TRACE(std::string(r.name) + ", from (" + std::to_string(start[0]) + ", " +
                         std::to_string(start[1]) + ")");
            tamri::solve_options o = front_end_options();
            o.algorithm = tamri::solver_algorithm::quadratic;
            const tamri::solution s = tamri::solve(
                tamri::problem{}, start,
                [&](const double *x, double &f, double *, double *) {
                    f = r.fails(x) ? nan
                                   : (x[0] - 3) * (x[0] - 3) + (x[1] - 2) * (x[1] - 2);
                },
                o);
            ASSERT_TRUE(std::isfinite(s.f));
            if (s.exitflag == tamri::EXIT_CONVERGED)
                EXPECT_NEAR(s.f, r.f_optimum, 1e-4) << s.message;
            else
                EXPECT_EQ(s.exitflag, tamri::EXIT_EDGE_UNRESOLVED) << s.message;
        }
    }
}

// Past the disc's far end (1.9, 0), and in three and five variables with
// a plane or a sphere for edge: the run ends at the optimum, the same to
// 1e-6 from any start, rather than where the first brackets' guess of the
// normal would hold it.
TEST(Verdicts, EdgeOptimumIsTheSameFromAnyStart)
{
    struct edge_case {
        int n;
        bool sphere;  // else the plane sum x_i <= n / 2
        std::vector<std::vector<double>> starts;
    };
    const std::vector<edge_case> cases = {
        {2, true, {{1.9, 0}, {0, 0}, {-1, -1}}},
        {3, false, {{0, 0, 0}, {-0.5, 0.7, 0.2}, {0.9, -0.9, 0.1}}},
        {5, true, {{0, 0, 0, 0, 0}, {0.5, -0.5, 0.3, 0.1, -0.8}}},
    };
    for (const edge_case &c : cases) {
        const int n = c.n;
        auto fails = [&](const double *x) {
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += c.sphere ? x[i] * x[i] : x[i];
            return sum > (c.sphere ? (n == 2 ? 4.0 : 1.0 * n) : 0.5 * n);
        };
        std::vector<double> fvals;
        for (const std::vector<double> &start : c.starts) {
            SCOPED_TRACE("n = " + std::to_string(n) + (c.sphere ? ", sphere" : ", plane") +
                         ", start " + std::to_string(fvals.size()));
            const tamri::solution s = tamri::solve(
                tamri::problem{}, start,
                [&](const double *x, double &f, double *, double *) {
                    f = 0.0;
                    for (int i = 0; i < n; ++i)
                        f += (1.0 + 0.3 * i) * (x[i] - 2) * (x[i] - 2);
                    if (fails(x))
                        f = nan;
                },
                front_end_options());
            EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED) << s.message;
            EXPECT_FALSE(fails(s.x.data()));
            fvals.push_back(s.f);
        }
        for (double f : fvals)
            EXPECT_NEAR(f, fvals[0], 1e-6 * fvals[0]);
    }
}

// ---- Noise --------------------------------------------------------------

// A fixed function of x, as a simulation's discretisation error is: a
// relative error of up to 1e-6, from a hash of x's bits.
double with_noise(const double *x, int n, double f)
{
    std::uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < n; ++i) {
        std::uint64_t bits;
        std::memcpy(&bits, &x[i], sizeof bits);
        h = (h ^ bits) * 1099511628211ull;
        h ^= h >> 29;
    }
    const double u = static_cast<double>(h >> 11) / 9007199254740992.0 * 2.0 - 1.0;
    return f * (1.0 + 1e-6 * u);
}

// A coupled quadratic in 6 variables with optimum 1 at (1, ..., 6): the
// run stops once its progress is down to the noise, near the optimum,
// before the run without the stop ends; noise_stop false goes on.
TEST(Verdicts, NoisyValuesEndTheRunAtTheNoiseLevel)
{
    const int n = 6;
    auto quadratic = [&](const double *x, double &f, double *, double *) {
        double sum = 1.0;
        for (int i = 0; i < n; ++i) {
            const double d = x[i] - (i + 1);
            sum += (i + 1) * d * d;
            if (i > 0)
                sum += 0.5 * d * (x[i - 1] - i);
        }
        f = with_noise(x, n, sum);
    };
    tamri::solve_options o = front_end_options();
    const tamri::solution stopped = tamri::solve(tamri::problem{}, std::vector<double>(n, 0.0),
                                                 quadratic, o);
    o.noise_stop = false;
    const tamri::solution on = tamri::solve(tamri::problem{}, std::vector<double>(n, 0.0),
                                            quadratic, o);
    EXPECT_EQ(stopped.exitflag, tamri::EXIT_NOISE_LEVEL) << stopped.message;
    EXPECT_TRUE(stopped.usable());
    EXPECT_NEAR(stopped.f, 1.0, 1e-4);
    EXPECT_LT(stopped.evaluations, on.evaluations);
    EXPECT_NE(on.exitflag, tamri::EXIT_NOISE_LEVEL);
}

// Smooth values never look like noise: the published problems of the
// other tests end as before; here the quadratic without noise runs to
// rho_final.
TEST(Verdicts, SmoothValuesAreNotTakenForNoise)
{
    const int n = 6;
    const tamri::solution s = tamri::solve(
        tamri::problem{}, std::vector<double>(n, 0.0),
        [&](const double *x, double &f, double *, double *) {
            double sum = 1.0;
            for (int i = 0; i < n; ++i) {
                const double d = x[i] - (i + 1);
                sum += (i + 1) * d * d;
                if (i > 0)
                    sum += 0.5 * d * (x[i - 1] - i);
            }
            f = sum;
        },
        front_end_options());
    EXPECT_EQ(s.exitflag, tamri::EXIT_CONVERGED) << s.message;
    EXPECT_NEAR(s.f, 1.0, 1e-10);
}

// ---- Scale ------------------------------------------------------------

// Variables a million and a millionth in size, no bounds: scaled by their
// starts the run reaches the optimum; without that scale it does not, and
// says the point is not known to be a minimum rather than "converged".
TEST(Verdicts, VariablesOfAnySizeReachTheOptimumOrSaySo)
{
    auto fn = [](const double *x, double &f, double *, double *) {
        const double a = (x[0] - 2e6) / 1e6, b = (x[1] - 3e-6) / 1e-6;
        f = a * a + b * b;
    };
    tamri::solve_options o = front_end_options();
    const tamri::solution by_start = tamri::solve(tamri::problem{}, {1e6, 1e-6}, fn, o);
    EXPECT_EQ(by_start.exitflag, tamri::EXIT_CONVERGED) << by_start.message;
    EXPECT_NEAR(by_start.f, 0.0, 1e-8);
    EXPECT_NEAR(by_start.x[0], 2e6, 1.0);

    o.scale_by_start = false;
    const tamri::solution unscaled = tamri::solve(tamri::problem{}, {1e6, 1e-6}, fn, o);
    EXPECT_EQ(unscaled.exitflag, tamri::EXIT_SCALE_UNRESOLVED) << unscaled.message;
    EXPECT_TRUE(unscaled.usable());
    EXPECT_LT(unscaled.f, 1.0);  // the probe that showed the descent
}

// A start of order one, or 0, gives no scale: the variables are those of
// the user, as the published problems' counts rely on. Nor does a small
// start short of a thousandth: it is more often near 0 than the size.
TEST(Verdicts, StartsOfOrderOneGiveNoScale)
{
    const tamri::solve_options o = front_end_options();
    const std::vector<double> scales =
        tamri::variable_scales(tamri::problem{}, o, {0.0, 4.0, -0.1, 300.0, -0.016, 1e-3});
    EXPECT_EQ(scales, (std::vector<double>{1.0, 1.0, 1.0, 256.0, 1.0, 1.0 / 1024.0}));
}

}  // namespace
