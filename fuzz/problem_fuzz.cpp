// libFuzzer target for the problem layer (tamri::solve):
// bounds crossed, infinite or NaN, empty and duplicate rows of A and
// A_eq, equalities only, hostile values from the evaluation, stops and
// exceptions from the callables, scaling.
//
// Input layout (byte_reader.h; a missing byte reads as 0):
//   n          1 byte, b % 9                     (0 .. 8; 0 is refused)
//   flags      1 byte: bit 0 lower bounds, bit 1 upper bounds, bit 2
//              typical_x, bit 3 scale_by_bounds, bit 4 check_values,
//              bit 5 honor_bounds, bit 6 scale_values
//   bounds     per variable and bound present: a value byte (table)
//   rows       1 byte, b % 5 rows of A; each: 1 byte, b % 8 == 7 repeats
//              the previous row, else n coefficient bytes and one of b
//   rows_eq    the same for A_eq (b % 4 rows)
//   nonlinear, nonlinear_eq   1 byte each, b % 5 - 1 (-1 is refused)
//   limit      1 byte, b % 200 - 1 (0 and -1 are refused)
//   tol_con, rho_initial, rho_final   1 byte each (tables; some refused)
//   typical_x  per variable when flagged: a value byte (table)
//   start      per variable: a value byte (table)
//   then, per evaluation: a control byte (0: stop, 1: throw, 2: NaN
//              objective, 3: infinite constraint, 4: leave c unset, else
//              ordinary values of a smooth problem).
//
// Checked beyond crashes and sanitizer reports: solve() refuses exactly
// what check_problem() refuses, before any evaluation; it makes no more
// evaluations than the limit and reports the number it made; the exit
// flag is one of -3..2 with its own sentence, -1 exactly when a callable
// asked to stop, 1 and 2 only at a point feasible within tol_con with a
// finite objective; the objective and violation reported are those of an
// evaluated point within rounding of x, and that violation is the
// largest violation of the user's own constraints there, recomputed here;
// with scaling the first point evaluated is exactly the start; with
// honor_bounds no point evaluated lies outside the bounds; the first
// simplex's points are distinct under any scale (but along a variable
// its held bounds fix, or next to a coordinate too large for the first
// radius).
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "byte_reader.h"
#include "tamri/cobyla.hpp"
#include "fuzz_check.h"
#include "problem/problem_layer.h"

const char *const fuzz_target_name = "problem_fuzz";

