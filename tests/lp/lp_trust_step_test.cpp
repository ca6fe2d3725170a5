// Tests of the trust-region linear program: the worked examples with
// their exact steps, properties over seeded random problems, and
// degenerate problems run with every array fenced by canaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "method/lp_trust_step.h"

// The library's internals under test.
using namespace tamri;

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();

// One linear program: columns 1..m of lin_grad are the constraint
// gradients, column m+1 the objective row; rhs holds b_1..b_(m+1).
struct lp_problem {
    int n = 1;
    int m = 0;
    std::vector<double> lin_grad;
    std::vector<double> rhs;
    double rho = 1.0;

    const double *grad(int row) const { return lin_grad.data() + static_cast<size_t>(row - 1) * n; }
};

struct lp_answer {
    std::vector<double> step;
    int full_step = -1;
};

bool same_bits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() &&
           std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// An array with canaries on both sides, its interior filled with garbage
// that the routine must overwrite before it reads it.
template <typename T>
class fenced {
  public:
    static constexpr size_t guard = 8;

    fenced(size_t size, T garbage, T canary)
        : size_(size), canary_(canary), buf_(size + 2 * guard, canary)
    {
        std::fill(buf_.begin() + guard, buf_.begin() + guard + size, garbage);
    }
    T *data() { return buf_.data() + guard; }
    const T *data() const { return buf_.data() + guard; }
    bool intact() const
    {
        for (size_t i = 0; i < guard; ++i) {
            if (std::memcmp(&buf_[i], &canary_, sizeof(T)) != 0 ||
                std::memcmp(&buf_[guard + size_ + i], &canary_, sizeof(T)) != 0)
                return false;
        }
        return true;
    }

  private:
    size_t size_;
    T canary_;
    std::vector<T> buf_;
};

// The caller's layout: the six work arrays as consecutive slices of one
// exactly sized block, which lets the address sanitizer catch any access
// beyond it. Only rhs(1..m+1) is passed, so reading further is caught too.
lp_answer solve_exact(const lp_problem &p, double garbage)
{
    const size_t n = static_cast<size_t>(p.n), m = static_cast<size_t>(p.m);
    std::vector<double> lp_work(n * n + 3 * n + 2 * m + 2, garbage);
    std::vector<int> active_set(m + 1, -7);
    lp_answer out;
    out.step.assign(n, garbage);
    double *ortho_basis = lp_work.data();
    double *basis_dot = ortho_basis + n * n;
    double *mult = basis_dot + n;
    double *search_dir = mult + (m + 1);
    double *trial_step = search_dir + n;
    double *trial_mult = trial_step + n;
    EXPECT_EQ(trial_mult + (m + 1), lp_work.data() + lp_work.size());
    lp_trust_step(&p.n, &p.m, p.lin_grad.data(), p.rhs.data(), &p.rho,
                  out.step.data(), &out.full_step, active_set.data(),
                  ortho_basis, basis_dot, mult, search_dir, trial_step,
                  trial_mult);
    return out;
}

