// Selection rules of single steps, on hand-made states: which vertex
// becomes the pole, when the simplex is acceptable, which vertex the
// geometry step drops, and how the radius reduction moves rho and parmu.
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "console.h"
#include "method/state.h"

// The library's internals under test.
using namespace tamri;

namespace {

// A state with its own arrays; the simplex starts as rho times the
// identity around the origin, with an exact inverse.
struct state_fixture {
    std::vector<double> cur_values, simplex, simplex_inv, vertex_values, lin_grad, face_dist,
        edge_len, proj_dist, step, lp_work, x;
    std::vector<int> active_set;
    solver_state s{};

    state_fixture(int n, int m, double rho = 1.0)
        : cur_values(m + 2), simplex(n * (n + 1)), simplex_inv(n * n),
          vertex_values((m + 2) * (n + 1)), lin_grad(n * (m + 1)), face_dist(n), edge_len(n),
          proj_dist(n), step(n), lp_work(n * n + 3 * n + 2 * m + 2), x(n), active_set(m + 1)
    {
        s.n = n;
        s.m = m;
        s.x = x.data();
        s.rho = rho;
        s.rho_final = 1e-6;
        s.cur_values = cur_values.data();
        s.simplex = simplex.data();
        s.simplex_inv = simplex_inv.data();
        s.vertex_values = vertex_values.data();
        s.lin_grad = lin_grad.data();
        s.face_dist = face_dist.data();
        s.edge_len = edge_len.data();
        s.proj_dist = proj_dist.data();
        s.step = step.data();
        s.lp_work = lp_work.data();
        s.active_set = active_set.data();
        for (int i = 0; i < n; ++i) {
            simplex_at(s, i, i) = rho;
            simplex_inv_at(s, i, i) = 1.0 / rho;
        }
    }

    // Objective and violation of vertex j (0-based; n is the pole).
    void values(int j, double f, double cv)
    {
        vertex_value(s, s.m, j) = f;
        vertex_value(s, s.m + 1, j) = cv;
    }

    // Index of the vertex whose objective is f, found by value.
    double pole_objective() const { return vertex_value(s, s.m, s.n); }
};

TEST(OptimalVertex, TieRules)
{
    struct tie_case {
        const char *what;
        double parmu;
        // objective and violation of vertices 1, 2, 3 and of the pole
        double f[4], cv[4];
        double pole_f_after;  // identifies the chosen vertex
    } cases[] = {
        {"zero penalty, same objective, smaller violation wins", 0.0,
         {5, 1, 5, 1}, {0, 0.5, 0, 0.7}, 1.0},
        {"zero penalty, same objective, same violation keeps the pole", 0.0,
         {5, 1, 5, 1}, {0, 0.7, 0, 0.7}, 1.0},
        {"positive penalty, equal merit keeps the pole", 2.0,
         {5, 5, 1.5, 2}, {0, 0, 0.5, 0.25}, 2.0},
        {"two equal merits below the pole: the lower index", 1.0,
         {9, 0.5, 0.5, 3}, {0, 0.25, 0.25, 0}, 0.5},
    };
    for (const auto &c : cases) {
        state_fixture t(3, 1);
        t.s.parmu = c.parmu;
        t.s.trial_pending = true;
        for (int j = 0; j < 4; ++j)
            t.values(j, c.f[j], c.cv[j]);
        EXPECT_EQ(optimal_vertex_step(t.s), next_step::trust_region) << c.what;
        EXPECT_EQ(t.pole_objective(), c.pole_f_after) << c.what;
        if (std::string(c.what).find("smaller violation") != std::string::npos) {
            EXPECT_EQ(vertex_value(t.s, t.s.m + 1, t.s.n), 0.5) << c.what;
        }
        if (std::string(c.what).find("keeps the pole") != std::string::npos) {
            // No switch: the pole's coordinates are untouched.
            EXPECT_EQ(simplex_at(t.s, 0, 3), 0.0) << c.what;
        }
        if (std::string(c.what).find("lower index") != std::string::npos) {
            // Vertex 2 moved to the pole: the pole moved along coordinate 2.
            EXPECT_EQ(simplex_at(t.s, 1, 3), 1.0) << c.what;
            EXPECT_EQ(simplex_at(t.s, 2, 3), 0.0) << c.what;
        }
    }
}

TEST(OptimalVertex, SwitchKeepsTheInverseExact)
{
    state_fixture t(3, 0, 0.5);
    t.s.trial_pending = true;
    t.values(0, 4, 0);
    t.values(1, -2, 0);
    t.values(2, 1, 0);
    t.values(3, 0, 0);
    optimal_vertex_step(t.s);
    // Vertex 2 is the pole now; offsets and inverse still multiply to I.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0;
            for (int k = 0; k < 3; ++k)
                sum += simplex_inv_at(t.s, i, k) * simplex_at(t.s, k, j);
            EXPECT_EQ(sum, i == j ? 1.0 : 0.0);
        }
    EXPECT_EQ(simplex_at(t.s, 1, 3), 0.5);
    EXPECT_EQ(simplex_at(t.s, 1, 1), -0.5);
}

