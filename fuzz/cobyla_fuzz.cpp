// libFuzzer target for the solver's entry point cobyla().
//
// Input layout (byte_reader.h; a missing byte reads as 0):
//   n          1 byte, n = b % 22 - 1            (-1 .. 20)
//   m          1 byte, m = b % 22 - 1            (-1 .. 20)
//   verbosity  1 byte, b % 7 - 1                 (-1 .. 5)
//   limit      2 bytes v: INT_MIN when v = 0xffff, v % 3000 - 3 when
//              v >= 0xf000, else v % 300 - 3 (short runs are the most)
//   rho_initial, rho_final, then n start coordinates: each a selector
//              byte, followed by 8 raw bytes when it selects "raw"
//   then, per evaluation: a control byte (< 4 asks to stop, with one of
//              four nonzero codes) and for the objective and each
//              constraint a value byte (an ordinary value, NaN, +-Inf,
//              huge, tiny, zero, raw bytes, or left unwritten). Once the
//              input is used up every evaluation is ordinary.
// "Ordinary" values come from a smooth problem in x, so runs make real
// progress between the hostile values.
//
// Checked beyond crashes and sanitizer reports: the count stored through
// max_evals equals the number of callback calls and never exceeds
// max(limit, 1); the callback sees its arguments unchanged; the result is
// one of -2..3, 3 exactly when the callback asked to stop (and then on the
// last call), 1 only with the limit used up, 0 and 2 only after the
// initial simplex; a one-evaluation run returns the start point; nothing
// is printed at verbosity <= 0. The limit bounds every run, whatever the
// values (libFuzzer's -timeout catches a run that does not end).
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "byte_reader.h"
#include "fuzz_check.h"
#include "cobyla.h"
#include "console.h"

const char *const fuzz_target_name = "cobyla_fuzz";

namespace {

double raw_finite(fuzz::byte_reader &in, double fallback)
{
    const double v = in.f64();
    return std::isfinite(v) ? v : fallback;
}

double pick_rho_initial(fuzz::byte_reader &in)
{
    static const double table[] = {0.5, 1.0, 0.1, 1e-3, 10.0, 1e3, 1e-300, 4.9e-324, 1e300, DBL_MAX};
    const unsigned k = in.byte() % 12;
    if (k < 10)
        return table[k];
    const double v = std::fabs(raw_finite(in, 0.5));
    return v > 0 ? v : 0.5;
}

double pick_rho_final(fuzz::byte_reader &in, double rho_initial)
{
    const unsigned k = in.byte() % 12;
    switch (k) {
    case 0: return 0.0;
    case 1: return 1e-3;
    case 2: return 1e-12;
    case 3: return rho_initial;
    case 4: return 2.0 * rho_initial;
    case 5: return 0.5 * rho_initial;
    case 6: return 1e-300;
    case 7: return 4.9e-324;
    case 8: return DBL_MAX;
    case 9: case 10: return 1e-6;
    default: return std::fabs(raw_finite(in, 1e-6));
    }
}

double pick_coordinate(fuzz::byte_reader &in)
{
    static const double table[] = {0.0, 1.0, -1.0, 0.5, -2.5, 100.0, -1e-3,
                                   1e300, -1e300, 4.9e-324, -0.0, 1e-200};
    const unsigned k = in.byte() % 16;
    if (k < 12)
        return table[k];
    switch (k) {
    case 12: return std::nan("");
    case 13: return INFINITY;
    case 14: return -INFINITY;
    default: return in.f64();
    }
}

// A smooth problem: a weighted quadratic bowl, linear and quadratic
// constraints that the bowl's centre violates for some k.
double ordinary_objective(int n, const double *x)
{
    double f = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = x[i] - 0.25 * double(i % 4);
        f += double(1 + i % 3) * d * d;
    }
    return f;
}

double ordinary_constraint(int n, int k, const double *x)
{
    double s = 1.0 + 0.5 * double(k % 3);
    for (int i = 0; i < n; ++i) {
        const double a = double((i + k) % 5) - 2.0;
        s -= (k % 2 == 0) ? a * x[i] : 0.25 * x[i] * x[i];
    }
    return s;
}