// Every array separately fenced by canaries and filled with NaN; checks
// that nothing outside the arrays was written, that the inputs are
// unchanged (rhs(m+2), the caller's maximum violation, is there but must
// not matter), and that the orthogonal basis is still orthogonal.
lp_answer solve_fenced(const lp_problem &p)
{
    const size_t n = static_cast<size_t>(p.n), m = static_cast<size_t>(p.m);
    const double canary = -777.125;
    fenced<double> lin_grad(n * (m + 1), 0.0, canary);
    std::copy(p.lin_grad.begin(), p.lin_grad.end(), lin_grad.data());
    fenced<double> rhs(m + 2, 0.0, canary);
    std::copy(p.rhs.begin(), p.rhs.end(), rhs.data());
    rhs.data()[m + 1] = nan_value;
    fenced<double> step(n, nan_value, canary);
    fenced<int> full_step(1, -5, 0x5a5a5a5a);
    fenced<int> active_set(m + 1, -7, 0x5a5a5a5a);
    fenced<double> ortho_basis(n * n, nan_value, canary);
    fenced<double> basis_dot(n, nan_value, canary);
    fenced<double> mult(m + 1, nan_value, canary);
    fenced<double> search_dir(n, nan_value, canary);
    fenced<double> trial_step(n, nan_value, canary);
    fenced<double> trial_mult(m + 1, nan_value, canary);

    lp_trust_step(&p.n, &p.m, lin_grad.data(), rhs.data(), &p.rho, step.data(),
                  full_step.data(), active_set.data(), ortho_basis.data(),
                  basis_dot.data(), mult.data(), search_dir.data(),
                  trial_step.data(), trial_mult.data());

    EXPECT_TRUE(lin_grad.intact());
    EXPECT_TRUE(rhs.intact());
    EXPECT_TRUE(step.intact());
    EXPECT_TRUE(full_step.intact());
    EXPECT_TRUE(active_set.intact());
    EXPECT_TRUE(ortho_basis.intact());
    EXPECT_TRUE(basis_dot.intact());
    EXPECT_TRUE(mult.intact());
    EXPECT_TRUE(search_dir.intact());
    EXPECT_TRUE(trial_step.intact());
    EXPECT_TRUE(trial_mult.intact());
    EXPECT_EQ(0, std::memcmp(lin_grad.data(), p.lin_grad.data(), n * (m + 1) * sizeof(double)));
    EXPECT_EQ(0, std::memcmp(rhs.data(), p.rhs.data(), (m + 1) * sizeof(double)));

    // The basis is rotated, never rescaled: Q^T Q = I up to rounding.
    double worst = 0.0;
    for (size_t a = 0; a < n; ++a) {
        for (size_t b = 0; b < n; ++b) {
            double s = 0.0;
            for (size_t i = 0; i < n; ++i)
                s += ortho_basis.data()[i + a * n] * ortho_basis.data()[i + b * n];
            worst = std::max(worst, std::fabs(s - (a == b ? 1.0 : 0.0)));
        }
    }
    EXPECT_LT(worst, 1e-10) << "basis lost orthogonality";

    lp_answer out;
    out.step.assign(step.data(), step.data() + n);
    out.full_step = full_step.data()[0];
    return out;
}

// Both layouts, with different garbage in the work arrays, must give the
// same answer bit for bit: nothing is read before it is written.
lp_answer solve(const lp_problem &p)
{
    const lp_answer fenced_answer = solve_fenced(p);
    const lp_answer exact_answer = solve_exact(p, -3.0e300);
    EXPECT_TRUE(same_bits(fenced_answer.step, exact_answer.step));
    EXPECT_EQ(fenced_answer.full_step, exact_answer.full_step);
    return fenced_answer;
}

double squared_length(const std::vector<double> &d)
{
    double s = 0.0;
    for (double v : d)
        s += v * v;
    return s;
}

// The properties every answer has whatever the data: a 0/1 flag, a step
// inside the ball (up to rounding and the components below rho*1e-6
// that the room calculation leaves out), on the sphere after a full
// move, and no constraint residual above the greatest violation at the
// pole. Stage 1 only ever lowers its allowance from max(0, max b_j) and
// stage 2 keeps every constraint residual within the allowance.
void check_properties(const lp_problem &p, const lp_answer &a)
{
    ASSERT_TRUE(a.full_step == 0 || a.full_step == 1) << a.full_step;
    const double rho_sq = p.rho * p.rho;
    const double len_sq = squared_length(a.step);
    EXPECT_LE(len_sq, rho_sq * (1.0 + 1e-10 + p.n * 1e-12)) << "step leaves the ball";
    if (a.full_step == 1) {
        EXPECT_GE(len_sq, rho_sq * (1.0 - 1e-10)) << "full step short of the boundary";
    }

    double allowance = 0.0;
    for (int j = 1; j <= p.m; ++j)
        allowance = std::max(allowance, p.rhs[j - 1]);
    for (int j = 1; j <= p.m; ++j) {
        const double *g = p.grad(j);
        double res = p.rhs[j - 1], scale = std::fabs(p.rhs[j - 1]) + allowance;
        for (int i = 0; i < p.n; ++i) {
            res -= g[i] * a.step[i];
            scale += std::fabs(g[i] * a.step[i]);
        }
        EXPECT_LE(res, allowance + 1e-9 * scale) << "row " << j;
    }
}

// --- worked examples -------------------------------------------------

struct worked_example {
    const char *name;
    int n, m;
    std::vector<double> lin_grad;
    std::vector<double> rhs;
    double rho;
    std::vector<double> step;
    int full_step;
    double tol = 0.0;  // 0: the step is exact
};

// x1 of the "objective row displaced" example below: the move from
// (1.5, 1) along (1, 1) would reach the circle of radius 4 after
// t = (sqrt(127) - 5)/4 and is cut to the fraction 1/(2.5 + t).
double stage2_displaced_x1()
{
    const double t = (std::sqrt(127.0) - 5.0) / 4.0;
    return 1.5 + t / (2.5 + t);
}

