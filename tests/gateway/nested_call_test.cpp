// A cobyla call made from inside the user's function runs in a frame of
// its own and leaves the enclosing run's callback, context and failure
// record as they were.
#include "gateway_fixture.h"

namespace gwtest {
namespace {

class NestedCall : public GatewayTest {
protected:
    // -x1 - x2; each evaluation first runs an inner cobyla on `inner`.
    Value outer_function(Value inner, std::vector<CallResult> *inner_results,
                         int fail_at = 0)
    {
        auto count = std::make_shared<int>(0);
        return Value::fn(Function{1, 3, [=](const std::vector<Value> &in) {
            inner_results->push_back(cobyla(args(Value::row({5, 6}), inner, 0, 0)));
            if (++*count == fail_at)
                return Outcome::failure("outer fails");
            const std::vector<double> &x = in.at(0).values;
            return result(-x[0] - x[1], Value::empty());
        }});
    }
};

TEST_F(NestedCall, LeavesTheOuterRunIntact)
{
    const CallResult plain = cobyla(args(Value::row({1, 2}), descending_plane(), 0, 3));
    ASSERT_FALSE(plain.raised);

    // The inner runs use a function of another shape (2 inputs, so other
    // module-level counts) and a compiled-looking failure of their own.
    const Value inner = Value::fn(Function{2, 3, [](const std::vector<Value> &) {
        return Outcome::failure("inner fails");
    }});
    std::vector<CallResult> inner_results;
    const CallResult r = cobyla(args(Value::row({1, 2}), outer_function(inner, &inner_results), 0, 3));
    ASSERT_FALSE(r.raised) << r.error_message;
    EXPECT_EQ(r.outputs, plain.outputs);
    ASSERT_EQ(inner_results.size(), 3u);
    for (const CallResult &in : inner_results) {
        EXPECT_EQ(in.error_message, "cobyla: the function failed at evaluation 1: inner fails\n");
        EXPECT_EQ(in.console.rfind("DEBUG: lhs = 3 rhs = 2 stack_pos = 8", 0), 0u) << in.console;
    }
    // The outer console holds the inner runs' lines in their place.
    EXPECT_NE(r.console.find(inner_results[0].console), std::string::npos);
}

TEST_F(NestedCall, OuterFailureCountsOnlyItsOwnEvaluations)
{
    std::vector<CallResult> inner_results;
    const CallResult r = cobyla(
        args(Value::row({1, 2}), outer_function(descending_plane(), &inner_results, 2), 0, 50));
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.error_message, "cobyla: the function failed at evaluation 2: outer fails\n");
    EXPECT_TRUE(r.outputs.empty());
    ASSERT_EQ(inner_results.size(), 2u);
    for (const CallResult &in : inner_results)
        EXPECT_FALSE(in.raised) << in.error_message;
}

}  // namespace
}  // namespace gwtest
