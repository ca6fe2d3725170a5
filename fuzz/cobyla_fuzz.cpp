// libFuzzer target for the solver's entry points cobyla() (through
// tamri_cobyla(), to capture its messages) and tamri_minimize().
//
// Input layout (byte_reader.h; a missing byte reads as 0):
//   n          1 byte b, n = b % 22 - 1          (-1 .. 20); b >= 250 also
//              passes a null pointer: x, max_evals or eval_fn for
//              (b - 250) % 3 = 0, 1, 2
//   m          1 byte, m = b % 22 - 1            (-1 .. 20)
//   verbosity  1 byte, b % 7 - 1                 (-1 .. 5)
//   limit      2 bytes v: INT_MIN when v = 0xffff, v % 3000 - 3 when
//              v >= 0xf000, else v % 300 - 3 (short runs are the most)
//   rho_initial, rho_final, then n start coordinates: each a selector
//              byte, followed by 8 raw bytes when it selects "raw"; a
//              selector from 224 (from 240 for a coordinate) picks a value
//              the solver must refuse or survive: infinite, NaN, zero of
//              either sign, negative, subnormal, huge, or raw bits as
//              they come
//   then, per evaluation: a control byte (< 4 asks to stop, with one of
//              four nonzero codes) and for the objective and each
//              constraint a value byte (an ordinary value, NaN, +-Inf,
//              huge, tiny, zero, raw bytes, or left unwritten). Once the
//              input is used up every evaluation is ordinary.
// "Ordinary" values come from a smooth problem in x, so runs make real
// progress between the hostile values.
//
// Checked beyond crashes and sanitizer reports: a null pointer, a radius
// or a start that the rules of cobyla.h refuse ends the call with the
// code of the first broken rule, no evaluation, x untouched and a count
// of 0; otherwise the count stored through max_evals equals the number
// of callback calls and never exceeds max(limit, 1); the callback sees
// its arguments unchanged and only finite points; the returned point is
// finite; the result is one of -7..5, 3 exactly when the callback asked
// to stop (and then on the last call), 1 only with the limit used up, 0,
// 2 and 5 only after the initial simplex; a one-evaluation run returns the
// start point; nothing is printed at verbosity <= 0. Every run made is
// made again by tamri_minimize() with the same values, which must agree
// (check_binding_entry). The limit bounds
// every run, whatever the values (libFuzzer's -timeout catches a run that
// does not end).
#include <algorithm>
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
#include "tamri/cobyla.h"
#include "console.h"

const char *const fuzz_target_name = "cobyla_fuzz";

