// libFuzzer target for the cobyla command, run through the standalone
// host as the interpreter runs it: the gateway library is loaded by path
// and called with random argument and output counts and random values at
// every position.
//
// Input layout (byte_reader.h; a missing byte reads as 0):
//   argument count  1 byte: b % 16 below 10 gives 0..9, otherwise 7;
//                   b / 16 of 12 to 15 makes the host's 5th, 3rd, 2nd or
//                   1st variable allocation of the command fail
//   output count    1 byte: {1, 2, 3, 3, 3, 0, 4, 2}[b % 8]
//   per argument    a kind byte: below 8 the kind that position expects
//                   (a real vector, a function or a compiled name, m, the
//                   radii, the level, the limit), else a scalar of a
//                   special value, a real matrix of random shape, an empty
//                   0x0, a 0x3 or 3x0, a string, a function, a compiled
//                   name, a matrix of special values; then its content.
//   A function takes a script: a length byte and that many bytes, one
//   per evaluation, choosing an ordinary answer or a hostile one (a
//   failure, a stop request, outputs of the wrong kind or size, NaN, Inf,
//   too few outputs, a nested cobyla call). Past its script a function
//   answers ordinarily and asks to stop after 2000 evaluations.
//
// Checked beyond crashes and sanitizer reports: a wrong count of
// arguments or outputs is refused before any argument is read; a command
// either gives no outputs or exactly the ones asked for, output 1 being a
// column of the start's size, of finite values, output 2 a result code
// -2..5 (the command refuses what would give -3..-7) and output 3 a count
// within the limit; a start that is not finite is refused before any
// evaluation; argument 1 is left as it was (also when the
// host runs out of memory for a variable); a compiled
// function sees its own n and m and a context whose stack_pos is 8.
#include <dlfcn.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "fuzz_check.h"
#include "standalone_host.h"
#include "tamrigate.h"

using standalone::CallResult;
using standalone::Function;
using standalone::Outcome;
using standalone::Value;

const char *const fuzz_target_name = "gateway_fuzz";

