// The library's cobyla() against the reference implementation on seeded
// random problems: every evaluated point, the result, the count, the
// returned point and the console output must agree bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tamri/cobyla.h"
#include "console.h"
#include "random_problems.h"
#include "reference_cobyla.h"

namespace {

using difftest::family;

// The library's cobyla() with its messages captured like the reference's.
int library_cobyla(int n, int m, double *x, double rho_initial, double rho_final, int verbosity,
                   int *max_evals, cobyla_eval_fn eval_fn, void *user_data)
{
    return tamri_cobyla(n, m, x, rho_initial, rho_final, verbosity, max_evals, eval_fn,
                        user_data, console::print_text, nullptr);
}

// Runs seeds first..first+count-1 of one family; reports the first few
// disagreements with everything needed to replay them.
void expect_agreement(family fam, uint64_t first, int count)
{
    int failures = 0;
    for (int s = 0; s < count && failures < 5; ++s) {
        difftest::problem p = difftest::make_problem(first + s, fam);
        difftest::run_trace lib = difftest::run(library_cobyla, p);
        difftest::run_trace ref = difftest::run(reference::cobyla, p);
        std::string diff = difftest::compare(lib, ref, p.n);
        if (!diff.empty()) {
            ++failures;
            ADD_FAILURE() << difftest::describe(p) << "\n  " << diff;
        }
    }
}

TEST(SolverAgreesWithReference, SmoothProblems)
{
    expect_agreement(difftest::fam_smooth, 1, 700);
}

TEST(SolverAgreesWithReference, PiecewiseConstantAndDuplicatedRows)
{
    expect_agreement(difftest::fam_degenerate, 1, 700);
}

TEST(SolverAgreesWithReference, NonFiniteValues)
{
    expect_agreement(difftest::fam_nonfinite, 1, 600);
}

TEST(SolverAgreesWithReference, StopsLimitsAndUnwrittenValues)
{
    expect_agreement(difftest::fam_ends, 1, 900);
}

// Noisy values: long runs whose simplex decays until the accuracy test of
// its inverse ends some of them.
TEST(SolverAgreesWithReference, NoisyValuesAndRoundingDamage)
{
    expect_agreement(difftest::fam_rough, 1, 300);
}

TEST(SolverAgreesWithReference, MixedProblems)
{
    expect_agreement(difftest::fam_mixed, 1, 700);
}

// The driver's early exits and the start-point edge cases, at every level.
TEST(SolverAgreesWithReference, DriverEdges)
{
    struct edge {
        int n, m, limit;
    };
    const edge edges[] = {{0, 0, 5}, {0, -1, 5}, {3, -1, 5}, {-2, 0, 5},
                          {-1, -1, 5}, {1, 0, -1}, {2, 3, 0}, {4, 0, 1}};
    for (const edge &e : edges) {
        for (int verbosity = -1; verbosity <= 5; ++verbosity) {
            difftest::problem p = difftest::make_problem(77, difftest::fam_smooth);
            p.m = e.m < 0 ? e.m : (e.m < p.m ? e.m : p.m);
            p.verbosity = verbosity;
            p.limit = e.limit;
            p.n = e.n;
            difftest::run_trace lib = difftest::run(library_cobyla, p);
            difftest::run_trace ref = difftest::run(reference::cobyla, p);
            EXPECT_EQ("", difftest::compare(lib, ref, p.n)) << difftest::describe(p);
        }
    }
}

// Runs worked out by hand, so that agreement is not agreement on a shared
// misreading.
int minus_sum(int n, int, double *x, double *f, double *, void *user_data)
{
    std::vector<double> *points = static_cast<std::vector<double> *>(user_data);
    points->insert(points->end(), x, x + n);
    *f = 0.0;
    for (int i = 0; i < n; ++i) *f -= x[i];
    return 0;
}

int zero_objective(int, int, double *, double *f, double *, void *)
{
    *f = 0.0;
    return 0;
}

TEST(SolverAgreesWithReference, HandWorkedRuns)
{
    for (difftest::solver_fn solver : {difftest::solver_fn(library_cobyla),
                                       difftest::solver_fn(reference::cobyla)}) {
        // Both new vertices of the initial simplex become the pole in turn.
        std::vector<double> points;
        double x[2] = {0.0, 0.0};
        int count = 3;
        EXPECT_EQ(COBYLA_EVAL_LIMIT,
                  solver(2, 0, x, 1.0, 0.1, 0, &count, minus_sum, &points));
        EXPECT_EQ(3, count);
        EXPECT_EQ((std::vector<double>{0, 0, 1, 0, 1, 1}), points);
        EXPECT_EQ(1.0, x[0]);
        EXPECT_EQ(1.0, x[1]);

        // The report of the first evaluation at level 2, six coordinates.
        double y[6] = {1, 2, 3, 4, 5, 6};
        count = 1;
        console::capture_begin();
        solver(6, 0, y, 0.5, 0.1, 2, &count, zero_objective, nullptr);
        const std::string report =
            "cobyla: NFVALS =    1, F = 0.000000E+00, MAXCV = 0.000000E+00\n"
            "cobyla: X = 1.000000E+00   2.000000E+00   3.000000E+00   4.000000E+00\n"
            "cobyla:     5.000000E+00   6.000000E+00\n";
        EXPECT_EQ("cobyla: the initial value of RHO is 5.000000E-01 and PARMU is "
                  "set to zero.\n" +
                      report +
                      "cobyla: maximum number of function evaluations reach.\n" +
                      report,
                  console::capture_end());
    }
}

}  // namespace
