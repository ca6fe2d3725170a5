// Published test problems with inequality constraints, each solved from
// its standard start to its published optimum.
#include <cmath>

#include <gtest/gtest.h>

#include "harness.h"

namespace {

// Solves seven small problems with known optima and checks the answers independently of what the
// solver reports. Each row of the table holds a start, an evaluation function and the optimum, and
// becomes one instance of the parameterized test. harness::run drives the solver from the start,
// then the test calls the same function again at the returned point and judges objective and
// constraints there. A constraint counts as met when its value is at least zero, so functions
// write c[k] with that sign.
void circle_product(const double *x, double *f, double *c)
{
    *f = x[0] * x[1];
    c[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
}

// At the optimum the three squared terms are 1/3 each, so the squares of the variables are 1/3,
// 1/6 and 1/9 and the product is -1/sqrt(162).
void ellipsoid_product(const double *x, double *f, double *c)
{
    *f = x[0] * x[1] * x[2];
    c[0] = 1.0 - x[0] * x[0] - 2.0 * x[1] * x[1] - 3.0 * x[2] * x[2];
}

// Hock-Schittkowski 43 (Rosen-Suzuki).
void rosen_suzuki(const double *x, double *f, double *c)
{
    const double a = x[0], b = x[1], d = x[2], e = x[3];
    *f = a * a + b * b + 2.0 * d * d + e * e - 5.0 * a - 5.0 * b - 21.0 * d + 7.0 * e;
    // At (0, 1, 2, -1) the objective is -44 and the constraints are 0, 1 and 0, so the first and
    // third are active.
    c[0] = 8.0 - a * a - b * b - d * d - e * e - a + b - d + e;
    c[1] = 10.0 - a * a - 2.0 * b * b - d * d - 2.0 * e * e + a + e;
    c[2] = 5.0 - 2.0 * a * a - b * b - d * d - 2.0 * a + b + e;
}

// Hock-Schittkowski 100.
void hs100(const double *x, double *f, double *c)
{
    const double x1 = x[0], x2 = x[1], x3 = x[2], x4 = x[3], x5 = x[4], x6 = x[5], x7 = x[6];
    *f = (x1 - 10.0) * (x1 - 10.0) + 5.0 * (x2 - 12.0) * (x2 - 12.0) + std::pow(x3, 4) +
         3.0 * (x4 - 11.0) * (x4 - 11.0) + 10.0 * std::pow(x5, 6) + 7.0 * x6 * x6 +
         std::pow(x7, 4) - 4.0 * x6 * x7 - 10.0 * x6 - 8.0 * x7;
    c[0] = 127.0 - 2.0 * x1 * x1 - 3.0 * std::pow(x2, 4) - x3 - 4.0 * x4 * x4 - 5.0 * x5;
    c[1] = 282.0 - 7.0 * x1 - 3.0 * x2 - 10.0 * x3 * x3 - x4 + x5;
    c[2] = 196.0 - 23.0 * x1 - x2 * x2 - 6.0 * x6 * x6 + 8.0 * x7;
    c[3] = -4.0 * x1 * x1 - x2 * x2 + 3.0 * x1 * x2 - 2.0 * x3 * x3 - 5.0 * x6 + 11.0 * x7;
}

void shifted_quadratic(const double *x, double *f, double *)
{
    *f = 10.0 * (x[0] + 1.0) * (x[0] + 1.0) + x[1] * x[1];
}

void rosenbrock(const double *x, double *f, double *)
{
    const double a = x[1] - x[0] * x[0], b = 1.0 - x[0];
    *f = 10.0 * a * a + b * b;
}

// Linear objective over a half-disc: x2 >= 0 and x1^2 + x2^2 <= 1.
void half_disc(const double *x, double *f, double *c)
{
    *f = x[0] + x[1];
    // Both constraints are zero at the optimum (-1, 0), a corner of the region.
    c[0] = x[1];
    c[1] = 1.0 - x[0] * x[0] - x[1] * x[1];
}

struct problem {
    const char *name;
    int n, m;
    std::vector<double> start;
    harness::problem_fn fn;
    double optimum;
};

const problem problems[] = {
    {"circle_product", 2, 1, {1, 1}, circle_product, -0.5},
    {"ellipsoid_product", 3, 1, {1, 1, 1}, ellipsoid_product, -1.0 / std::sqrt(162.0)},
    {"hs43_rosen_suzuki", 4, 3, {0, 0, 0, 0}, rosen_suzuki, -44.0},
    {"hs100", 7, 4, {1, 2, 0, 4, 0, 1, 1}, hs100, 680.6300573},
    {"shifted_quadratic", 2, 0, {1, 1}, shifted_quadratic, 0.0},
    {"rosenbrock", 2, 0, {-1.2, 1}, rosenbrock, 0.0},
    {"half_disc", 2, 2, {1, 1}, half_disc, -1.0},
};

void PrintTo(const problem &p, std::ostream *os) { *os << p.name; }

class PublishedProblems : public ::testing::TestWithParam<problem> {};

TEST_P(PublishedProblems, ReachesThePublishedOptimum)
{
    const problem &p = GetParam();
    harness::recorder r;
    r.fn = p.fn;
    auto out = harness::run(r, p.n, p.m, p.start, 0.5, 1e-7, 0, 20000);
    EXPECT_EQ(out.code, COBYLA_NORMAL_RETURN);

    double f = 0.0;
    // The spare element keeps the array nonempty when m is 0.
    std::vector<double> con(p.m + 1);
    p.fn(out.x.data(), &f, con.data());
    // Relative for large optima, absolute near zero: about 0.0068 for hs100, 1e-5 where the
    // optimum is 0.
    const double tol = 1e-5 * std::max(1.0, std::fabs(p.optimum));
    EXPECT_NEAR(f, p.optimum, tol);
    for (int k = 0; k < p.m; ++k)
        EXPECT_GE(con[k], -tol) << "constraint " << k + 1;
    EXPECT_EQ(out.evals, r.calls);
}

// The name becomes part of the test name, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Solver, PublishedProblems, ::testing::ValuesIn(problems),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
