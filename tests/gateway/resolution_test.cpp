// Argument 2: an interpreter function, a compiled function named by a
// string (the gateway's table, then the host's links), or neither.
#include "gateway_fixture.h"

#include "tamrigate.h"

namespace gwtest {
namespace {

// A compiled evaluation function that records what it was handed.
struct CompiledCalls {
    int count = 0;
    // Holds the context of the latest call only; each call overwrites it.
    bridge_context context = {};
};
// A global, because a plain C function pointer cannot carry captured state. It outlives each test,
// so Resolution::SetUp has to clear it.
CompiledCalls compiled_calls;

// The objective is minus the sum of the coordinates, so x = (1, 2) gives -3, and every constraint
// is 1.
extern "C" int compiled_plane(int n, int m, double *x, double *f, double *con,
                              void *user_data)
{
    ++compiled_calls.count;
    // Copies the structure instead of keeping the pointer, so the test can read it after the
    // command has returned.
    compiled_calls.context = *static_cast<const bridge_context *>(user_data);
    *f = 0;
    for (int i = 0; i < n; ++i)
        *f -= x[i];
    // With m = 0 the loop does not run and con is never touched.
    for (int k = 0; k < m; ++k)
        con[k] = 1;
    // Zero reports success; the tests that use this function expect the command not to raise.
    return 0;
}

// Carries no line end, and the tests compare it with the complete console text, so it must match
// to the last character.
const char *const no_function =
    "cobyla : Error - Last argument must be a pointer to a scilab function";

class Resolution : public GatewayTest {
protected:
    void SetUp() override
    {
        // The base class loads the gateway into the host, and skipping it would leave no command
        // to call.
        GatewayTest::SetUp();
        compiled_calls = CompiledCalls{};
    }
};

TEST_F(Resolution, RefusesArgumentOfWrongType)
{
    // A real scalar is neither a function nor a string, so it is refused by type before any name
    // is looked up.
    const CallResult r = cobyla(args(Value::row({1, 2}), Value::scalar(4), 0));
    EXPECT_EQ(r.console,
              std::string("Wrong parameter in cobyla_f ! (number 2)\r\n") + no_function);
    EXPECT_TRUE(r.raised);
    EXPECT_EQ(r.error_code, 999);
    EXPECT_TRUE(r.outputs.empty());
}

// One byte longer and the name would be cut: the seventy-byte case appends 7 bytes to these 63 and
// expects the lookup to use only the first 63.
const std::string name_63(63, 'q');

struct NameCase {
    const char *name;
    std::string given;     // argument 2
    std::string looked_up; // the name the host's links are asked for
    bool linked;           // whether that name is linked
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.name; }

// Inherits the reset of compiled_calls from Resolution, without which the exact call counts below
// would depend on the cases run before.
class CompiledByName : public Resolution, public ::testing::WithParamInterface<NameCase> {};

TEST_P(CompiledByName, LooksUpTheNameBeforeTheFirstBlank)
{
    const NameCase &c = GetParam();
    // Both names are linked in every case, so an unresolved case fails because of the name asked
    // for and not because the host has no links.
    host.link("plane", compiled_plane);
    host.link(name_63, compiled_plane);
    const CallResult r = cobyla(args(Value::row({1, 2}), Value::str(c.given), 1, 0));
    // Exactly one lookup is expected, even for " plane", where the blank comes first and the name
    // asked for is empty.
    EXPECT_EQ(host.dynlink_lookups(), std::vector<std::string>{c.looked_up});
    if (c.linked) {
        ASSERT_FALSE(r.raised) << r.error_message;
        // The evaluation limit passed above is 0, yet the function still runs once.
        EXPECT_EQ(compiled_calls.count, 1);
        // After that single evaluation the point returned is still x0, as a column although it was
        // passed as a row.
        EXPECT_EQ(r.outputs, (std::vector<Value>{Value::column({1, 2}), Value::scalar(1),
                                                 Value::scalar(1)}));
    } else {
        EXPECT_TRUE(r.raised);
        EXPECT_EQ(r.error_code, 999);
        // The explanation goes to the console and the raised error has no text of its own; only
        // the code 999 marks it.
        EXPECT_EQ(r.error_message, "");
        EXPECT_EQ(r.console, no_function);
        EXPECT_TRUE(r.outputs.empty());
        EXPECT_EQ(compiled_calls.count, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Names, CompiledByName,
    ::testing::Values(NameCase{"linked", "plane", "plane", true},
                      NameCase{"followed_by_words", "plane with more words", "plane", true},
                      NameCase{"leading_blank", " plane", "", false},
                      NameCase{"unknown", "planet", "planet", false},
                      NameCase{"seventy_bytes", name_63 + "1234567", name_63, true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Resolution, CompiledFunctionGetsTheCommandsContext)
{
    // fn_ref, lhs and rhs are what the last interpreter function left.
    const Value f = objective([](const std::vector<double> &) {
        // The function is declared with 2 inputs and 3 outputs, and the second command below must
        // still show these counts.
        return result(1, Value::empty());
    }, 2, 3);
    ASSERT_FALSE(cobyla(args(Value::row({1}), f, 0, 0)).raised);
    host.link("plane", compiled_plane);
    const CallResult r = cobyla(args(Value::row({1, 2}), Value::str("plane"), 0, 0));
    ASSERT_FALSE(r.raised) << r.error_message;
    // An interpreter run starts with a "DEBUG: lhs" line; a compiled one prints only the closing
    // report.
    EXPECT_EQ(r.console, "size_x = 2 res = 1\nx_opt[0] = 1.000000\nx_opt[1] = 2.000000\n");
    EXPECT_EQ(compiled_calls.context.stack_pos, 8);
    EXPECT_EQ(compiled_calls.context.lhs, 3);
    // The compiled function has no input count of its own, so the 2 can only come from the first
    // command.
    EXPECT_EQ(compiled_calls.context.rhs, 2);
    EXPECT_EQ(compiled_calls.context.fn_ref, 1);
}

TEST_F(Resolution, StringThatCannotBeFetchedIsNoFunction)
{
    // Longer than the host's data area: getrhsvar_ refuses it.
    const CallResult r =
        cobyla(args(Value::row({1, 2}), Value::str(std::string(70000, 'a')), 0));
    EXPECT_EQ(r.console, no_function);
    EXPECT_TRUE(r.raised);
    EXPECT_TRUE(r.outputs.empty());
    // The fetch fails before there is a name, so the host's links are never asked, although the
    // message is the same as for an unknown name.
    EXPECT_TRUE(host.dynlink_lookups().empty());
}

// GetFunctionPtr with a table of several rows, driven directly.
extern "C" int entry_alpha(int, int, double *, double *, double *, void *) { return 1; }
// The tests compare the addresses of these entries and never call them. Different return values
// also keep a linker that folds identical functions from giving two of them one address.
extern "C" int entry_beta(int, int, double *, double *, double *, void *) { return 2; }
extern "C" int entry_delta(int, int, double *, double *, double *, void *) { return 4; }
extern "C" int entry_eta(int, int, double *, double *, double *, void *) { return 8; }
extern "C" int interpreter_entry(int, int, double *, double *, double *, void *) { return 9; }

// Rows stand in ascending byte order and the null row marks the end, as no length is passed. A new
// row must go in its sorted place: 0xe9 is 233 unsigned, after 'd' at 100, but would be -23 as a
// signed char and come first.
const compiled_fn_entry several_rows[] = {
    {"alpha", entry_alpha}, {"beta", entry_beta}, {"delta", entry_delta},
    {"\xe9t\xe9", entry_eta},  // sorts last: bytes compare unsigned
    {nullptr, nullptr}};

using GetFunctionPtrFn = decltype(&GetFunctionPtr);

struct TableCase {
    const char *given;
    cobyla_eval_fn expected;            // null: not resolved
    std::vector<std::string> looked_up; // names asked of the host's links
};

void PrintTo(const TableCase &c, std::ostream *os) { *os << c.given; }

class TableLookup : public Resolution, public ::testing::WithParamInterface<TableCase> {};

TEST_P(TableLookup, SearchesTheTableThenTheHostsLinks)
{
    const TableCase &c = GetParam();
    // "charlie" is not in the table and would sort between "beta" and "delta", so it can only be
    // resolved through the host's links.
    host.link("charlie", compiled_plane);
    const auto get = reinterpret_cast<GetFunctionPtrFn>(host.symbol("GetFunctionPtr"));
    ASSERT_NE(get, nullptr);
    cobyla_eval_fn got = nullptr;
    // -7 is no valid count or position, so any write to these variables shows.
    int fn_ref = -7, lhs = -7, rhs = -7;
    // GetFunctionPtr reads its argument from the current call frame, so it has to run inside one;
    // here the string is argument 1.
    const CallResult r = host.run_in_frame({Value::str(c.given)}, 1, [&] {
        got = get("cobyla_f", 1, several_rows, interpreter_entry, &fn_ref, &lhs, &rhs);
    });
    EXPECT_EQ(got, c.expected);
    // An empty list for a name in the table proves that the table is searched first and that a hit
    // ends the search.
    EXPECT_EQ(host.dynlink_lookups(), c.looked_up);
    EXPECT_EQ(r.raised, c.expected == nullptr);
    EXPECT_EQ(fn_ref, -7);  // a string leaves the counts alone
    EXPECT_EQ(lhs, -7);
    EXPECT_EQ(rhs, -7);
}

// "bet" and "\xe9" are prefixes of table names and must not match, while "beta and more" is cut at
// the blank and does.
INSTANTIATE_TEST_SUITE_P(
    Rows, TableLookup,
    ::testing::Values(TableCase{"alpha", entry_alpha, {}},
                      TableCase{"beta and more", entry_beta, {}},
                      TableCase{"delta", entry_delta, {}},
                      TableCase{"charlie", compiled_plane, {"charlie"}},
                      TableCase{"bet", nullptr, {"bet"}},
                      TableCase{"zeta", nullptr, {"zeta"}},
                      TableCase{"\xe9t\xe9", entry_eta, {}},
                      TableCase{"\xe9", nullptr, {"\xe9"}}));

TEST_F(Resolution, InterpreterFunctionYieldsTheGivenEntryAndItsCounts)
{
    const auto get = reinterpret_cast<GetFunctionPtrFn>(host.symbol("GetFunctionPtr"));
    ASSERT_NE(get, nullptr);
    const Value f = objective([](const std::vector<double> &) {
        // 3 inputs and 2 outputs differ, so swapping lhs and rhs would be noticed.
        return result(1, Value::empty());
    }, 3, 2);
    cobyla_eval_fn got = nullptr;
    int fn_ref = -7, lhs = -7, rhs = -7;
    // The function is argument 2 behind a scalar, so reading the wrong position would find a
    // number and fail.
    const CallResult r = host.run_in_frame({Value::scalar(0), f}, 1, [&] {
        got = get("cobyla_f", 2, several_rows, interpreter_entry, &fn_ref, &lhs, &rhs);
    });
    EXPECT_FALSE(r.raised);
    EXPECT_EQ(got, interpreter_entry);
    EXPECT_EQ(lhs, 2);
    EXPECT_EQ(rhs, 3);
    // Only a valid position is required; the exact value is left open.
    EXPECT_GE(fn_ref, 1);
    EXPECT_TRUE(host.dynlink_lookups().empty());
}

}  // namespace
}  // namespace gwtest