TEST(OptimalVertex, AcceptabilityLimitsAreInclusive)
{
    // Vertex 1 at distance exactly 2.1 rho from the pole, vertex 2 exactly
    // 0.25 rho from its face: both limits are acceptable.
    state_fixture t(2, 0, 1.0);
    simplex_at(t.s, 0, 0) = 2.1;
    simplex_inv_at(t.s, 0, 0) = 1.0 / 2.1;
    simplex_at(t.s, 1, 1) = 0.25;
    simplex_inv_at(t.s, 1, 1) = 4.0;
    EXPECT_EQ(optimal_vertex_step(t.s), next_step::trust_region);
    EXPECT_TRUE(t.s.simplex_ok);
    EXPECT_EQ(t.s.edge_len[0], 2.1);
    EXPECT_EQ(t.s.face_dist[1], 0.25);
}

TEST(OptimalVertex, DecayedInverseEndsTheRun)
{
    state_fixture t(2, 0, 1.0);
    simplex_inv_at(t.s, 0, 1) = 0.2;  // off by 0.2 > 0.1 in one entry
    EXPECT_EQ(optimal_vertex_step(t.s), next_step::finish);
    EXPECT_EQ(t.s.result, COBYLA_ROUNDING_DAMAGE);

    // An unordered entry never counts as damage.
    state_fixture u(2, 0, 1.0);
    simplex_inv_at(u.s, 0, 1) = std::nan("");
    u.s.trial_pending = true;
    EXPECT_EQ(optimal_vertex_step(u.s), next_step::trust_region);
}

TEST(OptimalVertex, PoleThatWouldLeaveTheRangeEndsTheRun)
{
    // Vertex 1 is better, but its offset (overflowed in an earlier switch
    // in a real run) would put the pole at +inf: the run ends, and the
    // pole keeps its coordinates and values.
    state_fixture t(2, 0, 1.0);
    simplex_at(t.s, 0, 2) = 1e308;
    simplex_at(t.s, 0, 0) = 1e308;
    t.values(0, -1, 0);
    t.values(1, 5, 0);
    t.values(2, 3, 0);
    EXPECT_EQ(optimal_vertex_step(t.s), next_step::finish);
    EXPECT_EQ(t.s.result, COBYLA_NONFINITE_VALUES);
    EXPECT_EQ(simplex_at(t.s, 0, 2), 1e308);
    EXPECT_EQ(simplex_at(t.s, 1, 2), 0.0);
    EXPECT_EQ(t.pole_objective(), 3.0);
}

