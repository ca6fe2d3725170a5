// The initial simplex, inspected in the solver's own arrays: a run limited
// to n + 1 evaluations ends before any vertex is replaced.
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "method/iterate.h"

// The library's internals under test.
using namespace tamri;

namespace {

// The workspace of one run, cut as the driver cuts it.
struct workspace {
    int n, m;
    std::vector<double> block;
    std::vector<int> ints;
    double *cur_values, *simplex, *simplex_inv, *vertex_values, *lin_grad, *face_dist,
        *edge_len, *proj_dist, *step, *lp_work;

    workspace(int n_, int m_) : n(n_), m(m_), block(n * (3 * n + 2 * m + 11) + 4 * m + 6), ints(m + 1)
    {
        cur_values = block.data();
        simplex = cur_values + m + 2;
        simplex_inv = simplex + n * (n + 1);
        vertex_values = simplex_inv + n * n;
        lin_grad = vertex_values + (m + 2) * (n + 1);
        face_dist = lin_grad + n * (m + 1);
        edge_len = face_dist + n;
        proj_dist = edge_len + n;
        step = proj_dist + n;
        lp_work = step + n;
    }

    int run(std::vector<double> &x, double rho, int limit, harness::recorder &r)
    {
        int evals = limit;
        console::capture_begin();
        int code = cobyla_iterate(n, m, m + 2, x.data(), rho, 1e-6, 0, &evals, cur_values,
                                  simplex, simplex_inv, vertex_values, lin_grad, face_dist,
                                  edge_len, proj_dist, step, lp_work, ints.data(),
                                  harness::record_eval, &r);
        console::capture_end();
        EXPECT_EQ(evals, r.calls);
        return code;
    }
};

void falling_plane(const double *x, double *f, double *)
{
    *f = -x[0] - x[1];
}

TEST(InitialSimplex, EveryNewVertexBecomesThePoleOfAFallingPlane)
{
    workspace w(2, 0);
    harness::recorder r;
    r.fn = falling_plane;
    std::vector<double> x = {0.0, 0.0};
    EXPECT_EQ(w.run(x, 1.0, 3, r), COBYLA_EVAL_LIMIT);

    ASSERT_EQ(r.points.size(), 3u);
    EXPECT_EQ(r.points[0], (std::vector<double>{0, 0}));
    EXPECT_EQ(r.points[1], (std::vector<double>{1, 0}));
    EXPECT_EQ(r.points[2], (std::vector<double>{1, 1}));

    // Columns: offsets (-1, -1) and (0, -1), then the pole (1, 1).
    const std::vector<double> simplex(w.simplex, w.simplex + 6);
    EXPECT_EQ(simplex, (std::vector<double>{-1, -1, 0, -1, 1, 1}));
    // Rows (-1, 0) and (1, -1), stored by column.
    const std::vector<double> inverse(w.simplex_inv, w.simplex_inv + 4);
    EXPECT_EQ(inverse, (std::vector<double>{-1, 1, 0, -1}));
    // Objective row (m + 1 = 1st) of each vertex column of 2 rows.
    EXPECT_EQ(w.vertex_values[0], 0.0);
    EXPECT_EQ(w.vertex_values[2], -1.0);
    EXPECT_EQ(w.vertex_values[4], -2.0);
    EXPECT_EQ(x, (std::vector<double>{1, 1}));
}

// Objective and constraint set by the first coordinate alone: vertex 1,
// the start moved along it, either ties with the start or lies lower while
// violating a constraint the start satisfies.
double vertex1_objective = 0.0;

void step_in_first_coordinate(const double *x, double *f, double *con)
{
    const bool moved = x[0] > 0.5;
    *f = moved ? vertex1_objective : 0.0;
    con[0] = moved ? -5.0 : 1.0;
}

TEST(InitialSimplex, OnlyAStrictlyLowerObjectiveTakesThePole)
{
    struct pole_case {
        double vertex1_objective;
        std::vector<double> third_point;
    } cases[] = {
        // A tie keeps the pole: x went back to it by copying, so the first
        // coordinate is the start's bit for bit.
        {0.0, {0.1, 0.1 + 0.7}},
        // Lower wins although it violates the constraint.
        {-1.0, {0.1 + 0.7, 0.1 + 0.7}},
    };
    for (const auto &c : cases) {
        workspace w(2, 1);
        harness::recorder r;
        r.fn = step_in_first_coordinate;
        vertex1_objective = c.vertex1_objective;
        std::vector<double> x = {0.1, 0.1};
        w.run(x, 0.7, 3, r);
        ASSERT_GE(r.points.size(), 3u);
        EXPECT_EQ(r.points[1], (std::vector<double>{0.1 + 0.7, 0.1}));
        EXPECT_EQ(r.points[2], c.third_point) << c.vertex1_objective;
    }
}

}  // namespace
