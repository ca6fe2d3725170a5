// Arguments the solver cannot work with are refused with a clear error
// before any run; unreadable arguments and outputs that cannot be made
// are reported through the host's error records.
#include "gateway_fixture.h"

namespace gwtest {
namespace {

struct BadCase {
    // Also serves as the gtest suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char *name;
    int position;  // 1-based argument replaced
    Value value;
    const char *message;
};

void PrintTo(const BadCase &c, std::ostream *os) { *os << c.name; }

class BadArgument : public GatewayTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadArgument, RaisesWithoutRunningTheSolver)
{
    const BadCase &c = GetParam();
    std::vector<Value> given = args(Value::row({1, 2}), descending_plane(), 0);
    // One place in an otherwise valid call is spoiled, so the error can be tied to that argument;
    // position 4, for instance, is index 3.
    given[static_cast<std::size_t>(c.position - 1)] = c.value;
    const CallResult r = cobyla(given);
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.error_code, 999);
    EXPECT_EQ(r.error_message, c.message);
    EXPECT_TRUE(r.outputs.empty());
    EXPECT_EQ(r.console, "");
    EXPECT_TRUE(host.function_calls().empty());
}

#define START "cobyla: Wrong value for input argument #1: x0 must be finite.\n"
// Adding a radius far below a value's floating-point spacing changes nothing: 1 + 1e-17 is still 1
// in double, and neighbours of 1e300 lie about 1e284 apart.
#define RHO_SCALE "cobyla: Wrong value for input argument #4: rho_initial must be large enough to change every value of x0.\n"
#define RHO_INITIAL "cobyla: Wrong value for input argument #4: rho_initial must be finite and > 0.\n"
// Zero is allowed here, unlike for rho_initial, so the negative case uses -1e-300 to show that
// even the tiniest negative value is refused.
#define RHO_FINAL "cobyla: Wrong value for input argument #5: rho_final must be finite and >= 0.\n"
// Has to be a macro: #k turns the argument into text, so EMPTY(3) reads "#3" once the adjacent
// literals are joined.
#define EMPTY(k) "cobyla: Wrong size for input argument #" #k ": A non-empty matrix expected.\n"
// 65536 x 32768 is 2147483648, one past the limit. 65537 x 65537 is 4295098369, which wraps to a
// harmless-looking 131073 in 32 bits, so the size must be checked without 32-bit overflow.
#define TOO_LARGE "cobyla: Wrong size for input argument #1: at most 2147483647 values expected.\n"

