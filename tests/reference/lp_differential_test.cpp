// The library's lp_trust_step against the reference linear program on
// random and deliberately degenerate inputs: step and full_step must
// agree bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "method/lp_trust_step.h"
#include "random_problems.h"
#include "reference_cobyla.h"

// The library's internals under test.
using namespace tamri;

namespace {

struct lp_input {
    int n = 1;
    int m = 0;
    double rho = 1.0;
    std::vector<double> lin_grad;    // n x (m+1)
    std::vector<double> cur_values;  // m+2
};

struct lp_output {
    std::vector<double> step;
    int full_step = -1;
    int returned = -1;
};

typedef int (*lp_fn)(const int *, const int *, const double *, const double *,
                     const double *, double *, int *, int *, double *, double *,
                     double *, double *, double *, double *);

// The work arrays start out holding `garbage`, which a correct routine
// never reads.
lp_output solve(lp_fn lp, const lp_input &in, double garbage)
{
    const int n = in.n, m = in.m;
    std::vector<double> work(n * n + 3 * n + 2 * m + 2, garbage);
    std::vector<int> active(m + 1, -12345);
    lp_output out;
    out.step.assign(n, garbage);
    double *ortho_basis = work.data();
    double *basis_dot = ortho_basis + n * n;
    double *mult = basis_dot + n;
    double *search_dir = mult + (m + 1);
    double *trial_step = search_dir + n;
    double *trial_mult = trial_step + n;
    out.returned = lp(&in.n, &in.m, in.lin_grad.data(), in.cur_values.data(),
                      &in.rho, out.step.data(), &out.full_step, active.data(),
                      ortho_basis, basis_dot, mult, search_dir, trial_step,
                      trial_mult);
    return out;
}

// Column kinds: plain random, zero, an exact copy or a power-of-two
// multiple of an earlier column, small integers (exact ties).
lp_input make_lp(uint64_t seed)
{
    difftest::rng r(seed * 0x5851F42D4C957F2Dull + 7);
    lp_input in;
    const int shape = r.integer(0, 3);
    in.n = r.integer(1, 12);
    in.m = shape == 0 ? r.integer(0, 3) : shape == 1 ? r.integer(0, 12)
                                                     : r.integer(in.n, 5 * in.n + 8);
    const int n = in.n, m = in.m;
    in.lin_grad.assign(n * (m + 1), 0.0);
    in.cur_values.assign(m + 2, 0.0);
    const bool integers = r.chance(0.3);
    for (int k = 0; k <= m; ++k) {
        double *col = &in.lin_grad[k * n];
        int kind = r.integer(0, 9);
        if (kind == 0) continue;  // zero gradient
        if (kind <= 2 && k > 0) {
            const double *src = &in.lin_grad[r.integer(0, k - 1) * n];
            static const double scale[] = {1.0, 1.0, 2.0, -1.0, 0.5};
            double s = scale[r.integer(0, 4)];
            for (int i = 0; i < n; ++i) col[i] = s * src[i];
            continue;
        }
        for (int i = 0; i < n; ++i) {
            if (integers)
                col[i] = r.integer(-2, 2);
            else if (r.chance(0.15))
                col[i] = 0.0;
            else
                col[i] = r.uniform(-2, 2);
        }
    }
    in.rho = r.chance(0.3) ? std::ldexp(1.0, r.integer(-6, 3)) : r.uniform(1e-3, 10);
    const int rhs_kind = r.integer(0, 5);
    for (int k = 0; k <= m; ++k) {
        double b;
        switch (rhs_kind) {
        case 5: {
            // The row's boundary touches the trust region, give or take an
            // ulp: moves that end at the boundary and at a row together.
            double norm_sq = 0.0;
            for (int i = 0; i < n; ++i) norm_sq += in.lin_grad[k * n + i] * in.lin_grad[k * n + i];
            static const double nudge[] = {0.0, 1.1102230246251565e-16, -1.1102230246251565e-16,
                                           2.220446049250313e-16, -2.220446049250313e-16};
            b = -in.rho * std::sqrt(norm_sq) * (1.0 + nudge[r.integer(0, 4)]);
            break;
        }
        case 0: b = r.uniform(-1, 1) * in.rho; break;        // mild violations
        case 1: b = -r.uniform(0, 1); break;                 // pole feasible
        case 2: b = r.uniform(-1, 3) * in.rho * 3; break;    // violations beyond rho
        case 3: b = 0.25 * r.integer(-2, 2); break;          // ties and zeros
        default: b = r.chance(0.5) ? 0.0 : r.uniform(-1, 1); break;
        }
        in.cur_values[k] = b;
    }
    // Element m+2 is the caller's and must not be read.
    in.cur_values[m + 1] = std::numeric_limits<double>::quiet_NaN();
    return in;
}

std::string describe(const lp_input &in)
{
    std::ostringstream s;
    s.precision(17);
    s << "n=" << in.n << " m=" << in.m << " rho=" << in.rho << "\n  lin_grad=[";
    for (size_t i = 0; i < in.lin_grad.size(); ++i)
        s << (i ? (i % in.n ? " " : " | ") : "") << in.lin_grad[i];
    s << "]\n  b=[";
    for (int k = 0; k <= in.m; ++k) s << (k ? " " : "") << in.cur_values[k];
    s << "]";
    return s.str();
}

std::string compare(const lp_output &lib, const lp_output &ref)
{
    std::ostringstream s;
    s.precision(17);
    if (lib.returned != 0 || ref.returned != 0)
        s << "returned " << lib.returned << " / " << ref.returned << "; ";
    if (lib.full_step != ref.full_step)
        s << "full_step: library " << lib.full_step << ", reference " << ref.full_step << "; ";
    if (std::memcmp(lib.step.data(), ref.step.data(), lib.step.size() * sizeof(double)) != 0) {
        s << "step: library (";
        for (size_t i = 0; i < lib.step.size(); ++i) s << (i ? ", " : "") << lib.step[i];
        s << "), reference (";
        for (size_t i = 0; i < ref.step.size(); ++i) s << (i ? ", " : "") << ref.step[i];
        s << "); ";
    }
    return s.str();
}

void expect_agreement(const lp_input &in, const char *what, int *failures)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    lp_output lib = solve(::lp_trust_step, in, nan);
    lp_output ref = solve(reference::lp_trust_step, in, -7.5e300);
    std::string diff = compare(lib, ref);
    if (!diff.empty()) {
        ++*failures;
        ADD_FAILURE() << what << ": " << describe(in) << "\n  " << diff;
    }
}