namespace {

double pick(fuzz::byte_reader &in)
{
    static const double table[] = {0.0, 1.0, -1.0, 0.5, -2.5, 3.0, -1e-3, 1e3, -1e6, 1e-200,
                                   -0.0, 2.0, 1e300, -1e300, 4.9e-324};
    const unsigned k = in.byte() % 20;
    if (k < 15)
        return table[k];
    switch (k) {
    case 15: return std::nan("");
    case 16: return INFINITY;
    case 17: return -INFINITY;
    default: return in.f64();
    }
}

double pick_from(fuzz::byte_reader &in, const double *table, unsigned count)
{
    const unsigned k = in.byte() % (count + 1);
    return k < count ? table[k] : in.f64();
}

void read_rows(fuzz::byte_reader &in, int n, unsigned most, std::vector<double> &a,
               std::vector<double> &b)
{
    const unsigned rows = in.byte() % (most + 1);
    for (unsigned r = 0; r < rows; ++r) {
        if (r > 0 && in.byte() % 8 == 7) {
            a.insert(a.end(), a.end() - n, a.end());
            b.push_back(b.back());
            continue;
        }
        for (int j = 0; j < n; ++j)
            a.push_back(pick(in));
        b.push_back(pick(in));
    }
}

struct thrown {};

bool same(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The user's largest violation at x, written out from the definitions.
double user_violation(const tamri::problem &p, std::size_t n, const double *x, const double *c,
                      const double *ceq)
{
    std::vector<double> v;
    for (std::size_t i = 0; i < p.lower.size(); ++i)
        if (p.lower[i] != -INFINITY)
            v.push_back(p.lower[i] - x[i]);
    for (std::size_t i = 0; i < p.upper.size(); ++i)
        if (p.upper[i] != INFINITY)
            v.push_back(x[i] - p.upper[i]);
    const std::size_t cols = n;
    for (std::size_t r = 0; r < p.b.size(); ++r) {
        double s = 0.0;
        for (std::size_t j = 0; j < cols; ++j)
            s += p.a[r * cols + j] * x[j];
        v.push_back(s - p.b[r]);
    }
    for (std::size_t r = 0; r < p.b_eq.size(); ++r) {
        double s = 0.0;
        for (std::size_t j = 0; j < cols; ++j)
            s += p.a_eq[r * cols + j] * x[j];
        v.push_back(std::fabs(p.b_eq[r] - s));
    }
    for (int k = 0; k < p.nonlinear; ++k)
        v.push_back(c[k]);
    for (int k = 0; k < p.nonlinear_eq; ++k)
        v.push_back(std::fabs(ceq[k]));
    double worst = 0.0;
    for (double t : v) {
        if (std::isnan(t))
            return t;
        if (t > worst)
            worst = t;
    }
    return worst;
}

struct evaluated {
    std::vector<double> x, c, ceq;
    double f;
};

// Whether every value the layer hands the method for an evaluation is
// finite: f, c, c_eq and each linear row's (an overflow there counts);
// the method takes any other evaluation as failed.
bool every_value_finite(const tamri::problem &p, std::size_t n, const evaluated &e)
{
    if (!std::isfinite(e.f))
        return false;
    for (double v : e.c)
        if (!std::isfinite(v))
            return false;
    for (double v : e.ceq)
        if (!std::isfinite(v))
            return false;
    auto rows_finite = [&](const std::vector<double> &a, const std::vector<double> &b) {
        for (std::size_t r = 0; r < b.size(); ++r) {
            double s = 0.0;
            for (std::size_t j = 0; j < n; ++j)
                s += a[r * n + j] * e.x[j];
            if (!std::isfinite(b[r] - s))
                return false;
        }
        return true;
    };
    return rows_finite(p.a, p.b) && rows_finite(p.a_eq, p.b_eq);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    fuzz::byte_reader in(data, size);
    const int n = in.byte() % 9;
    const unsigned flags = in.byte();
    tamri::problem p;
    if (flags & 1)
        for (int i = 0; i < n; ++i)
            p.lower.push_back(pick(in));
    if (flags & 2)
        for (int i = 0; i < n; ++i)
            p.upper.push_back(pick(in));
    // With n = 0 a row has no coefficients: a and b disagree, as refused.
    read_rows(in, n, 4, p.a, p.b);
    read_rows(in, n, 3, p.a_eq, p.b_eq);
    p.nonlinear = in.byte() % 5 - 1;
    p.nonlinear_eq = in.byte() % 5 - 1;

    tamri::solve_options opts;
    opts.max_evals = in.byte() % 200 - 1;
    static const double tols[] = {1e-6, 0.0, 1e-3, 1.0, -1.0, NAN, INFINITY};
    opts.tol_con = pick_from(in, tols, 7);
    static const double rhos[] = {0.5, 1.0, 1e-3, 10.0, 0.0, -1.0, NAN, 1e-300};
    opts.rho_initial = pick_from(in, rhos, 8);
    static const double finals[] = {1e-6, 1e-3, 0.0, 1.0, -1.0, INFINITY, 1e-12};
    opts.rho_final = pick_from(in, finals, 7);
    if (flags & 4)
        for (int i = 0; i < n; ++i)
            opts.typical_x.push_back(pick(in));
    opts.scale_by_bounds = (flags & 8) != 0;
    opts.check_values = (flags & 16) != 0;
    opts.honor_bounds = (flags & 32) != 0;
    opts.scale_values = (flags & 64) != 0;
    std::vector<double> start;
    for (int i = 0; i < n; ++i)
        start.push_back(pick(in));

    bool refused = false;
    try {
        tamri::check_problem(p, start, opts);
    } catch (const std::invalid_argument &) {
        refused = true;
    }

    const int nc = p.nonlinear > 0 ? p.nonlinear : 0;
    const int nceq = p.nonlinear_eq > 0 ? p.nonlinear_eq : 0;
    std::vector<evaluated> seen;
    int calls = 0, stop_call = 0, throw_call = 0, reports = 0, initial_made = 0;
    bool fixed_and_held = false;
    if (opts.honor_bounds && !p.lower.empty() && !p.upper.empty())
        for (int i = 0; i < n; ++i)
            fixed_and_held = fixed_and_held ||
                             p.lower[static_cast<std::size_t>(i)] == p.upper[static_cast<std::size_t>(i)];
    // The first simplex is n + 1 distinct points under any scale, unless
    // a variable is fixed by held bounds (the method moves it, the point
    // evaluated stays at the bound) or a coordinate is so large that the
    // first radius rounds away next to it.
    bool offsets_round_away = false;
    if (!refused) {
        const std::vector<double> first = tamri::first_point(p, opts, start);
        const std::vector<double> scale = tamri::detail::scale_factors(p, opts, first);
        for (int i = 0; i < n; ++i) {
            const std::size_t at = static_cast<std::size_t>(i);
            offsets_round_away = offsets_round_away ||
                                 !(std::fabs(first[at]) * 0x1p-40 <= opts.rho_initial * scale[at]);
        }
    }
    std::vector<std::vector<double>> initial_points;
    tamri::step_kind last_kind = tamri::STEP_INITIAL;
    auto evaluate = [&](const double *x, double &f, double *c, double *ceq) {
        ++calls;
        CHECK(!refused);
        if (opts.honor_bounds)
            for (int i = 0; i < n; ++i) {
                CHECK(p.lower.empty() || !(x[i] < p.lower[static_cast<std::size_t>(i)]));
                CHECK(p.upper.empty() || !(x[i] > p.upper[static_cast<std::size_t>(i)]));
            }
        const unsigned control = in.empty() ? 255 : in.byte();
        if (control % 16 == 0) {
            stop_call = calls;
            return true;
        }
        if (control % 16 == 1) {
            throw_call = calls;
            throw thrown();
        }
        f = 0.0;
        for (int i = 0; i < n; ++i)
            f += (x[i] - 0.5 * (i % 3)) * (x[i] - 0.5 * (i % 3));
        for (int k = 0; k < nc; ++k)
            if (control % 16 != 4)
                c[k] = x[k % n] * x[k % n] - 1.0 - k;
        for (int k = 0; k < nceq; ++k)
            ceq[k] = x[k % n] - 0.25 * k;
        if (control % 16 == 2)
            f = NAN;
        if (control % 16 == 3 && nc > 0)
            c[0] = INFINITY;
        evaluated e{std::vector<double>(x, x + n), std::vector<double>(c, c + nc),
                    std::vector<double>(ceq, ceq + nceq), f};
        seen.push_back(e);
        return false;
    };
    auto progress = [&](const tamri::progress_report &r) {
        CHECK(r.evaluations == ++reports);
        CHECK(r.n == n);
        // The method's state: a radius it can work with, between the
        // settings' radii, and a step kind.
        CHECK(r.rho <= opts.rho_initial);
        CHECK(r.rho >= std::fmin(opts.rho_initial, std::fmax(opts.rho_final, tamri::min_radius)));
        CHECK(r.parmu >= 0.0);
        CHECK(r.kind == tamri::STEP_INITIAL || r.kind == tamri::STEP_TRUST_REGION ||
              r.kind == tamri::STEP_GEOMETRY);
        // The first simplex: n + 1 points with finite values (a failed
        // one is tried again, the other way or shorter), before any other.
        // A variable fixed by its bounds is moved by the method but
        // evaluated at its bound, so the method's own values of those
        // bounds (which overflow under a huge radius) are not the ones
        // seen here: then only the order is checked.
        if (!fixed_and_held)
            CHECK((r.kind == tamri::STEP_INITIAL) == (initial_made < n + 1));
        else if (r.kind == tamri::STEP_INITIAL)
            CHECK(reports <= 1 || last_kind == tamri::STEP_INITIAL);
        if (r.kind == tamri::STEP_INITIAL && !fixed_and_held && !offsets_round_away) {
            for (const std::vector<double> &q : initial_points)
                CHECK(std::memcmp(q.data(), r.x, sizeof(double) * static_cast<std::size_t>(n)) != 0);
            initial_points.emplace_back(r.x, r.x + n);
        }
        last_kind = r.kind;
        if (r.kind == tamri::STEP_INITIAL &&
            every_value_finite(p, static_cast<std::size_t>(n), seen.back()))
            ++initial_made;
        return false;
    };

    tamri::solution s;
    try {
        s = tamri::solve(p, start, evaluate, progress, opts);
    } catch (const std::invalid_argument &) {
        CHECK(refused);
        CHECK(calls == 0);
        return 0;
    } catch (const thrown &) {
        CHECK(!refused && throw_call == calls);
        return 0;
    } catch (const std::domain_error &) {
        CHECK(opts.check_values);
        return 0;
    }
    CHECK(!refused);
    CHECK(s.evaluations == calls);
    const int limit = opts.max_evals == 0 ? tamri::default_solve_max_evals(n) : opts.max_evals;
    CHECK(s.evaluations >= 1 && s.evaluations <= limit);
    CHECK((tamri::to_int(s.exitflag) >= -5 && tamri::to_int(s.exitflag) <= 2) ||
          s.exitflag == tamri::EXIT_NOISE_LEVEL || s.exitflag == tamri::EXIT_EDGE_UNRESOLVED ||
          s.exitflag == tamri::EXIT_SCALE_UNRESOLVED);
    CHECK(std::strcmp(s.message, tamri::exit_message(s.exitflag)) == 0 ||
          (s.exitflag == tamri::EXIT_NONFINITE &&
           std::strcmp(s.message, tamri::no_finite_point_message()) == 0));
    CHECK((s.exitflag == tamri::EXIT_STOPPED) == (stop_call != 0));
    CHECK(static_cast<int>(s.x.size()) == n);
    if (s.exitflag == tamri::EXIT_CONVERGED || s.exitflag == tamri::EXIT_ROUNDING_FEASIBLE) {
        CHECK(s.feasible && s.violation <= opts.tol_con && std::isfinite(s.f));
    }
    CHECK(s.feasible == (std::isfinite(s.f) && s.violation <= opts.tol_con));
    CHECK(s.usable() == s.feasible);

    // The values reported are those of an evaluated point at x, up to the
    // rounding of the method's own copy of it.
    if (seen.empty()) {
        CHECK(std::isnan(s.f) && std::isnan(s.violation));
        return 0;
    }
    // As the layer looks: from the last evaluation back, the first exact
    // match, else the nearest. A point whose values were not finite gives
    // way to the best point with finite values: then it is an evaluation
    // at exactly x, maybe not the last one there.
    auto distance = [&](const evaluated &e) {
        double d = 0.0;
        for (int i = 0; i < n; ++i)
            d = std::fmax(d, std::fabs(e.x[i] - s.x[i]));
        return d;
    };
    auto values_match = [&](const evaluated &e) {
        return same(e.f, s.f) &&
               same(user_violation(p, static_cast<std::size_t>(n), e.x.data(), e.c.data(),
                                   e.ceq.data()),
                    s.violation);
    };
    const evaluated *match = nullptr;
    double nearest = INFINITY;
    for (const evaluated &e : seen)
        if (distance(e) == 0.0 && values_match(e)) {
            match = &e;
            nearest = 0.0;
        }
    for (std::size_t k = seen.size(); nearest != 0.0 && k-- > 0;) {
        const evaluated &e = seen[k];
        const double d = distance(e);
        if (d == 0.0) {
            match = &e;
            nearest = 0.0;
            break;
        }
        if (d < nearest) {
            nearest = d;
            match = &e;
        }
    }
    CHECK(match != nullptr);
    // The method's copy of a point is formed from sums of other points'
    // coordinates: its rounding is relative to the largest of them.
    double scale = 0.0;
    for (const evaluated &e : seen)
        for (double v : e.x)
            scale = std::fmax(scale, std::fabs(v));
    CHECK(nearest <= 1e-12 * scale + 1e-300 || !std::isfinite(scale));
    CHECK(same(match->f, s.f));
    CHECK(same(user_violation(p, static_cast<std::size_t>(n), match->x.data(), match->c.data(),
                              match->ceq.data()),
               s.violation));

    // Scaling by powers of two: the start is evaluated exactly (its
    // projection on the bounds when they are honored).
    start = tamri::first_point(p, opts, start);
    bool plain = true;
    for (double v : start)
        plain = plain && (v == 0.0 || (std::fabs(v) >= 1e-150 && std::fabs(v) <= 1e150));
    if (plain)
        CHECK(std::memcmp(seen[0].x.data(), start.data(), sizeof(double) * n) == 0);
    return 0;
}
