// A failed evaluation of the user's function stops the run at once and
// ends the command with an error naming the evaluation, instead of
// outputs computed from stale values.
#include "gateway_fixture.h"

namespace gwtest {
namespace {

// Evaluation `failing` (1-based) gives `bad`; the others succeed.
Value failing_at(int failing, std::function<Outcome()> bad, int m = 1, int outputs = 3)
{
    // The counter sits on the heap because the lambda captures by value and its call operator is
    // const. Copies of the Value therefore share one count, and each case needs a failing_at call
    // of its own to start from zero.
    auto count = std::make_shared<int>(0);
    return Value::fn(Function{1, outputs, [=](const std::vector<Value> &in) {
                                  // The count goes up before the comparison, so evaluations are
                                  // numbered from 1. With failing = 3, calls 1 and 2 fall through
                                  // to the good result and call 3 returns bad().
                                  if (++*count == failing)
                                      return bad();
                                  const std::vector<double> &x = in.at(0).values;
                                  // Reads two components, so the starting point must have at least
                                  // two. The constraint row holds m ones, and m = 0 makes it
                                  // empty.
                                  return result(-x[0] - x[1],
                                                Value::row(std::vector<double>(m, 1.0)));
                              }});
}

struct FailureCase {
    const char *name;
    Value f;
    // Passed to the command as its constraint count. It must equal the m given to failing_at, or
    // the good evaluations would return a constraint row of the wrong size.
    double m;
    int evaluations;         // function calls made, the failing one included
    const char *message;     // the error raised
    const char *api_message; // what printError printed, if it ran
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FailureCase. A failing case is then reported by name.
void PrintTo(const FailureCase &c, std::ostream *os) { *os << c.name; }

// GoogleTest builds a new fixture, and with it a new host, for each case, so the list of function
// calls starts empty.
class EvalFailure : public GatewayTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(EvalFailure, StopsTheRunAndRaisesInsteadOfReturning)
{
    const FailureCase &c = GetParam();
    const Value x0 = Value::row({1, 2});
    // The limit of 50 evaluations lies above every failing evaluation in the table, so a run that
    // ends earlier was ended by the failure and not by the limit.
    const CallResult r = cobyla(args(x0, c.f, c.m, 50));
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.error_code, 999);
    EXPECT_EQ(r.error_message, c.message);
    EXPECT_TRUE(r.outputs.empty());
    // An exact count: one more call would mean that the solver went on after the failure.
    EXPECT_EQ(static_cast<int>(host.function_calls().size()), c.evaluations);
    EXPECT_EQ(r.arguments_after.at(0), x0);
    // args() builds seven arguments, so both counts must read 7 again even though the run was cut
    // short.
    EXPECT_EQ(r.rhs_after, 7);
    EXPECT_EQ(r.nbvars_after, 7);
    // The run ends as a stop request, reported as every run is.
    EXPECT_NE(r.console.find("size_x = 2 res = 3\n"), std::string::npos) << r.console;
    const std::string api = c.api_message ? std::string(c.api_message) + "\n" : "";
    // Compares two truth values, which checks both directions: the text must appear when a message
    // is expected and must be absent when api_message is null.
    EXPECT_EQ(r.console.find("getMatrixOfDouble") != std::string::npos, c.api_message != nullptr)
        << r.console;
    // Without this guard a null message would search for the empty string, which find() always
    // reports as present.
    if (c.api_message) {
        EXPECT_NE(r.console.find(api), std::string::npos) << r.console;
    }
    // The second DEBUG line only follows complete evaluations.
    std::size_t debug2 = 0;
    // Each search restarts one character past the last hit, so every occurrence is counted once
    // and the loop ends at npos.
    for (std::size_t at = r.console.find("DEBUG: f ="); at != std::string::npos;
         at = r.console.find("DEBUG: f =", at + 1))
        ++debug2;
    // The failing evaluation prints no such line: a failure at evaluation 3 leaves two lines, and
    // a failure at evaluation 1 leaves none.
    EXPECT_EQ(static_cast<int>(debug2), c.evaluations - 1);
}

// Expected for outputs of the wrong type, here strings. Outputs that are missing, empty or too
// short get their error without this line.
const char *const not_real = "getMatrixOfDouble: the variable is not a real matrix";

INSTANTIATE_TEST_SUITE_P(
    Faults, EvalFailure,
    ::testing::Values(
        FailureCase{"function_fails",
                    failing_at(1, [] { return Outcome::failure("Undefined variable: y"); }), 1,
                    1, "cobyla: the function failed at evaluation 1: Undefined variable: y\n",
                    nullptr},
        FailureCase{"function_fails_later",
                    failing_at(3, [] { return Outcome::failure("division by zero"); }), 1, 3,
                    "cobyla: the function failed at evaluation 3: division by zero\n", nullptr},
        FailureCase{"function_fails_without_message",
                    failing_at(2, [] { return Outcome::failure(""); }), 1, 2,
                    "cobyla: the function failed at evaluation 2.\n", nullptr},
        FailureCase{"output_missing",
                    failing_at(1, [] { return Outcome::values({Value::scalar(1)}); }), 1, 1,
                    "cobyla: the function failed at evaluation 1: output 2 of the function "
                    "is not defined\n",
                    nullptr},
        FailureCase{"objective_not_real",
                    failing_at(2, [] {
                        // Outputs 2 and 3 are well formed, so only output 1 can cause the error.
                        // Failing at evaluation 2 also shows that the message carries the current
                        // number and not a constant 1.
                        return Outcome::values({Value::str("f"), Value::scalar(1), Value::scalar(0)});
                    }),
                    1, 2, "cobyla: output 1 of the function at evaluation 2 is not a real matrix.\n",
                    not_real},
        FailureCase{"constraints_not_real",
                    failing_at(1, [] { return result(0, Value::str("c")); }), 1, 1,
                    "cobyla: output 2 of the function at evaluation 1 is not a real matrix.\n",
                    not_real},
        FailureCase{"constraints_not_real_without_constraints",
                    failing_at(1, [] { return result(0, Value::str("c")); }, 0), 0, 1,
                    "cobyla: output 2 of the function at evaluation 1 is not a real matrix.\n",
                    not_real},
        FailureCase{"stop_not_real",
                    failing_at(1, [] {
                        // The first two outputs are valid, so the check has to get as far as the
                        // stop flag to fail.
                        return Outcome::values({Value::scalar(0), Value::scalar(1), Value::str("no")});
                    }), 1, 1,
                    "cobyla: output 3 of the function at evaluation 1 is not a real matrix.\n",
                    not_real},
        FailureCase{"objective_empty",
                    failing_at(1, [] {
                        // An empty matrix is reported by its number of values, 0 where 1 is
                        // needed, and not as a wrong type; hence the null api_message.
                        return Outcome::values({Value::empty(), Value::scalar(1), Value::scalar(0)});
                    }), 1, 1,
                    "cobyla: output 1 of the function at evaluation 1 holds 0 value(s), 1 "
                    "expected.\n",
                    nullptr},
        FailureCase{"too_few_constraints",
                    failing_at(2, [] { return result(0, Value::scalar(1)); }, 2), 2, 2,
                    "cobyla: output 2 of the function at evaluation 2 holds 1 value(s), 2 "
                    "expected.\n",
                    nullptr},
        FailureCase{"stop_empty",
                    failing_at(1, [] {
                        // An empty stop flag is an error too and is not taken as zero, which would
                        // let the run continue.
                        return Outcome::values({Value::scalar(0), Value::scalar(1), Value::empty()});
                    }), 1, 1,
                    "cobyla: output 3 of the function at evaluation 1 holds 0 value(s), 1 "
                    "expected.\n",
                    nullptr},
        // Declared with one output: outputs 2 and 3 stay the empty
        // placeholders.
        FailureCase{"one_output_declared",
                    failing_at(99, [] { return Outcome::values({}); }, 1, 1), 1, 1,
                    "cobyla: output 2 of the function at evaluation 1 holds 0 value(s), 1 "
                    "expected.\n",
                    nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(GatewayTest, PointThatCannotBePlacedStopsTheRun)
{
    // Allocation 1 is the solver's copy of x0, allocation 2 the point of
    // the first evaluation.
    host.fail_allocation(2);
    // With m = 0 and a function that never fails, the refused allocation is the only thing that
    // can stop this run.
    const CallResult r = cobyla(args(Value::row({1, 2}), descending_plane(), 0, 50));
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.error_message,
              "cobyla: the point could not be passed to the function at evaluation 1.\n");
    EXPECT_TRUE(r.outputs.empty());
    // The failure comes before the call, so the function must not run at all, yet the message
    // still counts this as evaluation 1.
    EXPECT_TRUE(host.function_calls().empty());
    // The whole console is compared, so an extra "DEBUG: f =" line would fail the test. The final
    // point printed is x0 itself, since no evaluation was completed. stack_pos is 8, one past the
    // seven arguments.
    EXPECT_EQ(r.console,
              "DEBUG: lhs = 3 rhs = 1 stack_pos = 8 size_x = 2, size_constr = 0\n"
              "allocMatrixOfDouble: stack size exceeded\n"
              "size_x = 2 res = 3\n"
              "x_opt[0] = 1.000000\n"
              "x_opt[1] = 2.000000\n");
    EXPECT_EQ(r.rhs_after, 7);
    EXPECT_EQ(r.nbvars_after, 7);
}

}  // namespace
}  // namespace gwtest