TEST(LpTrustStep, WorkedExamples)
{
    const double displaced_x1 = stage2_displaced_x1();
    const std::vector<worked_example> examples = {
        // No constraints: the step runs along the objective row to the
        // boundary, or stays at zero when there is no gradient.
        {"no constraints, axis gradient", 2, 0, {0, 2}, {0}, 3.0, {0, 3}, 1},
        {"no constraints, oblique gradient", 2, 0, {3, 4}, {0}, 5.0, {3, 4}, 1, 1e-15},
        {"no constraints, zero gradient", 3, 0, {0, 0, 0}, {0}, 1.0, {0, 0, 0}, 0},
        // d >= 0.5 with the objective pulling back: stage 1 stops at zero
        // residual, stage 2 finds no row that can give way.
        {"violation inside the ball", 1, 1, {1, -1}, {0.5, 0}, 1.0, {0.5}, 0},
        // d >= 2 cannot be met inside the unit ball: stage 1 runs to the
        // boundary and stage 2 never starts.
        {"violation beyond the ball", 1, 1, {1, -1}, {2, 0}, 1.0, {1}, 1},
        // d >= 0 satisfied at the pole, objective pointing outside: the
        // first move is cut to nothing by the constraint's slack.
        {"satisfied constraint blocks objective", 1, 1, {1, -1}, {0, 0}, 1.0, {0}, 0},
        // Row 2 = 2 * row 1 with a larger right-hand side: row 2 enters,
        // row 1's slack stops the move at (0.5, 0), row 1 replaces row 2,
        // and the next move reaches zero residual at (1, 0).
        {"dependent row replaces, zero objective", 2, 2, {1, 0, 2, 0, 0, 0},
         {1, 1.5, 0}, 10.0, {1, 0}, 0},
        {"dependent row replaces, objective against it", 2, 2, {1, 0, 2, 0, -1, 0},
         {1, 1.5, 0}, 10.0, {1, 0}, 0},
        // d >= 1e-20 is negligible beside the distance to the boundary:
        // stage 2 starts from d = 0 without a move, and the objective
        // pulling back finds no row that can give way.
        {"negligible violation", 1, 1, {1, -1}, {1e-20, 0}, 1.0, {0}, 0},
        // x1 >= 1 and x2 >= 1 enter in turn; at (0.5, 0.5) the row
        // 0.5*x1 >= 0.75 lies in the span of the first active column
        // alone, so the replacement pivot on the last column is exactly 0.
        {"zero replacement pivot", 2, 3, {1, 0, 0, 1, 0.5, 0, 0, 0},
         {1, 1, 0.75, 0}, 10.0, {0.5, 0.5}, 0},
        // Stage 1 ends at d = 0.5; the objective pulling the same way
        // replaces the constraint row, whose slack then grows.
        {"objective replaces the constraint row", 1, 1, {1, 1}, {0.5, 0}, 1.0, {1}, 1},
        // The replacement example's stage 2 with the objective along the
        // free axis: row 1 stays active, x1 stays at 1.
        {"replacement, then objective along the free axis", 2, 2, {1, 0, 2, 0, 0, 1},
         {1, 1.5, 0}, 10.0, {1, std::sqrt(99.0)}, 1, 1e-14},
        // max x2 subject to x1 + x2 <= 0.5 in the unit disc: the move up
        // stops at (0, 0.5), the row enters and is exchanged in front of
        // the objective row, and the step slides along it to the circle.
        {"constraint enters in stage 2", 2, 1, {-1, -1, 0, 1}, {-0.5, 0}, 1.0,
         {(1 - std::sqrt(7.0)) / 4, (1 + std::sqrt(7.0)) / 4}, 1, 1e-15},
        // Equal right-hand sides: row 1 enters first, row 2 joins at once,
        // and row 1 leaves at once with a negative multiplier. The
        // direction keeps only its part along row 2's gradient, (-1, 0),
        // down to zero residual at (-2, 0); stage 2 cannot move.
        {"row leaves in stage 1", 2, 2, {-2, 2, -1, 0, 2, 0}, {2, 2, 0}, 4.0, {-2, 0}, 0},
        // max x1 subject to x2 >= 1 and x1 - x2 <= 0.5, radius 4. At
        // (1.5, 1) row 1 enters dependent on row 2 and the objective; the
        // objective row, last, gives way and row 1 takes multiplier 1 (the
        // ratio of row 2). The move along (1, 1) to the circle (length t)
        // stops where that multiplier, falling as 1 - (2.5 + t) * frac,
        // reaches 0; row 1 leaves and the step rises along x2 to the circle.
        {"stage-2 replacement displaces the objective row", 2, 2, {-1, 1, 0, 1, 1, 0},
         {-0.5, 1, 0}, 4.0, {displaced_x1, std::sqrt(16 - displaced_x1 * displaced_x1)}, 1, 1e-12},
    };
    for (const worked_example &ex : examples) {
        SCOPED_TRACE(ex.name);
        lp_problem p;
        p.n = ex.n;
        p.m = ex.m;
        p.lin_grad = ex.lin_grad;
        p.rhs = ex.rhs;
        p.rho = ex.rho;
        const lp_answer a = solve(p);
        EXPECT_EQ(ex.full_step, a.full_step);
        ASSERT_EQ(ex.step.size(), a.step.size());
        for (size_t i = 0; i < ex.step.size(); ++i) {
            if (ex.tol == 0.0)
                EXPECT_EQ(ex.step[i], a.step[i]) << "component " << i + 1;
            else
                EXPECT_NEAR(ex.step[i], a.step[i], ex.tol) << "component " << i + 1;
        }
        check_properties(p, a);
    }
}