struct run_state {
    fuzz::byte_reader *in;
    int n;
    int m;
    double *x;
    int calls = 0;
    int stop_call = 0;  // the call that asked to stop
    bool bad_arguments = false;
};

void store(fuzz::byte_reader &in, double *place, double ordinary)
{
    if (in.empty()) {
        *place = ordinary;
        return;
    }
    const unsigned k = in.byte() % 24;
    switch (k) {
    case 10: *place = std::nan(""); break;
    case 11: *place = INFINITY; break;
    case 12: *place = -INFINITY; break;
    case 13: *place = 1e300; break;
    case 14: *place = -1e300; break;
    case 15: *place = DBL_MAX; break;
    case 16: *place = -DBL_MAX; break;
    case 17: *place = 4.9e-324; break;
    case 18: *place = -4.9e-324; break;
    case 19: *place = in.f64(); break;
    case 20: break;  // left as the solver's storage holds it
    case 21: *place = 0.0; break;
    case 22: *place = -0.0; break;
    case 23: *place = ordinary * 1e200; break;
    default: *place = ordinary; break;
    }
}

int evaluate(int n, int m, double *x, double *f, double *con, void *user_data)
{
    auto *s = static_cast<run_state *>(user_data);
    ++s->calls;
    if (n != s->n || m != s->m || x != s->x)
        s->bad_arguments = true;
    CHECK(s->stop_call == 0);  // no call after a stop request
    fuzz::byte_reader &in = *s->in;
    if (!in.empty()) {
        const unsigned control = in.byte();
        if (control < 4) {
            static const int codes[] = {1, -1, INT_MIN, 7};
            s->stop_call = s->calls;
            return codes[control];
        }
    }
    store(in, f, ordinary_objective(n, x));
    for (int k = 0; k < m; ++k)
        store(in, &con[k], ordinary_constraint(n, k, x));
    return 0;
}

bool same_bits(const std::vector<double> &a, const double *b)
{
    return a.empty() || std::memcmp(a.data(), b, a.size() * sizeof(double)) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::byte_reader in(data, size);
    const int n = in.byte() % 22 - 1;
    const int m = in.byte() % 22 - 1;
    const int verbosity = in.byte() % 7 - 1;
    const unsigned raw_limit = in.u16();
    const int limit = raw_limit == 0xffff   ? INT_MIN
                      : raw_limit >= 0xf000 ? int(raw_limit % 3000) - 3
                                            : int(raw_limit % 300) - 3;
    const double rho_initial = pick_rho_initial(in);
    const double rho_final = pick_rho_final(in, rho_initial);
    std::vector<double> start(n > 0 ? n : 0);
    for (double &v : start)
        v = pick_coordinate(in);
    std::vector<double> x = start;

    run_state s{&in, n, m, x.data()};
    int evals = limit;
    console::capture_begin();
    const int result = cobyla(n, m, x.data(), rho_initial, rho_final, verbosity, &evals,
                              evaluate, &s);
    const std::string printed = console::capture_end();

    CHECK(result >= COBYLA_BAD_DIMENSIONS && result <= COBYLA_USER_STOP);
    CHECK(!s.bad_arguments);
    if (verbosity <= 0)
        CHECK(printed.empty());
    if (n == 0 || n < 0 || m < 0) {
        CHECK(result == (n == 0 ? COBYLA_NORMAL_RETURN : COBYLA_BAD_DIMENSIONS));
        CHECK(evals == 0 && s.calls == 0);
        CHECK(same_bits(start, x.data()));
        return 0;
    }
    const int allowed = limit > 1 ? limit : 1;
    CHECK(result != COBYLA_OUT_OF_MEMORY);
    CHECK(evals == s.calls);
    CHECK(evals >= 1 && evals <= allowed);
    CHECK((result == COBYLA_USER_STOP) == (s.stop_call != 0));
    if (s.stop_call != 0)
        CHECK(s.stop_call == evals);
    if (result == COBYLA_EVAL_LIMIT)
        CHECK(evals == allowed);
    if (result == COBYLA_NORMAL_RETURN || result == COBYLA_ROUNDING_DAMAGE)
        CHECK(evals >= n + 1);
    if (evals == 1)
        CHECK(same_bits(start, x.data()));
    return 0;
}
