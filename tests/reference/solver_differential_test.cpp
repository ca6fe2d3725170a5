// The library's cobyla() against the reference implementation on seeded
// random problems: every evaluated point, the result, the count, the
// returned point and the console output must agree bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "cobyla.h"
#include "random_problems.h"
#include "reference_cobyla.h"

namespace {

using difftest::family;

// Runs seeds first..first+count-1 of one family; reports the first few
// disagreements with everything needed to replay them.
void expect_agreement(family fam, uint64_t first, int count)
{
    int failures = 0;
    for (int s = 0; s < count && failures < 5; ++s) {
        difftest::problem p = difftest::make_problem(first + s, fam);
        difftest::run_trace lib = difftest::run(::cobyla, p);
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
            difftest::run_trace lib = difftest::run(::cobyla, p);
            difftest::run_trace ref = difftest::run(reference::cobyla, p);
            EXPECT_EQ("", difftest::compare(lib, ref, p.n)) << difftest::describe(p);
        }
    }
}

}  // namespace