// --- seeded random problems -------------------------------------------

// splitmix64: the same sequence on every platform and standard library.
class rng {
  public:
    explicit rng(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    double uniform(double lo, double hi)
    {
        return lo + (hi - lo) * (static_cast<double>(next() >> 11) * 0x1.0p-53);
    }
    int integer(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<std::uint64_t>(hi - lo + 1)); }

  private:
    std::uint64_t state_;
};

lp_problem random_problem(rng &r, int n, int m, double b_lo, double b_hi)
{
    lp_problem p;
    p.n = n;
    p.m = m;
    p.lin_grad.resize(static_cast<size_t>(n) * (m + 1));
    for (double &v : p.lin_grad)
        v = r.uniform(-1.0, 1.0);
    p.rhs.resize(static_cast<size_t>(m) + 1);
    for (int j = 0; j < m; ++j)
        p.rhs[j] = r.uniform(b_lo, b_hi);
    p.rhs[m] = r.uniform(-1.0, 1.0);
    p.rho = std::exp(r.uniform(std::log(0.01), std::log(10.0)));
    return p;
}

std::string describe(std::uint64_t seed, const lp_problem &p)
{
    return "seed " + std::to_string(seed) + ", n " + std::to_string(p.n) +
           ", m " + std::to_string(p.m) + ", rho " + std::to_string(p.rho);
}

TEST(LpTrustStep, RandomProblemsKeepBallAndAllowance)
{
    for (std::uint64_t seed = 1; seed <= 1500; ++seed) {
        rng r(seed);
        const int n = r.integer(1, 8);
        const int m = r.integer(0, 12);
        const lp_problem p = random_problem(r, n, m, -1.0, 1.0);
        SCOPED_TRACE(describe(seed, p));
        check_properties(p, solve(p));
        if (HasFailure())
            return;
    }
}

// A pole strictly inside every linearised constraint leaves room for a
// first move along the objective row, and while the objective row stays
// last in the active set no later move gives the gain back. It can only
// be displaced by a replacement, which needs n active rows besides an
// entering one: impossible with m < n and independent gradients. (With
// more rows, or with b_j = 0, the gain can end up at or below zero.)
TEST(LpTrustStep, RandomFeasiblePolesImproveTheObjective)
{
    for (std::uint64_t seed = 1; seed <= 1500; ++seed) {
        rng r(seed * 7919);
        const int n = r.integer(1, 8);
        const int m = r.integer(0, n - 1);
        const lp_problem p = random_problem(r, n, m, -1.0, -0.01);
        SCOPED_TRACE(describe(seed, p));
        const lp_answer a = solve(p);
        check_properties(p, a);
        const double *g = p.grad(m + 1);
        double gain = 0.0;
        for (int i = 0; i < n; ++i)
            gain += g[i] * a.step[i];
        EXPECT_GT(gain, 0.0);
        if (HasFailure())
            return;
    }
}

// Without constraints the step is rho times the unit objective row.
TEST(LpTrustStep, RandomUnconstrainedStepFollowsTheObjective)
{
    for (std::uint64_t seed = 1; seed <= 300; ++seed) {
        rng r(seed * 104729);
        const lp_problem p = random_problem(r, r.integer(1, 12), 0, 0.0, 0.0);
        SCOPED_TRACE(describe(seed, p));
        const lp_answer a = solve(p);
        EXPECT_EQ(1, a.full_step);
        const double norm = std::sqrt(squared_length(p.lin_grad));
        for (int i = 0; i < p.n; ++i)
            EXPECT_NEAR(p.rho * p.lin_grad[i] / norm, a.step[i], 1e-13 * p.rho);
        if (HasFailure())
            return;
    }
}