INSTANTIATE_TEST_SUITE_P(
    Values, BadArgument,
    ::testing::Values(
        BadCase{"start_nan", 1, Value::row({1, std::nan("")}), START},
        BadCase{"start_infinite", 1, Value::row({-INFINITY, 2}), START},
        BadCase{"start_that_rho_cannot_move", 1, Value::row({1, 1e300}), RHO_SCALE},
        BadCase{"rho_that_cannot_move_the_start", 4, Value::scalar(1e-17), RHO_SCALE},
        BadCase{"rho_initial_zero", 4, Value::scalar(0), RHO_INITIAL},
        BadCase{"rho_initial_negative", 4, Value::scalar(-0.5), RHO_INITIAL},
        BadCase{"rho_initial_nan", 4, Value::scalar(std::nan("")), RHO_INITIAL},
        BadCase{"rho_initial_infinite", 4, Value::scalar(INFINITY), RHO_INITIAL},
        BadCase{"rho_final_negative", 5, Value::scalar(-1e-300), RHO_FINAL},
        BadCase{"rho_final_nan", 5, Value::scalar(std::nan("")), RHO_FINAL},
        BadCase{"rho_final_infinite", 5, Value::scalar(INFINITY), RHO_FINAL},
        BadCase{"m_empty", 3, Value::empty(), EMPTY(3)},
        BadCase{"rho_initial_empty", 4, Value::real(0, 3, {}), EMPTY(4)},
        BadCase{"rho_final_empty", 5, Value::empty(), EMPTY(5)},
        BadCase{"verbosity_empty", 6, Value::real(2, 0, {}), EMPTY(6)},
        BadCase{"max_evals_empty", 7, Value::empty(), EMPTY(7)},
        // Shapes only: the host never hands these values out.
        BadCase{"start_of_2_31_values", 1, Value::real(65536, 32768, {}), TOO_LARGE},
        BadCase{"start_whose_size_wraps", 1, Value::real(65537, 65537, {}), TOO_LARGE}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GatewayTest, AcceptsZeroFinalRadiusAndFinalAboveInitial)
{
    // The args helper takes the evaluation limit before the two radii, unlike the command's own
    // order. The limit of 0 keeps each run to one evaluation, and 2.0 lies above the initial
    // radius of 0.5.
    for (double rho_final : {0.0, 2.0}) {
        const CallResult r =
            cobyla(args(Value::row({1, 2}), descending_plane(), 0, 0, 0.5, rho_final));
        EXPECT_FALSE(r.raised) << rho_final << ": " << r.error_message;
        EXPECT_EQ(r.outputs.size(), 3u);
    }
}

class UnreadableArgument : public GatewayTest, public ::testing::WithParamInterface<int> {};

// Here the host's message arrives on the console, whereas a value that can be read but not used is
// raised as an error.
TEST_P(UnreadableArgument, PrintsTheHostsErrorAndReturnsNothing)
{
    std::vector<Value> given = args(Value::row({1, 2}), descending_plane(), 0);
    given[static_cast<std::size_t>(GetParam() - 1)] = Value::str("text");
    const CallResult r = cobyla(given);
    EXPECT_EQ(r.console, "getMatrixOfDouble: the variable is not a real matrix\n");
    EXPECT_TRUE(r.outputs.empty());
    EXPECT_TRUE(host.function_calls().empty());
}

// Position 2 is left out because a string is valid there: it names a linked function, as the
// allocation test below does with "zero".
INSTANTIATE_TEST_SUITE_P(Positions, UnreadableArgument, ::testing::Values(1, 3, 4, 5, 6, 7));

// Leaves the constraint array untouched, which is enough because the test passes m = 0.
extern "C" int compiled_zero(int, int, double *, double *f, double *, void *)
{
    *f = 0;
    return 0;
}

// With a compiled function only the gateway allocates: 1 the copy of x0,
// 2 output 1, 3 output 2, 4 output 3.
class AllocationFailure : public GatewayTest, public ::testing::WithParamInterface<int> {};

TEST_P(AllocationFailure, ReportsAndSetsNoOutput)
{
    host.link("zero", compiled_zero);
    host.fail_allocation(GetParam());
    const CallResult r = cobyla(args(Value::row({1, 2}), Value::str("zero"), 0, 0));
    // Allocation 1 comes before the solver starts, so its failure leaves no report lines; from 2
    // on the run is over and its report is already printed.
    const bool ran = GetParam() > 1;
    // Only output 1 is reported under the create name; the copy of x0 and the other two outputs
    // use the alloc name.
    const std::string failed = std::string(GetParam() == 2 ? "create" : "alloc") +
                               "MatrixOfDouble: stack size exceeded\n";
    EXPECT_EQ(r.console,
              (ran ? "size_x = 2 res = 1\nx_opt[0] = 1.000000\nx_opt[1] = 2.000000\n" : "") +
                  failed);
    EXPECT_TRUE(r.outputs.empty());
    // Holds even for allocation 4, when outputs 1 and 2 have already been made: no output is named
    // unless all of them could be created.
    EXPECT_EQ(r.lhsvar, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(r.arguments_after.at(0), Value::row({1, 2}));
}

INSTANTIATE_TEST_SUITE_P(Allocations, AllocationFailure, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace gwtest
