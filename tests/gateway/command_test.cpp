// The cobyla command end to end: outputs and their shapes, the count
// checks, the empty starting point, the conversions of arguments 3 to 7
// and the report lines.
#include "gateway_fixture.h"

#include <climits>

namespace gwtest {
namespace {

using Command = GatewayTest;

// The product is smallest at two mirrored points, (0.7071, -0.7071) and (-0.7071, 0.7071), and the
// solver may end at either. The checks therefore compare the product, the size of one coordinate
// and the opposite signs, not a fixed point.
TEST_F(Command, SolvesConstrainedProblemToItsOptimum)
{
    const CallResult r = cobyla(args(Value::column({1, 1}), product_in_disc(), 1, 2000));
    ASSERT_FALSE(r.raised) << r.error_message;
    ASSERT_EQ(r.outputs.size(), 3u);
    const Value &x = r.outputs[0];
    ASSERT_EQ(x.rows, 2);
    ASSERT_EQ(x.cols, 1);
    EXPECT_NEAR(x.values[0] * x.values[1], -0.5, 1e-5);
    EXPECT_NEAR(std::fabs(x.values[0]), std::sqrt(0.5), 1e-4);
    EXPECT_NEAR(x.values[0], -x.values[1], 1e-4);
    EXPECT_EQ(r.outputs[1], Value::scalar(0));  // normal return
    // Three evaluations only build the initial simplex for two variables, so more than 3 shows
    // real steps were taken; fewer than 2000 shows the limit did not end the run.
    EXPECT_GT(output_scalar(r, 2), 3);
    EXPECT_LT(output_scalar(r, 2), 2000);
    // The reported count must match the calls the host actually saw.
    EXPECT_EQ(output_scalar(r, 2), double(host.function_calls().size()));
}

struct ShapeCase {
    const char *name;
    Value x0;
};

void PrintTo(const ShapeCase &c, std::ostream *os) { *os << c.name; }

class StartingPointShape : public GatewayTest,
                           public ::testing::WithParamInterface<ShapeCase> {};

// The three shapes hold the same four zeros, so each must reach (1, 2, 3, 4) and come back as a 4
// x 1 column, whatever the shape of the input.
TEST_P(StartingPointShape, GivesColumnOfAllValuesAtTheOptimum)
{
    const CallResult r = cobyla(args(GetParam().x0, shifted_quadratic(), 0));
    ASSERT_FALSE(r.raised) << r.error_message;
    ASSERT_EQ(r.outputs.size(), 3u);
    const Value &x = r.outputs[0];
    ASSERT_EQ(x.rows, 4);
    ASSERT_EQ(x.cols, 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(x.values[i], i + 1.0, 1e-4) << "x[" << i << "]";
    EXPECT_EQ(r.outputs[1], Value::scalar(0));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, StartingPointShape,
    ::testing::Values(ShapeCase{"row", Value::row({0, 0, 0, 0})},
                      ShapeCase{"column", Value::column({0, 0, 0, 0})},
                      ShapeCase{"matrix", Value::real(2, 2, {0, 0, 0, 0})}),
    [](const auto &info) { return std::string(info.param.name); });

// With a limit of 0 the solver makes exactly one evaluation and returns
// the starting point with result 1: outputs that need no full solve.
TEST_F(Command, MakesAndNamesOnlyTheOutputsRequested)
{
    for (int lhs = 1; lhs <= 3; ++lhs) {
        const CallResult r = cobyla(args(Value::row({1, 2}), descending_plane(), 0, 0), lhs);
        ASSERT_FALSE(r.raised) << "lhs " << lhs << ": " << r.error_message;
        // The full answer for three outputs; a call with fewer must return just the leading part
        // of it.
        const std::vector<Value> all = {Value::column({1, 2}), Value::scalar(1),
                                        Value::scalar(1)};
        EXPECT_EQ(r.outputs, std::vector<Value>(all.begin(), all.begin() + lhs))
            << "lhs " << lhs;
        // Outputs are numbered on from the seven inputs, starting at 8, and a zero marks one that
        // was not requested: lhs = 2 gives {8, 9, 0}.
        const std::vector<int> named = {8, lhs >= 2 ? 9 : 0, lhs >= 3 ? 10 : 0};
        EXPECT_EQ(r.lhsvar, named) << "lhs " << lhs;
    }
}

struct CountCase {
    const char *name;
    int rhs;
    int lhs;
    const char *message;
};

void PrintTo(const CountCase &c, std::ostream *os) { *os << c.name; }

class CountCheck : public GatewayTest, public ::testing::WithParamInterface<CountCase> {};

// Count errors carry code 77, not the 999 used for bad values. Zero variable reads proves that the
// counts are tested before the stack is touched.
TEST_P(CountCheck, RefusesBeforeAnyArgumentIsRead)
{
    const CountCase &c = GetParam();
    std::vector<Value> given = args(Value::row({1, 2}), descending_plane(), 0);
    // Shortens the valid list to six, pads it to eight with a scalar 1, or leaves it at seven for
    // the cases where only the output count is wrong.
    given.resize(static_cast<std::size_t>(c.rhs), Value::scalar(1));
    const CallResult r = cobyla(given, c.lhs);
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.error_code, 77);
    EXPECT_EQ(r.error_message, c.message);
    EXPECT_TRUE(r.outputs.empty());
    EXPECT_EQ(r.variable_reads, 0);
    EXPECT_EQ(r.console, "");
    EXPECT_TRUE(host.function_calls().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Counts, CountCheck,
    ::testing::Values(
        CountCase{"six_arguments", 6, 1, "cobyla: Wrong number of input arguments: 7 expected.\n"},
        CountCase{"eight_arguments", 8, 1,
                  "cobyla: Wrong number of input arguments: 7 expected.\n"},
        CountCase{"four_outputs", 7, 4,
                  "cobyla: Wrong number of output arguments: 1 to 3 expected.\n"},
        CountCase{"no_output", 7, 0,
                  "cobyla: Wrong number of output arguments: 1 to 3 expected.\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// No solver run is needed: the result is 0 with no evaluations, although m is 1, and the optimum
// is still a column, 0 x 1. The report keeps its size line but has no x_opt lines.
TEST_F(Command, EmptyStartingPointReturnsAtOnce)
{
    const CallResult r = cobyla(args(Value::empty(), descending_plane(), 1));
    ASSERT_FALSE(r.raised) << r.error_message;
    EXPECT_EQ(r.console, "size_x = 0 res = 0\n");
    EXPECT_EQ(r.outputs, (std::vector<Value>{Value::real(0, 1, {}), Value::scalar(0),
                                             Value::scalar(0)}));
    EXPECT_TRUE(host.function_calls().empty());
}

TEST_F(Command, PrintsTheDebugAndReportLinesOfOneEvaluation)
{
    // f as a matrix gives its first element; constraint values past m are
    // ignored; tmp_val shows the stop request.
    const Value f = objective([](const std::vector<double> &) {
        // The stop request of 0.25 truncates to 0, so the run is not stopped by the function and
        // ends with result 1 at the limit. With m = 1, the 99 is the constraint value to ignore.
        return Outcome::values({Value::real(2, 2, {3.5, 7, 8, 9}), Value::row({0.25, 99}),
                                Value::scalar(0.25)});
    });
    const CallResult r = cobyla(args(Value::row({1, -2}), f, 1, 0));
    ASSERT_FALSE(r.raised) << r.error_message;
    EXPECT_EQ(r.console,
              "DEBUG: lhs = 3 rhs = 1 stack_pos = 8 size_x = 2, size_constr = 1\n"
              "DEBUG: f = 3.500000, tmp_val = 0.250000 size_x = 2, sizeconstr = 1\n"
              "size_x = 2 res = 1\n"
              "x_opt[0] = 1.000000\n"
              "x_opt[1] = -2.000000\n");
    EXPECT_EQ(r.command_name, "cobyla");
}

TEST_F(Command, StartingPointKeepsItsValue)
{
    // The solver's own points (the simplex around x0, then its best
    // vertex) must land in a copy, never in argument 1.
    const Value x0 = Value::row({1, 2});
    // Three evaluations are needed: a limit of 0 would evaluate x0 alone, and an overwritten
    // argument could go unnoticed.
    const CallResult r = cobyla(args(x0, descending_plane(), 0, 3));
    ASSERT_FALSE(r.raised) << r.error_message;
    ASSERT_EQ(host.function_calls().size(), 3u);
    // These two checks prove that the solver really moved to other points and returned one of
    // them; without that, the unchanged argument would show nothing.
    EXPECT_NE(host.function_calls()[1].inputs[0], Value::column({1, 2}));
    EXPECT_NE(r.outputs.at(0), Value::column({1, 2}));
    EXPECT_EQ(r.arguments_after.at(0), x0);
}

// Arguments 3 to 7 are truncated toward zero to 32 bits; NaN, infinities
// and values out of range give INT_MIN.
struct ConversionCase {
    const char *name;
    double m;
    double max_evals;
    // Null means that no DEBUG line may appear at all, because the solver gives up before calling
    // the function.
    const char *debug_m;  // size_constr of the first DEBUG line, or null
    double res;
    double evals;
};

void PrintTo(const ConversionCase &c, std::ostream *os) { *os << c.name; }

class Conversion : public GatewayTest, public ::testing::WithParamInterface<ConversionCase> {};

// An m of 3e9 exceeds 2147483647 and becomes INT_MIN, a negative count that ends with result -2
// and no evaluations. The same INT_MIN as evaluation limit still allows one evaluation, just as 0
// does, while 2.9 becomes 2 and allows two.
TEST_P(Conversion, TruncatesTowardZeroWithNanAsIntMin)
{
    const ConversionCase &c = GetParam();
    const Value f = objective([](const std::vector<double> &) {
        // Three constraint values cover the largest m that reaches the function, which is 2.
        return result(1.0, Value::row({1, 1, 1}));
    });
    const CallResult r = cobyla(args(Value::row({1, 2}), f, c.m, c.max_evals));
    ASSERT_FALSE(r.raised) << r.error_message;
    ASSERT_EQ(r.outputs.size(), 3u);
    EXPECT_EQ(output_scalar(r, 1), c.res);
    EXPECT_EQ(output_scalar(r, 2), c.evals);
    if (c.debug_m != nullptr) {
        // The newline ends the number, so an expected "2" cannot match the start of "20".
        EXPECT_NE(r.console.find(std::string("size_constr = ") + c.debug_m + "\n"),
                  std::string::npos)
            << r.console;
    } else {
        EXPECT_EQ(r.console.find("DEBUG"), std::string::npos) << r.console;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Values, Conversion,
    ::testing::Values(
        ConversionCase{"m_2_9", 2.9, 0, "2", 1, 1},
        ConversionCase{"m_minus_0_5", -0.5, 0, "0", 1, 1},
        ConversionCase{"m_nan", std::nan(""), 0, nullptr, -2, 0},
        ConversionCase{"m_huge", 3e9, 0, nullptr, -2, 0},
        ConversionCase{"max_evals_2_9", 1, 2.9, "1", 1, 2},
        ConversionCase{"max_evals_nan", 1, std::nan(""), "1", 1, 1},
        ConversionCase{"max_evals_minus_inf", 1, -INFINITY, "1", 1, 1}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gwtest
