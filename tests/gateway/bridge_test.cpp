// The evaluation bridge: where it puts the point, what the function
// receives, the counts it borrows, and the stop request.
#include "gateway_fixture.h"

namespace gwtest {
namespace {

struct InputsCase {
    int inputs;
    std::vector<Value> received;  // for the starting point (1, 2)
};

void PrintTo(const InputsCase &c, std::ostream *os) { *os << c.inputs << " inputs"; }

class DeclaredInputs : public GatewayTest, public ::testing::WithParamInterface<InputsCase> {};

TEST_P(DeclaredInputs, FunctionReceivesPointThenEmptyPlaceholders)
{
    const InputsCase &c = GetParam();
    int rhs_seen = 0, nbvars_seen = 0;
    const Value f = Value::fn(Function{c.inputs, 3, [&](const std::vector<Value> &) {
                                           rhs_seen = host.rhs();
                                           nbvars_seen = host.nbvars();
                                           return result(0, Value::empty());
                                       }});
    const CallResult r = cobyla(args(Value::row({1, 2}), f, 0, 0));
    ASSERT_FALSE(r.raised) << r.error_message;
    ASSERT_EQ(host.function_calls().size(), 1u);
    const standalone::FunctionCallRecord &call = host.function_calls()[0];
    EXPECT_EQ(call.first, 8);
    EXPECT_EQ(call.lhs, 3);
    EXPECT_EQ(call.rhs, c.inputs);
    EXPECT_EQ(call.inputs, c.received);
    // Rhs and Nbvars are borrowed as stack_pos + max(lhs, rhs) = 11 and
    // given back.
    EXPECT_EQ(rhs_seen, 11);
    EXPECT_EQ(nbvars_seen, 11);
    EXPECT_EQ(r.rhs_after, 7);
    EXPECT_EQ(r.nbvars_after, 7);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DeclaredInputs,
    ::testing::Values(InputsCase{1, {Value::column({1, 2})}},
                      InputsCase{3, {Value::column({1, 2}), Value::empty(), Value::empty()}}));

TEST_F(GatewayTest, BorrowsCountsFromTheLargerOfInputsAndOutputs)
{
    const Value f = Value::fn(Function{5, 3, [](const std::vector<Value> &) {
                                           return result(0, Value::empty());
                                       }});
    // The function wants 5 inputs; positions 11 and 12 do not exist, so
    // the host fails the call, but the counts it saw were borrowed.
    const CallResult r = cobyla(args(Value::row({1, 2}), f, 0, 0));
    ASSERT_EQ(host.function_calls().size(), 1u);
    EXPECT_EQ(host.function_calls()[0].host_rhs, 13);
    EXPECT_EQ(host.function_calls()[0].host_nbvars, 13);
    EXPECT_EQ(r.rhs_after, 7);
    EXPECT_EQ(r.nbvars_after, 7);
}

struct StopCase {
    const char *name;
    double stop;
    double res;
    double evals;
};

void PrintTo(const StopCase &c, std::ostream *os) { *os << c.name; }

class StopRequest : public GatewayTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopRequest, TruncatedTowardZeroNonzeroStops)
{
    const StopCase &c = GetParam();
    const double stop = c.stop;
    const Value f = objective([stop](const std::vector<double> &x) {
        return result(-x[0] - x[1], Value::empty(), stop);
    });
    // An evaluation limit of 3 lets the run go on through the whole
    // initial simplex when nothing asks it to stop.
    const CallResult r = cobyla(args(Value::row({1, 2}), f, 0, 3));
    ASSERT_FALSE(r.raised) << r.error_message;
    ASSERT_EQ(r.outputs.size(), 3u);
    EXPECT_EQ(output_scalar(r, 1), c.res);
    EXPECT_EQ(output_scalar(r, 2), c.evals);
}

INSTANTIATE_TEST_SUITE_P(
    Values, StopRequest,
    ::testing::Values(StopCase{"zero_point_seven_goes_on", 0.7, 1, 3},
                      StopCase{"minus_zero_point_nine_goes_on", -0.9, 1, 3},
                      StopCase{"two_point_five_stops", 2.5, 3, 1},
                      StopCase{"minus_one_stops", -1, 3, 1},
                      StopCase{"nan_stops", std::nan(""), 3, 1},
                      StopCase{"infinity_stops", INFINITY, 3, 1}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gwtest