TEST(LpAgreesWithReference, RandomAndDegenerateInputs)
{
    int failures = 0;
    for (uint64_t seed = 1; seed <= 20000 && failures < 5; ++seed) {
        lp_input in = make_lp(seed);
        char what[32];
        std::snprintf(what, sizeof what, "seed %llu", static_cast<unsigned long long>(seed));
        expect_agreement(in, what, &failures);
    }
}

// Hand-picked corner inputs: no constraints with zero and nonzero
// objective rows, every row identical, every gradient zero.
TEST(LpAgreesWithReference, CornerInputs)
{
    int failures = 0;
    for (int n = 1; n <= 5; ++n) {
        for (int m : {0, 1, 3, 20}) {
            for (int variant = 0; variant < 4; ++variant) {
                lp_input in;
                in.n = n;
                in.m = m;
                in.rho = 0.5;
                in.lin_grad.assign(n * (m + 1), 0.0);
                in.cur_values.assign(m + 2, 0.0);
                for (int k = 0; k <= m; ++k) {
                    for (int i = 0; i < n; ++i) {
                        double g = 0.0;
                        if (variant == 1) g = 1.0;                  // identical rows
                        if (variant == 2) g = (i == k % n) ? 1 : 0;  // repeated axes
                        if (variant == 3 && k == m) g = -1.0;       // objective only
                        in.lin_grad[k * n + i] = g;
                    }
                    in.cur_values[k] = variant == 1 ? 0.75 : (k % 2 ? 0.25 : -0.25);
                }
                char what[48];
                std::snprintf(what, sizeof what, "corner n=%d m=%d variant %d", n, m, variant);
                expect_agreement(in, what, &failures);
            }
        }
    }
}