namespace {

constexpr int evaluation_cap = 2000;

double special(fuzz::byte_reader &in)
{
    static const double table[] = {0.0, -0.0, 1.0, -1.0, 0.7, 2.5, 1e308, -1e308, 4.9e-324,
                                   2147483648.0, -2147483649.0, 2147483647.0, 3.0, 1e-6};
    const unsigned k = in.byte() % 18;
    if (k < 14)
        return table[k];
    switch (k) {
    case 14: return std::nan("");
    case 15: return INFINITY;
    case 16: return -INFINITY;
    default: return in.f64();
    }
}

double from_table(fuzz::byte_reader &in, std::initializer_list<double> table)
{
    const unsigned k = in.byte() % (table.size() + 2);
    if (k < table.size())
        return table.begin()[k];
    return special(in);
}

Value real_matrix(fuzz::byte_reader &in, int rows, int cols)
{
    std::vector<double> values(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    for (double &v : values)
        v = in.empty() ? 0.5 : special(in);
    return Value::real(rows, cols, std::move(values));
}

Value start_point(fuzz::byte_reader &in)
{
    const unsigned shape = in.byte();
    const int count = shape % 6;
    switch ((shape / 6) % 4) {
    case 0: return real_matrix(in, 1, count);
    case 1: return real_matrix(in, count, 1);
    case 2: return real_matrix(in, count > 0 ? 2 : 0, count);
    default: {
        std::vector<double> v;
        for (int i = 0; i < count; ++i)
            v.push_back(from_table(in, {0.0, 1.0, -1.0, 0.5}));
        return Value::row(std::move(v));
    }
    }
}

// One evaluation of the ordinary problem: a bowl and a disc, with twenty
// constraint values so that any m up to 20 finds enough.
Outcome ordinary(const std::vector<double> &x, double stop = 0.0)
{
    double f = 0.0, r = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        f += (x[i] - 0.5 * double(i)) * (x[i] - 0.5 * double(i));
        r += x[i] * x[i];
    }
    std::vector<double> c(20);
    for (std::size_t k = 0; k < c.size(); ++k)
        c[k] = double(k + 1) - r;
    return Outcome::values({Value::scalar(f), Value::column(std::move(c)), Value::scalar(stop)});
}

standalone::Host *live_host = nullptr;
int nesting = 0;

// The arguments of a small, correct nested run.
std::vector<Value> nested_arguments();

Value function_value(fuzz::byte_reader &in)
{
    const int inputs = std::vector<int>{1, 1, 1, 3, 0, 2, 4, 1}[in.byte() % 8];
    const int outputs = std::vector<int>{3, 3, 3, 3, 1, 2, 4, 0}[in.byte() % 8];
    const std::size_t length = in.byte() % 48;
    auto script = std::make_shared<std::vector<std::uint8_t>>();
    for (std::size_t i = 0; i < length && !in.empty(); ++i)
        script->push_back(in.byte());
    auto calls = std::make_shared<int>(0);
    return Value::fn(Function{inputs, outputs, [script, calls](const std::vector<Value> &args) {
        const int call = ++*calls;
        static const std::vector<double> no_point;
        const std::vector<double> &x =
            (!args.empty() && args[0].kind == Value::Kind::real) ? args[0].values : no_point;
        if (call > evaluation_cap)
            return ordinary(x, 1.0);
        if (static_cast<std::size_t>(call) > script->size())
            return ordinary(x);
        Outcome o = ordinary(x);
        const std::uint8_t b = (*script)[static_cast<std::size_t>(call - 1)];
        switch (b % 24) {
        case 10: return Outcome::failure("fuzz: failure");
        case 11: o.outputs[2] = Value::scalar(std::vector<double>{1, 2.5, -1, NAN, 0.7}[b / 24 % 5]); break;
        case 12: o.outputs[0] = Value::str("not a number"); break;
        case 13: o.outputs[0] = Value::empty(); break;
        case 14: o.outputs[1] = Value::column({1.0, -1.0}); break;
        case 15: o.outputs[1] = Value::str("c"); break;
        case 16: o.outputs[2] = Value::empty(); break;
        case 17: o.outputs[2] = Value::fn(Function{}); break;
        case 18: o.outputs[0] = Value::scalar(NAN); break;
        case 19:
            o.outputs[0] = Value::scalar(-INFINITY);
            o.outputs[1] = Value::column(std::vector<double>(20, -INFINITY));
            break;
        case 20:
            if (nesting == 0 && live_host != nullptr) {
                ++nesting;
                live_host->call("cobyla", nested_arguments(), 3);
                --nesting;
            }
            break;
        case 21: o.outputs.resize(1); break;
        case 22: o.outputs[0] = Value::real(2, 2, {3.0, 1.0, 2.0, 4.0}); break;
        case 23: o.outputs[1] = Value::real(0, 3, {}); break;
        default: break;
        }
        return o;
    }});
}

// Compiled evaluation functions linked into the host.
int compiled_calls = 0;
int compiled_n = -1;  // n and m of the running command's compiled run
int compiled_m = -1;

// A compiled function writes all m constraint values: past this m (the
// arguments make any m up to 2^31 - 1 possible) it asks to stop at its
// first call, so that a huge m costs one evaluation, not a long run.
constexpr int large_m = 100000;

void check_compiled_call(int n, int m, void *user_data)
{
    ++compiled_calls;
    if (compiled_n < 0) {
        compiled_n = n;
        compiled_m = m;
    }
    CHECK(n == compiled_n && m == compiled_m);
    CHECK(user_data != nullptr);
    CHECK(static_cast<const bridge_context *>(user_data)->stack_pos == 8);
}

int compiled_disc(int n, int m, double *x, double *f, double *con, void *user_data)
{
    check_compiled_call(n, m, user_data);
    double r = 0.0;
    *f = 0.0;
    for (int i = 0; i < n; ++i) {
        *f += (x[i] - 1.0) * (x[i] - 1.0);
        r += x[i] * x[i];
    }
    for (int k = 0; k < m; ++k)
        con[k] = double(k + 1) - r;
    return compiled_calls > evaluation_cap || m > large_m;
}

int compiled_stop_third(int n, int m, double *x, double *f, double *con, void *user_data)
{
    compiled_disc(n, m, x, f, con, user_data);
    return compiled_calls >= 3 ? -7 : 0;
}

int compiled_nan(int n, int m, double *, double *f, double *con, void *user_data)
{
    check_compiled_call(n, m, user_data);
    *f = std::nan("");
    for (int k = 0; k < m; ++k)
        con[k] = (k % 2) ? INFINITY : std::nan("");
    return compiled_calls > evaluation_cap || m > large_m;
}

Value compiled_name(fuzz::byte_reader &in)
{
    static const char *names[] = {"disc", "stop_third", "nan_values", "disc with more words",
                                  " disc", "", "no_such_function", "DISC", "disc\t"};
    const unsigned k = in.byte() % 11;
    if (k < 9)
        return Value::str(names[k]);
    if (k == 9)
        return Value::str("disc" + std::string(70, 'x'));
    return Value::str(in.text(24));
}

Value natural(fuzz::byte_reader &in, int position)
{
    switch (position) {
    case 1: return start_point(in);
    case 2: return (in.byte() % 3 == 0) ? compiled_name(in) : function_value(in);
    case 3: return Value::scalar(from_table(in, {0, 1, 2, 3, 2.9, -0.5, 20, 1}));
    case 4: return Value::scalar(from_table(in, {0.5, 1.0, 0.1, 1e-3, 2.0}));
    case 5: return Value::scalar(from_table(in, {1e-6, 1e-3, 0.0, 1e-12, 0.5}));
    case 6: return Value::scalar(from_table(in, {0, 0, 1, 2, 3, 4, -1}));
    default: return Value::scalar(from_table(in, {50, 200, 2000, 0, 1, -5, 7.9}));
    }
}

Value argument(fuzz::byte_reader &in, int position)
{
    const unsigned kind = in.byte() % 16;
    if (kind < 8)
        return natural(in, position);
    switch (kind) {
    case 8: return Value::scalar(special(in));
    case 9: {
        const unsigned shape = in.byte();
        return real_matrix(in, shape % 4, (shape / 4) % 4);
    }
    case 10: return Value::empty();
    case 11: return (in.byte() % 2) ? Value::real(0, 3, {}) : Value::real(3, 0, {});
    case 12: return Value::str(in.text(16));
    case 13: return function_value(in);
    case 14: return compiled_name(in);
    default: {
        const unsigned shape = in.byte();
        return real_matrix(in, 1 + shape % 3, 1 + (shape / 3) % 3);
    }
    }
}

std::vector<Value> nested_arguments()
{
    Value f = Value::fn(Function{1, 3, [](const std::vector<Value> &args) {
        return ordinary(args.at(0).values);
    }});
    return {Value::row({1.0, 1.0}), f, Value::scalar(1), Value::scalar(0.5),
            Value::scalar(1e-3), Value::scalar(0), Value::scalar(100)};
}

int to_int32(double v)
{
    if (v > -2147483649.0 && v < 2147483648.0)
        return static_cast<int>(v);
    return INT_MIN;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Kept open for the whole campaign, so that each input's host finds
    // the library loaded (and its module-level state as the last input
    // left it, as in a long interpreter session).
    if (dlopen(TAMRIGATE_LIBRARY, RTLD_NOW | RTLD_LOCAL) == nullptr)
        fail(dlerror());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::byte_reader in(data, size);
    const unsigned first = in.byte();
    const unsigned count_byte = first % 16;
    const int argc = count_byte < 10 ? int(count_byte) : 7;
    const int failing_allocation = std::vector<int>{5, 3, 2, 1}[(first / 16) % 4];
    const bool fail_an_allocation = first / 16 >= 12;
    const int lhs = std::vector<int>{1, 2, 3, 3, 3, 0, 4, 2}[in.byte() % 8];
    std::vector<Value> args;
    for (int p = 1; p <= argc; ++p)
        args.push_back(argument(in, p));
    // The solver's memory grows with m, as it must: an m of many millions
    // would only measure the machine. Such an m becomes one of 10^5 and a
    // little more (still far beyond what the functions return).
    if (argc >= 3 && args[2].kind == Value::Kind::real && !args[2].values.empty()) {
        double &m = args[2].values[0];
        if (m > 1e5 && m < 2147483648.0)
            m = 1e5 + std::fmod(m, 100.0);
    }

    standalone::Host host;
    if (!host.load_interface(TAMRIGATE_LIBRARY, "tamrigate_", {"cobyla"}).empty())
        fail("cannot load the gateway");
    host.link("disc", compiled_disc);
    host.link("stop_third", compiled_stop_third);
    host.link("nan_values", compiled_nan);
    live_host = &host;
    compiled_calls = 0;
    compiled_n = compiled_m = -1;

    if (fail_an_allocation)
        host.fail_allocation(failing_allocation);

    const std::vector<Value> given = args;
    const CallResult r = host.call("cobyla", args, lhs);
    live_host = nullptr;

    if (argc != 7 || lhs < 1 || lhs > 3) {
        CHECK(r.outputs.empty());
        CHECK(r.variable_reads == 0);
        CHECK(host.function_calls().empty());
        return 0;
    }
    CHECK(!r.arguments_after.empty());
    CHECK(r.arguments_after[0] == given[0]);
    if (r.outputs.empty())
        return 0;
    CHECK(!r.raised);
    CHECK(static_cast<int>(r.outputs.size()) == lhs);
    const Value &x0 = given[0];
    CHECK(x0.kind == Value::Kind::real);
    const int n = x0.rows * x0.cols;
    const Value &x = r.outputs[0];
    CHECK(x.kind == Value::Kind::real && x.rows == n && x.cols == 1);
    for (int i = 0; i < n; ++i) {
        CHECK(std::isfinite(x0.values.at(i)));
        CHECK(std::isfinite(x.values.at(i)));
    }
    if (lhs >= 2) {
        const Value &res = r.outputs[1];
        CHECK(res.kind == Value::Kind::real && res.rows == 1 && res.cols == 1);
        const double code = res.values.at(0);
        CHECK(code >= -2 && code <= 5 && code == std::floor(code));
    }
    if (lhs >= 3) {
        const Value &evals = r.outputs[2];
        CHECK(evals.kind == Value::Kind::real && evals.rows == 1 && evals.cols == 1);
        const double count = evals.values.at(0);
        const Value &limit_arg = given[6];
        CHECK(limit_arg.kind == Value::Kind::real && !limit_arg.values.empty());
        const int limit = to_int32(limit_arg.values[0]);
        CHECK(count >= 0 && count <= (limit > 1 ? limit : 1));
        if (n == 0)
            CHECK(count == 0);
    }
    return 0;
}
