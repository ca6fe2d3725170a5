// Console output: the point report layout and what each level prints.
#include <sstream>

#include <gtest/gtest.h>

#include "harness.h"
#include "method/report.h"

// The library's internals under test.
using namespace tamri;

namespace {

// The five sizes straddle the wrap after four coordinates: 4 fills the first line without starting
// another, 5 opens a continuation line, and 9 needs two of them.
TEST(Messages, PointReportLayout)
{
    struct layout_case {
        int n;
        const char *x_block;
    } cases[] = {
        {1, "cobyla: X = 1.000000E+00\n"},
        {4, "cobyla: X = 1.000000E+00   2.000000E+00   3.000000E+00   4.000000E+00\n"},
        {5, "cobyla: X = 1.000000E+00   2.000000E+00   3.000000E+00   4.000000E+00\n"
            "cobyla:     5.000000E+00\n"},
        {6, "cobyla: X = 1.000000E+00   2.000000E+00   3.000000E+00   4.000000E+00\n"
            "cobyla:     5.000000E+00   6.000000E+00\n"},
        {9, "cobyla: X = 1.000000E+00   2.000000E+00   3.000000E+00   4.000000E+00\n"
            "cobyla:     5.000000E+00   6.000000E+00   7.000000E+00   8.000000E+00\n"
            "cobyla:     9.000000E+00\n"},
    };
    // The largest n in the table is 9, so this array has to hold at least nine values.
    const double v[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const auto &c : cases) {
        console::capture_begin();
        // A negative F shows that the sign takes the blank that a positive value would have after
        // the equals sign.
        report_point(message_sink{console::print_text, nullptr}, 7, -1.5, 0.25, c.n, v);
        const std::string text = console::capture_end();
        EXPECT_EQ(text, std::string("cobyla: NFVALS =    7, F =-1.500000E+00, MAXCV = 2.500000E-01\n") +
                            c.x_block)
            << "n=" << c.n;
    }
}

void bowl(const double *x, double *f, double *)
{
    *f = (x[0] - 3.0) * (x[0] - 3.0) + (x[1] + 1.0) * (x[1] + 1.0);
}

// The counts of the evaluation reports, in order, leaving out the final
// report that follows the termination line.
std::vector<int> evaluation_reports(const std::string &text)
{
    // The final report repeats the last count. At level 1 it is the only report, so without the
    // flag the result would be {6} instead of the expected empty list.
    std::vector<int> counts;
    std::istringstream in(text);
    std::string line;
    bool after_termination = false;
    while (std::getline(in, line)) {
        // rfind with position 0 can match only at the start of the line, which makes it a prefix
        // test.
        if (line.rfind("cobyla: maximum number", 0) == 0 || line.rfind("cobyla: normal", 0) == 0)
            after_termination = true;
        // The prefix is 16 characters long. stoi then skips the padding and stops at the comma, so
        // "    7, F" gives 7.
        if (line.rfind("cobyla: NFVALS =", 0) == 0 && !after_termination)
            counts.push_back(std::stoi(line.substr(16)));
    }
    return counts;
}

TEST(Messages, EvaluationReportsFollowTheLevel)
{
    struct level_case {
        int verbosity;
        std::vector<int> reports;
    } cases[] = {
        {-3, {}}, {0, {}}, {1, {}}, {2, {1}}, {3, {1, 2, 3, 4, 5, 6}}, {4, {3}}, {5, {4}}, {9, {}},
    };
    for (const auto &c : cases) {
        harness::recorder r;
        r.fn = bowl;
        // rho_final = rho_initial: no reduction, so no pole reports either.
        auto out = harness::run(r, 2, 0, {0.0, 0.0}, 1.0, 1.0, c.verbosity, 6);
        // The expected lists assume exactly six evaluations; a run that ended sooner would make
        // them meaningless.
        ASSERT_EQ(out.evals, 6);
        EXPECT_EQ(evaluation_reports(out.console), c.reports) << "verbosity " << c.verbosity;
        if (c.verbosity <= 0) {
            EXPECT_EQ(out.console, "");
        }
        if (c.verbosity >= 2) {
            // The opening line must come first in the output, hence a result of 0 and not merely a
            // match somewhere.
            EXPECT_EQ(out.console.rfind("cobyla: the initial value of RHO is 1.000000E+00 and "
                                        "PARMU is set to zero.\n",
                                        0),
                      0u);
        }
        if (c.verbosity == 1) {
            EXPECT_EQ(out.console.rfind("cobyla: maximum number of function evaluations reach.\n"
                                        "cobyla: NFVALS =    6, F =",
                                        0),
                      0u);
        }
    }
}

}  // namespace