// Stage 1 ends with one step component at v; stage 2 then leaves that
// component out of the remaining room, or not, by the single-precision
// threshold rho * 1e-6f. The values sit on and around it, on both sides of
// the double-precision 1e-6.
TEST(LpAgreesWithReference, RoomThresholdWindow)
{
    int failures = 0;
    for (double rho : {1.0, 0.5, 3.0, 0.1}) {
        const double threshold = rho * 9.999999974752427e-07;
        const double values[] = {threshold, std::nextafter(threshold, 0.0),
                                 threshold * (1.0 + 1e-9), rho * 1e-6,
                                 std::nextafter(rho * 1e-6, 0.0)};
        for (double v : values) {
            for (int objective = 0; objective < 3; ++objective) {
                lp_input in;
                in.n = 2;
                in.m = 1;
                in.rho = rho;
                const double g_obj[3][2] = {{0.0, 1.0}, {1.0, 1.0}, {-1.0, 0.5}};
                in.lin_grad = {1.0, 0.0, g_obj[objective][0], g_obj[objective][1]};
                in.cur_values = {v, -1.0, 0.0};
                char what[64];
                std::snprintf(what, sizeof what, "window rho=%g v=%.17g objective %d", rho, v,
                              objective);
                expect_agreement(in, what, &failures);
            }
        }
    }
}

// The objective moves to x1 = 0.5, where the row -x1 - delta*x2 >= -0.5
// stops it; the next direction runs almost along that row, so |cross| is
// about 0.577*delta/1e-6 times the single-precision threshold of root. The
// deltas sweep through the window where it lies between root * 1e-6f and
// root * 1e-6, and past both ends.
TEST(LpAgreesWithReference, CrossThresholdWindow)
{
    int failures = 0;
    for (int s = -40; s <= 10; ++s) {
        const double delta = 1.7320508075688772e-06 * (1.0 + s * 1e-10);
        lp_input in;
        in.n = 2;
        in.m = 1;
        in.rho = 1.0;
        in.lin_grad = {-1.0, -delta, 1.0, 0.0};
        in.cur_values = {-0.5, 0.0, 0.0};
        char what[64];
        std::snprintf(what, sizeof what, "cross window delta=%.17g", delta);
        expect_agreement(in, what, &failures);
    }
}

// Small cases worked out by hand, so that agreement is not agreement on a
// shared misreading: both routines must give these steps.
TEST(LpAgreesWithReference, HandWorkedCases)
{
    struct worked {
        const char *what;
        int n, m;
        double rho;
        std::vector<double> lin_grad, b, step;
        int full_step;
    };
    const worked cases[] = {
        {"no constraints, objective (3, 4)", 2, 0, 2.0, {3, 4}, {0, 0}, {1.2, 1.6}, 1},
        {"no constraints, zero objective", 2, 0, 1.0, {0, 0}, {0, 0}, {0, 0}, 0},
        {"stage 1 stops at zero residual, then no row gives way", 1, 1, 1.0,
         {1, -1}, {0.5, 0, 0}, {0.5}, 0},
        {"stage 1 runs to the boundary", 1, 1, 1.0, {1, -1}, {2, 0, 0}, {1}, 1},
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const worked &w : cases) {
        lp_input in;
        in.n = w.n;
        in.m = w.m;
        in.rho = w.rho;
        in.lin_grad = w.lin_grad;
        in.cur_values = w.b;
        for (lp_fn lp : {lp_fn(::lp_trust_step), lp_fn(reference::lp_trust_step)}) {
            lp_output out = solve(lp, in, nan);
            EXPECT_EQ(w.full_step, out.full_step) << w.what;
            for (int i = 0; i < w.n; ++i) EXPECT_DOUBLE_EQ(w.step[i], out.step[i]) << w.what;
        }
    }
}

}  // namespace