namespace {

double raw_finite(fuzz::byte_reader &in, double fallback)
{
    const double v = in.f64();
    return std::isfinite(v) ? v : fallback;
}

// Values for a selector byte from 224: what the rules refuse, their
// edges, and huge or tiny values that they accept.
double pick_hostile(fuzz::byte_reader &in, unsigned k)
{
    static const double table[] = {INFINITY, -INFINITY, NAN, -NAN, 0.0, -0.0, -0.5, -1e-300,
                                   -4.9e-324, -DBL_MAX, DBL_MAX, 1e308, 4.9e-324,
                                   2.2250738585072014e-308, 1e-320, 1e154};
    if (k < 16)
        return table[k];
    return in.f64();
}

double pick_rho_initial(fuzz::byte_reader &in)
{
    static const double table[] = {0.5, 1.0, 0.1, 1e-3, 10.0, 1e3, 1e-300, 4.9e-324, 1e300, DBL_MAX};
    const unsigned b = in.byte();
    if (b >= 224)
        return pick_hostile(in, b - 224);
    const unsigned k = b % 12;
    if (k < 10)
        return table[k];
    const double v = std::fabs(raw_finite(in, 0.5));
    return v > 0 ? v : 0.5;
}

double pick_rho_final(fuzz::byte_reader &in, double rho_initial)
{
    const unsigned b = in.byte();
    if (b >= 224)
        return pick_hostile(in, b - 224);
    const unsigned k = b % 12;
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
    const unsigned b = in.byte();
    if (b >= 240)
        return pick_hostile(in, b - 240);
    const unsigned k = b % 16;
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
    bool nonfinite_point = false;
    std::vector<double> points = {};  // every point evaluated, one after another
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
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(x[i]))
            s->nonfinite_point = true;
    s->points.insert(s->points.end(), x, x + n);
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

bool all_finite(const std::vector<double> &v)
{
    for (double d : v)
        if (!std::isfinite(d))
            return false;
    return true;
}

// Whether the call breaks one of the preconditions of cobyla.h (n == 0
// counting as one), and then in *code the code of the first it breaks.
bool refused(int n, int m, int null_pointer, double rho_initial, double rho_final,
             const std::vector<double> &start, int *code)
{
    if (null_pointer == 1)
        *code = COBYLA_NULL_ARGUMENT;
    else if (n == 0)
        *code = COBYLA_NORMAL_RETURN;
    else if (n < 0 || m < 0)
        *code = COBYLA_BAD_DIMENSIONS;
    else if (null_pointer == 0 || null_pointer == 2)
        *code = COBYLA_NULL_ARGUMENT;
    else if (!(std::isfinite(rho_initial) && rho_initial > 0.0))
        *code = COBYLA_BAD_RHO_INITIAL;
    else if (!(std::isfinite(rho_final) && rho_final >= 0.0))
        *code = COBYLA_BAD_RHO_FINAL;
    else if (!all_finite(start))
        *code = COBYLA_BAD_START;
    else if (std::any_of(start.begin(), start.end(),
                         [&](double v) { return v + rho_initial == v; }))
        *code = COBYLA_RHO_TOO_SMALL;
    else
        return false;
    return true;
}

// tamri_minimize() on a run that cobyla() made, with the same values:
// its own refusals of a first radius below TAMRI_MIN_RADIUS and of a
// negative limit; with a limit and radii that both accept, the same
// points, count, result point, messages and code.
void check_binding_entry(fuzz::byte_reader &replay, int n, int m, int verbosity, int limit,
                         double rho_initial, double rho_final, const std::vector<double> &start,
                         int classic, const std::vector<double> &classic_x,
                         const run_state &classic_run, const std::string &classic_printed)
{
    std::vector<double> x = start;
    run_state s{&replay, n, m, x.data()};
    tamri_settings settings;
    tamri_default_settings(&settings);
    settings.rho_initial = rho_initial;
    settings.rho_final = rho_final;
    settings.max_evals = limit;
    settings.verbosity = verbosity;
    settings.message_fn = console::print_text;
    tamri_outcome out;
    console::capture_begin();
    const int result = tamri_minimize(n, m, x.data(), evaluate, &s, &settings, &out);
    const std::string printed = console::capture_end();
    CHECK(!s.bad_arguments);
    if (rho_initial < TAMRI_MIN_RADIUS || limit < 0) {
        CHECK(result == (rho_initial < TAMRI_MIN_RADIUS ? COBYLA_RHO_INITIAL_BELOW_MIN
                                                        : COBYLA_BAD_MAX_EVALS));
        CHECK(s.calls == 0 && out.evaluations == 0);
        CHECK(same_bits(start, x.data()));
        return;
    }
    CHECK(result >= COBYLA_NORMAL_RETURN && result <= COBYLA_NONFINITE_RESULT);
    CHECK(!s.nonfinite_point);
    CHECK(all_finite(x));
    CHECK(out.evaluations == s.calls);
    if (result == COBYLA_NONFINITE_RESULT)
        CHECK(!(std::isfinite(out.f) && std::isfinite(out.maxcv)));
    if (limit == 0)
        return;  // the default limit there, one evaluation here
    CHECK(s.points.size() == classic_run.points.size() &&
          same_bits(classic_run.points, s.points.data()));
    CHECK(same_bits(classic_x, x.data()));
    CHECK(result == classic);
    CHECK(printed == classic_printed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::byte_reader in(data, size);
    const unsigned n_byte = in.byte();
    const int n = n_byte % 22 - 1;
    const int null_pointer = n_byte >= 250 ? int(n_byte - 250) % 3 : -1;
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

    // The same evaluations again for tamri_minimize() below.
    fuzz::byte_reader replay = in;
    run_state s{&in, n, m, x.data()};
    int evals = limit;
    console::capture_begin();
    const int result = tamri_cobyla(n, m, null_pointer == 0 ? nullptr : x.data(), rho_initial,
                                    rho_final, verbosity, null_pointer == 1 ? nullptr : &evals,
                                    null_pointer == 2 ? nullptr : evaluate, &s,
                                    console::print_text, nullptr);
    const std::string printed = console::capture_end();

    CHECK(result >= COBYLA_RHO_TOO_SMALL && result <= COBYLA_NONFINITE_RESULT);
    CHECK(!s.bad_arguments);
    if (verbosity <= 0)
        CHECK(printed.empty());
    int early_code = 0;
    if (refused(n, m, null_pointer, rho_initial, rho_final, start, &early_code)) {
        CHECK(result == early_code);
        CHECK(s.calls == 0);
        CHECK(evals == (null_pointer == 1 ? limit : 0));
        CHECK(same_bits(start, x.data()));
        if (verbosity >= 1)
            CHECK(!printed.empty());
        return 0;
    }
    const int allowed = limit > 1 ? limit : 1;
    CHECK(result >= COBYLA_NORMAL_RETURN);  // no early exit once the checks pass
    CHECK(!s.nonfinite_point);
    CHECK(all_finite(x));
    CHECK(evals == s.calls);
    CHECK(evals >= 1 && evals <= allowed);
    CHECK((result == COBYLA_USER_STOP) == (s.stop_call != 0));
    if (s.stop_call != 0)
        CHECK(s.stop_call == evals);
    if (result == COBYLA_EVAL_LIMIT)
        CHECK(evals == allowed);
    if (result == COBYLA_NORMAL_RETURN || result == COBYLA_ROUNDING_DAMAGE ||
        result == COBYLA_NONFINITE_RESULT)
        CHECK(evals >= n + 1);
    if (evals == 1)
        CHECK(same_bits(start, x.data()));
    check_binding_entry(replay, n, m, verbosity, limit, rho_initial, rho_final, start, result,
                        x, s, printed);
    return 0;
}
