// The quadratic method's parts on their own: the interpolation inverse
// and its rank-two update, the models' interpolation, the QP solver.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "quadratic/dense.h"
#include "quadratic/interpolation.h"
#include "quadratic/qp.h"

namespace {

using namespace tamri::quadratic;

// An interpolation set of 2n + 1 points with its arrays.
struct set_fixture {
    int n, npt, size;
    std::vector<double> points, base, offsets, gram, w, inverse, lu, column, product, spare, inner;
    std::vector<int> pivots;
    interpolation_set s;

    explicit set_fixture(int n_) : n(n_), npt(2 * n_ + 1), size(3 * n_ + 2)
    {
        points.assign(npt * n, 0.0);
        base.assign(n, 0.0);
        offsets.assign(npt * n, 0.0);
        gram.assign(npt * npt, 0.0);
        w.assign(size * size, 0.0);
        inverse.assign(size * size, 0.0);
        lu.assign(size * size, 0.0);
        column.assign(size, 0.0);
        product.assign(size, 0.0);
        spare.assign(2 * size, 0.0);
        inner.assign(npt, 0.0);
        pivots.assign(size, 0);
        s.n = n;
        s.npt = npt;
        s.size = size;
        s.points = points.data();
        s.base = base.data();
        s.offsets = offsets.data();
        s.gram = gram.data();
        s.w = w.data();
        s.inverse = inverse.data();
        s.lu = lu.data();
        s.column = column.data();
        s.product = product.data();
        s.spare = spare.data();
        s.inner = inner.data();
        s.pivots = pivots.data();
        // The start and +-h along each axis, then a little disorder so
        // that no structure hides a fault.
        for (int i = 0; i < n; ++i) {
            points[(1 + 2 * i) * n + i] = 0.5;
            points[(2 + 2 * i) * n + i] = -0.5;
        }
        for (int k = 0; k < npt * n; ++k)
            points[k] += 0.01 * std::sin(1.7 * k + 0.3);
    }
};

double determinant(std::vector<double> a, int n)
{
    std::vector<int> piv(n);
    if (!lu_factor(a.data(), n, piv.data()))
        return 0.0;
    double det = 1.0;
    for (int k = 0; k < n; ++k)
        det *= (piv[k] != k ? -1.0 : 1.0) * a[k * n + k];
    return det;
}

TEST(QuadraticInterpolation, RankTwoUpdateMatchesAFreshInverseAndItsRatio)
{
    set_fixture f(4);
    const double base[4] = {0.1, -0.2, 0.05, 0.0};
    ASSERT_TRUE(rebuild(f.s, base));
    const double before = determinant(f.w, f.size);
    const double z[4] = {0.3, 0.25, -0.4, 0.1};
    for (int t : {0, 3, 8}) {
        SCOPED_TRACE(t);
        set_fixture g(4);
        ASSERT_TRUE(rebuild(g.s, base));
        lagrange_values(g.s, z);
        const double ratio = replacement_ratio(g.s, z, t);
        ASSERT_TRUE(replace_point(g.s, t, z));
        // Formed afresh (its scale may differ): the Lagrange functions,
        // which do not depend on the scale, agree.
        set_fixture h(4);
        h.points = g.points;
        h.s.points = h.points.data();
        ASSERT_TRUE(rebuild(h.s, base));
        const double probes[2][4] = {{0.2, 0.1, -0.1, 0.3}, {-0.35, 0.0, 0.15, -0.2}};
        for (const double *x : probes)
            for (int k = 0; k < g.npt; ++k)
                EXPECT_NEAR(lagrange_value(g.s, k, x), lagrange_value(h.s, k, x), 1e-9);
        EXPECT_NEAR(ratio, determinant(g.w, f.size) / before, 1e-8 * std::fabs(ratio));
    }
}

// A long run of replacements, points drawn in towards one corner as a
// shrinking trust region draws them, each replacing the point whose
// removal keeps the set best poised: the update alone keeps the inverse
// accurate (it is never formed again: accuracy, set when it is, stays),
// and the Lagrange functions at the end are still cardinal.
TEST(QuadraticInterpolation, ManyUpdatesKeepTheInverseWithoutFormingItAgain)
{
    const int n = 12;
    set_fixture f(n);
    const std::vector<double> base(f.points.begin(), f.points.begin() + n);
    ASSERT_TRUE(rebuild(f.s, base.data()));
    const double accuracy = f.s.accuracy;
    std::vector<double> z(n);
    for (int step = 0; step < 200; ++step) {
        SCOPED_TRACE(step);
        const double radius = 0.5 * std::pow(0.98, step);
        for (int i = 0; i < n; ++i)
            z[i] = base[i] + radius * std::sin(0.9 * step + 2.3 * i + 0.4);
        lagrange_values(f.s, z.data());
        int t = 0;
        double best = 0.0;
        for (int k = 0; k < f.npt; ++k) {
            const double r = std::fabs(replacement_ratio(f.s, z.data(), k));
            if (r > best) {
                best = r;
                t = k;
            }
        }
        ASSERT_TRUE(replace_point(f.s, t, z.data()));
        ASSERT_EQ(f.s.accuracy, accuracy);
    }
    for (int k = 0; k < f.npt; ++k)
        for (int j = 0; j < f.npt; ++j)
            EXPECT_NEAR(lagrange_value(f.s, k, f.points.data() + j * n), k == j ? 1.0 : 0.0, 1e-8)
                << k << " at " << j;
}

TEST(QuadraticInterpolation, ADegenerateReplacementIsRefusedAndChangesNothing)
{
    set_fixture f(3);
    ASSERT_TRUE(rebuild(f.s, f.points.data()));
    const std::vector<double> inverse = f.inverse, points = f.points;
    // Point 2 moved onto point 1: two equal points.
    EXPECT_FALSE(replace_point(f.s, 2, f.points.data() + 1 * 3));
    EXPECT_EQ(f.inverse, inverse);
    EXPECT_EQ(f.points, points);
}

// A model corrected with residuals at the points interpolates a
// quadratic's values there, and Lagrange functions are 1 at their own
// point and 0 at the others.
TEST(QuadraticInterpolation, ModelsInterpolateAndLagrangeFunctionsAreCardinal)
{
    const int n = 3;
    set_fixture f(n);
    const double base[3] = {0.2, 0.0, -0.1};
    ASSERT_TRUE(rebuild(f.s, base));
    auto fn = [](const double *x) {
        return 1.0 + 2.0 * x[0] - x[1] + 3.0 * x[0] * x[1] + x[2] * x[2] - 0.5 * x[0] * x[0];
    };
    std::vector<double> store(1 + n + n * n, 0.0), r(f.npt), coefficients(f.size), d(n);
    quadratic_model q;
    q.c = store.data();
    q.g = q.c + 1;
    q.h = q.g + n;
    const double *reference = f.points.data();  // point 0
    for (int k = 0; k < f.npt; ++k)
        r[k] = fn(f.points.data() + k * n);
    correct_model(f.s, q, reference, r.data(), coefficients.data());
    for (int k = 0; k < f.npt; ++k) {
        for (int i = 0; i < n; ++i)
            d[i] = f.points[k * n + i] - reference[i];
        EXPECT_NEAR(model_value(q, n, d.data()), r[k], 1e-12) << "point " << k;
        for (int t = 0; t < f.npt; ++t)
            EXPECT_NEAR(lagrange_value(f.s, t, f.points.data() + k * n), t == k ? 1.0 : 0.0, 1e-10);
    }
    // A new point and the one-point correction: all values still hold.
    const double z[3] = {0.4, -0.3, 0.2};
    for (int i = 0; i < n; ++i)
        d[i] = z[i] - reference[i];
    const double residual = fn(z) - model_value(q, n, d.data());
    ASSERT_TRUE(replace_point(f.s, 5, z));
    correct_model_at(f.s, q, reference, 5, residual, coefficients.data());
    for (int k = 0; k < f.npt; ++k) {
        for (int i = 0; i < n; ++i)
            d[i] = f.points[k * n + i] - reference[i];
        EXPECT_NEAR(model_value(q, n, d.data()), fn(f.points.data() + k * n), 1e-11);
    }
}

// min 0.5 z'Qz + q'z, C z >= b.
struct qp_case {
    const char *name;
    int nv;
    std::vector<double> q_matrix, q, c, b;
    qp_status status;
    std::vector<double> z;  // the minimiser
};

TEST(QuadraticQp, SolvesSmallProblems)
{
    const qp_case cases[] = {
        {"unconstrained", 2, {2, 0, 0, 4}, {-2, -4}, {}, {}, qp_status::solved, {1, 1}},
        {"a box corner", 2, {1, 0, 0, 1}, {-5, -5}, {-1, 0, 0, -1}, {-1, -2}, qp_status::solved,
         {1, 2}},
        {"one general row", 2, {1, 0, 0, 1}, {0, 0}, {1, 1}, {2}, qp_status::solved, {1, 1}},
        // The same row twice and its opposite: an equality, degenerate.
        {"an equality as a pair", 2, {2, 0, 0, 2}, {0, 0}, {1, 2, 1, 2, -1, -2}, {1, 1, -1},
         qp_status::solved, {0.2, 0.4}},
        {"inactive rows", 2, {1, 0, 0, 1}, {-1, 0}, {1, 0, 0, 1}, {-3, -3}, qp_status::solved,
         {1, 0}},
        {"infeasible", 1, {1}, {0}, {1, -1}, {1, 0}, qp_status::infeasible, {}},
    };
    for (const qp_case &c : cases) {
        SCOPED_TRACE(c.name);
        const int nv = c.nv, rows = static_cast<int>(c.b.size());
        std::vector<double> l = c.q_matrix, z(nv), lambda(rows + 1);
        ASSERT_TRUE(cholesky(l.data(), nv));
        std::vector<double> doubles(qp_doubles(nv));
        std::vector<int> ints(qp_ints(nv, rows));
        qp_workspace w;
        carve_qp(w, nv, rows, doubles.data(), ints.data());
        const qp_status st = solve_qp(nv, l.data(), c.q.data(), rows, c.c.data(), c.b.data(),
                                      z.data(), lambda.data(), w);
        ASSERT_EQ(st, c.status);
        if (st != qp_status::solved)
            continue;
        for (int i = 0; i < nv; ++i)
            EXPECT_NEAR(z[i], c.z[i], 1e-12);
        // Stationarity: Q z + q = C' lambda, lambda >= 0, complementary.
        for (int i = 0; i < nv; ++i) {
            double g = c.q[i];
            for (int j = 0; j < nv; ++j)
                g += c.q_matrix[i * nv + j] * z[j];
            for (int k = 0; k < rows; ++k)
                g -= c.c[k * nv + i] * lambda[k];
            EXPECT_NEAR(g, 0.0, 1e-12);
        }
        for (int k = 0; k < rows; ++k) {
            EXPECT_GE(lambda[k], 0.0);
            double slack = -c.b[k];
            for (int j = 0; j < nv; ++j)
                slack += c.c[k * nv + j] * z[j];
            EXPECT_GE(slack, -1e-12);
            EXPECT_NEAR(lambda[k] * slack, 0.0, 1e-12);
        }
    }
}

}  // namespace