// --- degenerate problems ----------------------------------------------

struct degenerate_case {
    const char *name;
    lp_problem problem;
};

lp_problem filled(int n, int m, double rho, double g, double b, double obj)
{
    lp_problem p;
    p.n = n;
    p.m = m;
    p.rho = rho;
    p.lin_grad.assign(static_cast<size_t>(n) * (m + 1), g);
    for (int i = 0; i < n; ++i)
        p.lin_grad[static_cast<size_t>(m) * n + i] = obj;
    p.rhs.assign(static_cast<size_t>(m) + 1, b);
    return p;
}

// Rows 2k and 2k+1 are copies (or, with factor -1, opposites) of one
// random row, with the same right-hand side.
lp_problem paired_rows(std::uint64_t seed, int n, int pairs, double factor)
{
    rng r(seed);
    lp_problem p = random_problem(r, n, 2 * pairs, 0.1, 1.0);
    for (int k = 0; k < pairs; ++k) {
        for (int i = 0; i < n; ++i)
            p.lin_grad[static_cast<size_t>(2 * k + 1) * n + i] =
                factor * p.lin_grad[static_cast<size_t>(2 * k) * n + i];
        p.rhs[2 * k + 1] = p.rhs[2 * k];
    }
    return p;
}

std::vector<degenerate_case> degenerate_cases()
{
    std::vector<degenerate_case> cases;
    cases.push_back({"all gradients zero, violated rows", filled(3, 4, 1.0, 0.0, 1.0, 0.0)});
    cases.push_back({"all gradients zero, satisfied rows", filled(3, 4, 1.0, 0.0, -1.0, 0.0)});
    cases.push_back({"identical violated rows, zero objective", filled(4, 6, 2.0, 1.0, 0.5, 0.0)});
    cases.push_back({"identical rows and objective", filled(4, 6, 2.0, 1.0, 0.5, 1.0)});
    cases.push_back({"identical rows against objective", filled(4, 6, 2.0, 1.0, 0.5, -1.0)});
    cases.push_back({"n = 1, many satisfied rows", filled(1, 40, 1.0, 1.0, -0.5, 1.0)});
    cases.push_back({"n = 1, no constraints", filled(1, 0, 0.5, 0.0, 0.0, -2.0)});
    cases.push_back({"tiny radius", filled(3, 3, 1e-9, 1.0, 1.0, 1.0)});
    cases.push_back({"huge radius", filled(3, 3, 1e9, 1.0, 1.0, 1.0)});
    cases.push_back({"duplicated random rows", paired_rows(11, 3, 4, 1.0)});
    cases.push_back({"opposite random rows", paired_rows(12, 3, 4, -1.0)});
    cases.push_back({"duplicated rows, n = 1", paired_rows(13, 1, 3, 1.0)});
    {
        rng r(21);
        cases.push_back({"m much larger than n", random_problem(r, 2, 200, -1.0, 1.0)});
        cases.push_back({"m much larger than n, n = 1", random_problem(r, 1, 60, -1.0, 1.0)});
        cases.push_back({"n much larger than m", random_problem(r, 40, 3, -1.0, 1.0)});
        cases.push_back({"large n and m", random_problem(r, 25, 50, -1.0, 1.0)});
    }
    {
        // Equal greatest right-hand sides on orthogonal rows.
        lp_problem p = filled(3, 3, 5.0, 0.0, 1.0, 0.0);
        for (int j = 0; j < 3; ++j)
            p.lin_grad[static_cast<size_t>(j) * 3 + j] = 1.0;
        cases.push_back({"tied right-hand sides", p});
    }
    {
        // Zero rows mixed into an ordinary problem, objective = -row 1.
        rng r(31);
        lp_problem p = random_problem(r, 4, 6, -0.5, 1.0);
        for (int j : {2, 4})
            std::fill_n(p.lin_grad.begin() + j * 4, 4, 0.0);
        for (int i = 0; i < 4; ++i)
            p.lin_grad[6 * 4 + i] = -p.lin_grad[i];
        cases.push_back({"zero rows and opposed objective", p});
    }
    return cases;
}

TEST(LpTrustStep, DegenerateProblemsStaySafe)
{
    for (const degenerate_case &c : degenerate_cases()) {
        SCOPED_TRACE(c.name);
        check_properties(c.problem, solve(c.problem));
    }
}

}  // namespace