TEST(GeometryStep, DropsTheLongestEdgeThenTheFlattestVertex)
{
    struct drop_case {
        std::vector<double> diagonal;  // offsets rho * d_j along axis j
        int drop_index;
    } cases[] = {
        {{1.0, 3.0, 1.0, 3.0}, 2},  // two edges of 3 rho: the first
        {{0.1, 1.0, 0.1, 1.0}, 1},  // two faces at 0.1 rho: the first
        {{0.1, 2.5, 1.0, 1.0}, 2},  // a long edge beats a flat vertex
    };
    for (const auto &c : cases) {
        state_fixture t(4, 0, 1.0);
        for (int j = 0; j < 4; ++j) {
            simplex_at(t.s, j, j) = c.diagonal[j];
            simplex_inv_at(t.s, j, j) = 1.0 / c.diagonal[j];
        }
        EXPECT_EQ(optimal_vertex_step(t.s), next_step::geometry);
        console::capture_begin();
        EXPECT_EQ(geometry_step(t.s), next_step::evaluate);
        console::capture_end();
        EXPECT_EQ(t.s.drop_index, c.drop_index);
        // The new point lies rho/2 from the pole, normal to the face.
        double dist = 0;
        for (int i = 0; i < 4; ++i)
            dist += t.x[i] * t.x[i];
        EXPECT_NEAR(std::sqrt(dist), 0.5, 1e-15);
    }
}

TEST(RadiusReduction, HalvesTowardsTheFinalRadius)
{
    struct rho_case {
        double rho, rho_final, after;
    } cases[] = {
        {3.0, 1.0, 1.0},   // 1.5 is not above 1.5 rho_final
        {3.2, 1.0, 1.6},
        {1.6, 1.0, 1.0},
        {8.0, 1.0, 4.0},
    };
    for (const auto &c : cases) {
        state_fixture t(2, 0, c.rho);
        t.s.rho_final = c.rho_final;
        t.s.simplex_ok = true;
        t.s.trial_pending = true;
        EXPECT_EQ(radius_reduction_step(t.s), next_step::optimal_vertex);
        EXPECT_EQ(t.s.rho, c.after) << c.rho;
        EXPECT_TRUE(t.s.trial_pending);
    }
}

TEST(RadiusReduction, EndsOnlyWithAnAcceptableSimplex)
{
    state_fixture t(2, 0, 1.0);
    t.s.rho_final = 1.0;
    t.s.trial_pending = true;
    t.s.simplex_ok = false;
    EXPECT_EQ(radius_reduction_step(t.s), next_step::optimal_vertex);
    EXPECT_FALSE(t.s.trial_pending);
    EXPECT_EQ(t.s.rho, 1.0);
    t.s.simplex_ok = true;
    EXPECT_EQ(radius_reduction_step(t.s), next_step::finish);
    EXPECT_EQ(t.s.result, COBYLA_NORMAL_RETURN);
}

TEST(RadiusReduction, PenaltyReset)
{
    // One constraint and the objective over three vertices (pole last).
    struct parmu_case {
        const char *what;
        double parmu;
        double con[3], f[3];
        double parmu_after;
    } cases[] = {
        {"no constraint qualifies", 5.0, {4, 3, 4}, {0, 1, 2}, 0.0},
        {"violated everywhere qualifies with -min", 5.0, {-1, -2, -1}, {0, 1, 0.5}, 0.5},
        {"wide objective spread leaves parmu", 0.1, {-1, 2, 2}, {0, 10, 5}, 0.1},
        {"narrow objective spread lowers parmu", 5.0, {-1, 2, 2}, {0, 1.5, 0}, 0.5},
        {"zero penalty is left alone", 0.0, {-1, 2, 2}, {0, 1.5, 0}, 0.0},
    };
    for (const auto &c : cases) {
        state_fixture t(2, 1, 1.0);
        t.s.rho_final = 0.01;
        t.s.simplex_ok = true;
        t.s.parmu = c.parmu;
        for (int j = 0; j < 3; ++j) {
            vertex_value(t.s, 0, j) = c.con[j];
            vertex_value(t.s, 1, j) = c.f[j];
        }
        radius_reduction_step(t.s);
        EXPECT_EQ(t.s.parmu, c.parmu_after) << c.what;
    }
}

}  // namespace
