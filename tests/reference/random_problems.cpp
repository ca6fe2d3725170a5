/*
 * Turns a seed into a random constrained problem, evaluates it as a solver's callback, and reduces
 * two recorded runs to a text of differences. make_problem takes its values from a single
 * generator, so adding, removing or reordering a draw changes what follows for the same seed. run
 * passes the solver record_and_evaluate with a recorder as user data; the callback logs points and
 * calls in a run_trace, to which run adds the result, count, captured output and final x. compare
 * then checks two such traces and returns an empty string when they agree, while describe prints
 * the problem behind a failure.
 */
#include "random_problems.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <limits>
#include <sstream>

#include "console.h"

namespace difftest {

// SplitMix64: the state advances by an odd constant, so it visits all 2^64 values before
// repeating, and the shifts and multiplications scramble a copy of it. The arithmetic relies on
// unsigned wraparound.
uint64_t rng::next()
{
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Keeps the top 53 bits, as many as a double's significand holds, and scales them by 2^-53. The
// conversion is exact and the largest result is 1 - 2^-53, so 1 is never returned.
double rng::unit()
{
    return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0);
}

double rng::uniform(double lo, double hi)
{
    return lo + (hi - lo) * unit();
}

// Both ends are included: integer(-2, 2) takes the draw modulo 5 and yields -2 to 2. hi must not
// be below lo; hi == lo - 1 would make the divisor zero.
int rng::integer(int lo, int hi)
{
    return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1));
}

// The strict comparison makes chance(0) always false and chance(1) always true; either way one
// draw is used up.
bool rng::chance(double p)
{
    return unit() < p;
}

namespace {

// describe() indexes both tables by enum value, so their order must follow the enums. A kind added
// without a name would leave a null pointer here.
const char *const kObjectiveNames[obj_kinds] = {
    "quadratic", "product", "sines", "piecewise", "constant", "linear",
    "rosenbrock", "noisy"};
const char *const kConstraintNames[con_kinds] = {
    "linear", "ball", "product", "sine", "piecewise", "constant", "duplicate",
    "bound", "noise"};

// Multiples of 1/4 make many values, and so many comparisons, tie exactly.
double on_grid(rng &r, double lo, double hi)
{
    // floor rounds downwards for negative values too: 0.6 becomes 0.5 and -0.3 becomes -0.5.
    return std::floor(r.uniform(lo, hi) * 4.0) / 4.0;
}

// Uniform in [0, 1), a fixed function of the bits of x and of salt.
double hash_noise(const double *x, int n, uint64_t salt)
{
    uint64_t h = salt * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    // Each coordinate's bit pattern is mixed into the hash so far, so a change in the last bit, a
    // swap of two coordinates or 0.0 against -0.0 leads to a different hash state.
    for (int i = 0; i < n; ++i) {
        uint64_t bits;
        std::memcpy(&bits, &x[i], sizeof bits);
        rng mixer(h ^ bits);
        h = mixer.next();
    }
    return static_cast<double>(h >> 11) * (1.0 / 9007199254740992.0);
}

// A staircase with steps of 1/4: 0.3 and 0.45 both give 0.25, so nearby points can have exactly
// equal values.
double plateau(double v)
{
    return std::floor(v * 4.0) / 4.0;
}

// Slot 0 of centre, coef, offset and pick belongs to the objective; slots 1 to m belong to the
// constraints. The value depends on nothing but p and x, so two solvers that ask for the same
// point get the same bits.
double objective_value(const problem &p, const double *x)
{
    const int n = p.n;
    const double *c = p.centre[0];
    const double *w = p.coef[0];
    double f = 0.0;
    switch (p.objective) {
    case obj_quadratic:
        for (int i = 0; i < n; ++i) f += w[i] * (x[i] - c[i]) * (x[i] - c[i]);
        // Couples neighbouring coordinates, and does nothing for n = 1. With weights near 0.1 and
        // a coupling near 0.3 the quadratic need not be convex.
        for (int i = 0; i + 1 < n; ++i)
            f += p.offset[0] * (x[i] - c[i]) * (x[i + 1] - c[i + 1]);
        return f;
    case obj_product: {
        double prod = 1.0;
        for (int i = 0; i < n && i < 2; ++i) prod *= x[i] - c[i];
        // The factor 0.6 keeps the function bounded below: with a and b the first two distances,
        // a*b is at least -(a*a + b*b)/2, which leaves at least 0.1*(a*a + b*b).
        for (int i = 0; i < n; ++i) f += 0.6 * (x[i] - c[i]) * (x[i] - c[i]);
        return prod + f;
    }
    case obj_sines:
        for (int i = 0; i < n; ++i)
            f += std::sin(w[i] * x[i] + c[i]) + 0.1 * (x[i] - c[i]) * (x[i] - c[i]);
        return f;
    case obj_piecewise: {
        // Largest coordinate distance from the centre; its maximum adds kinks where the leading
        // coordinate changes.
        double far = 0.0;
        for (int i = 0; i < n; ++i) {
            f += w[i] * std::fabs(plateau(x[i]) - c[i]);
            double d = std::fabs(x[i] - c[i]);
            if (d > far) far = d;
        }
        return f + p.offset[0] * far;
    }
    case obj_constant:
        return p.offset[0];
    case obj_linear:
        for (int i = 0; i < n; ++i) f += w[i] * x[i];
        return f + p.offset[0];
    case obj_rosenbrock:
        // The sum below is over neighbouring pairs and would be empty for n = 1, leaving a
        // constant zero.
        if (n == 1) return (1.0 - x[0]) * (1.0 - x[0]);
        for (int i = 0; i + 1 < n; ++i) {
            double a = x[i + 1] - x[i] * x[i];
            f += 100.0 * a * a + (1.0 - x[i]) * (1.0 - x[i]);
        }
        return f;
    case obj_noisy:
        return -x[p.pick[0] % n] + p.offset[0] * hash_noise(x, n, 0);
    case obj_kinds:
        break;
    }
    return f;
}

// k runs from 1 to m. The kinds are stored from index 0, hence k - 1, while centre, coef, offset
// and pick use k itself.
double constraint_value(const problem &p, int k, const double *x)
{
    const int n = p.n;
    const double *c = p.centre[k];
    const double *w = p.coef[k];
    const int a = p.pick[k] % n;
    // The neighbour wraps around, so for n = 1 both indices are 0 and con_product becomes a
    // square.
    const int b = (p.pick[k] + 1) % n;
    double v = 0.0;
    switch (p.constraint[k - 1]) {
    case con_linear:
        for (int i = 0; i < n; ++i) v += w[i] * x[i];
        return p.offset[k] - v;
    case con_ball:
        for (int i = 0; i < n; ++i) v += (x[i] - c[i]) * (x[i] - c[i]);
        return p.offset[k] - v;
    case con_product:
        return x[a] * x[b] - p.offset[k];
    case con_sine:
        return std::sin(w[a] * x[a]) + p.offset[k];
    case con_piecewise: {
        double left = p.offset[k] - std::fabs(plateau(x[a]) - c[a]);
        double right = x[b] - c[b] + 1.0;
        return left < right ? left : right;
    }
    case con_constant:
        return p.offset[k];
    // make_problem picks a source row below k and never makes row 1 a duplicate, so the recursion
    // ends. Factors multiply along a chain: a doubled copy of a doubled row is four times the
    // source.
    case con_duplicate:
        // An exact copy, or an exact power-of-two multiple, of an earlier row.
        return w[0] * constraint_value(p, p.pick[k], x);
    case con_bound:
        return x[a] - p.offset[k];
    case con_noise:
        // The row number as salt gives each noise row its own values, distinct from the
        // objective's, which uses salt 0.
        return hash_noise(x, n, static_cast<uint64_t>(k)) - p.offset[k];
    case con_kinds:
        break;
    }
    return v;
}

// Reaches the callback through user_data. It owns nothing: the pointers refer to the problem and
// to locals of run(), and hold for the length of that call.
struct recorder {
    const problem *p;
    const double *caller_x;
    run_trace *trace;
};

// Logs the point before deciding what to answer, so a call that stops the run or stays silent
// still counts and appears in the trace.
int record_and_evaluate(int n, int m, double *x, double *f, double *con,
                        void *user_data)
{
    recorder *rec = static_cast<recorder *>(user_data);
    const problem &p = *rec->p;
    run_trace &t = *rec->trace;
    // x is compared by address: the solver has to evaluate in the caller's own array, not in a
    // copy with equal contents.
    if (n != p.n || m != p.m || x != rec->caller_x) ++t.wrong_arguments;
    t.calls += 1;
    t.points.insert(t.points.end(), x, x + n);
    const int call = t.calls;
    if (p.stop_at == call) return 1;
    // Reports success without writing f or con, so the solver goes on with whatever its buffers
    // already held. Such leftovers become part of the behaviour being compared.
    if (p.silent_at == call) return 0;
    *f = objective_value(p, x);
    for (int k = 1; k <= m; ++k) {
        if (k == p.half_silent) continue;
        con[k - 1] = constraint_value(p, k, x);
    }
    // Comes after the normal values so that the bad one replaces them: bad_every 3 affects calls
    // 3, 6, 9 and so on. Slot 0 is f, slot k is constraint k. The test for a positive bad_every
    // also guards the modulo against zero.
    if (p.bad_every > 0 && call % p.bad_every == 0) {
        if (p.bad_slot == 0)
            *f = p.bad_value;
        else
            con[p.bad_slot - 1] = p.bad_value;
    }
    return 0;
}

// Repeated table entries act as weights: obj_quadratic comes up in two of five smooth draws. The
// bounds passed to integer() must match the table length.
objective_kind pick_objective(rng &r, family fam)
{
    static const objective_kind smooth[] = {obj_quadratic, obj_product, obj_sines,
                                            obj_rosenbrock, obj_quadratic};
    static const objective_kind degenerate[] = {obj_piecewise, obj_constant,
                                                obj_linear, obj_piecewise,
                                                obj_quadratic};
    switch (fam) {
    case fam_smooth:
        return smooth[r.integer(0, 4)];
    case fam_degenerate:
        return degenerate[r.integer(0, 4)];
    case fam_rough:
        return r.chance(0.8) ? obj_noisy : obj_linear;
    default:
        return static_cast<objective_kind>(r.integer(0, obj_kinds - 1));
    }
}

constraint_kind pick_constraint(rng &r, family fam)
{
    static const constraint_kind smooth[] = {con_linear, con_ball, con_product,
                                             con_sine, con_bound};
    static const constraint_kind degenerate[] = {con_piecewise, con_constant,
                                                 con_duplicate, con_linear,
                                                 con_bound};
    switch (fam) {
    case fam_smooth:
        return smooth[r.integer(0, 4)];
    case fam_degenerate:
        return degenerate[r.integer(0, 4)];
    case fam_rough:
        return r.chance(0.8) ? con_noise : con_linear;
    default:
        return static_cast<constraint_kind>(r.integer(0, con_kinds - 1));
    }
}

}  // namespace

problem make_problem(uint64_t seed, family fam)
{
    // The family enters the seed as well, so one seed number starts a different sequence in each
    // family.
    rng r(seed * 0x2545F4914F6CDD1Dull + static_cast<uint64_t>(fam) * 0x9E37ull + 1);
    problem p;
    p.seed = seed;
    p.n = fam == fam_rough ? r.integer(5, kMaxN) : r.integer(1, kMaxN);
    p.m = r.integer(0, kMaxM);
    // The short circuit means that the draw happens in the mixed family alone. The same pattern
    // recurs below, so the number of draws depends on the family.
    const bool grid = fam == fam_degenerate || (fam == fam_mixed && r.chance(0.3));

    p.objective = pick_objective(r, fam);
    for (int k = 0; k <= p.m; ++k) {
        for (int i = 0; i < p.n; ++i) {
            p.centre[k][i] = grid ? on_grid(r, -2, 2) : r.uniform(-2, 2);
            p.coef[k][i] = grid ? on_grid(r, -1, 1) : r.uniform(-1, 1);
        }
        p.pick[k] = r.integer(0, p.n - 1);
    }
    // Objective weights are positive where the kind needs them to be.
    for (int i = 0; i < p.n; ++i) {
        if (p.objective == obj_quadratic || p.objective == obj_piecewise)
            p.coef[0][i] = grid ? 0.25 * r.integer(1, 8) : r.uniform(0.1, 2.0);
        if (p.objective == obj_sines) p.coef[0][i] = r.uniform(0.5, 3.0);
    }
    switch (p.objective) {
    case obj_quadratic: p.offset[0] = r.uniform(-0.3, 0.3); break;
    case obj_piecewise: p.offset[0] = grid ? 0.25 * r.integer(0, 4) : r.uniform(0, 1); break;
    case obj_constant: p.offset[0] = r.chance(0.5) ? 0.0 : on_grid(r, -3, 3); break;
    case obj_noisy: {
        static const double scale[] = {1e-3, 1e-2, 0.1, 1.0};
        p.offset[0] = scale[r.integer(0, 3)];
        break;
    }
    default: p.offset[0] = r.uniform(-1, 1); break;
    }

    for (int k = 1; k <= p.m; ++k) {
        constraint_kind kind = pick_constraint(r, fam);
        // Row 1 has no earlier row to copy; its linear weights were already drawn above.
        if (kind == con_duplicate && k == 1) kind = con_linear;
        p.constraint[k - 1] = kind;
        switch (kind) {
        case con_linear: p.offset[k] = grid ? on_grid(r, -1, 3) : r.uniform(-1, 3); break;
        case con_ball: p.offset[k] = r.uniform(0.5, 6.0); break;
        case con_product: p.offset[k] = r.uniform(-1, 1); break;
        case con_sine: p.offset[k] = r.uniform(-0.5, 1.0); break;
        case con_piecewise: p.offset[k] = grid ? on_grid(r, 0, 3) : r.uniform(0, 3); break;
        case con_constant: {
            static const double values[] = {-1.0, 0.0, 0.5, 2.0};
            p.offset[k] = values[r.integer(0, 3)];
            break;
        }
        case con_duplicate:
            // Replaces the coordinate drawn earlier with a row number from 1 to k - 1, the range
            // constraint_value needs for its recursion to end.
            p.pick[k] = r.integer(1, k - 1);
            p.coef[k][0] = r.chance(0.5) ? 1.0 : 2.0;
            break;
        case con_bound: p.offset[k] = grid ? on_grid(r, -3, 0) : r.uniform(-3, 0); break;
        case con_noise: p.offset[k] = r.uniform(0.3, 0.7); break;
        case con_kinds: break;
        }
    }

    for (int i = 0; i < p.n; ++i)
        p.start[i] = grid ? 0.5 * r.integer(-4, 4) : r.uniform(-2, 2);

    // Radii of 3 times a power of two, halved, meet 1.5 times a final
    // radius of a power of two exactly.
    static const double binary_radii[] = {0.0625, 0.125, 0.25, 0.5, 1.0,
                                          2.0,    0.75,  1.5,  3.0};
    p.rho_initial = grid && r.chance(0.5) ? binary_radii[r.integer(0, 8)]
                                          : r.uniform(0.05, 3.0);
    // One draw selects the branch. With u = 0.1 a grid problem gets a power of two from 0.25 down
    // to 2^-14, while others get a final radius of 1 to 3 times the initial one, which is not a
    // reduction at all. On the grid the two middle branches are never reached, because u below 0.3
    // is taken first.
    double u = r.unit();
    if (grid && u < 0.3)
        p.rho_final = std::ldexp(0.25, -r.integer(0, 12));
    else if (u < 0.08)
        p.rho_final = p.rho_initial;
    else if (u < 0.16)
        p.rho_final = p.rho_initial * r.uniform(1.0, 3.0);
    else
        p.rho_final = p.rho_initial * std::pow(10.0, -r.uniform(0.0, 8.0));
    // Takes effect for small initial radii: 0.05 times 10^-8 would be 5e-10.
    if (p.rho_final < 1e-8) p.rho_final = 1e-8;

    p.verbosity = r.chance(0.03) ? -1 : r.integer(0, 5);

    const int n = p.n;
    // Limits that are not positive, or that fall around the n + 1 evaluations COBYLA needs for its
    // first simplex; for n = 3 the last four are 3, 4, 5 and 9.
    const int small_limits[] = {-1, 0, 1, 2, n, n + 1, n + 2, 2 * n + 3};
    if (fam == fam_ends || r.chance(0.15))
        p.limit = r.chance(0.5) ? small_limits[r.integer(0, 7)] : r.integer(1, 60);
    else
        p.limit = r.chance(0.2) ? 3000 : r.integer(1, 3000);

    if (fam == fam_ends || (fam == fam_mixed && r.chance(0.2))) {
        // About a third of the stops fall within the first n + 1 evaluations, before a full
        // simplex exists.
        if (r.chance(0.5)) p.stop_at = r.chance(0.3) ? r.integer(1, n + 1) : r.integer(1, 200);
        if (r.chance(0.3)) p.silent_at = r.integer(1, 2 * n + 4);
        if (p.m > 0 && r.chance(0.2)) p.half_silent = r.integer(1, p.m);
    }
    if (fam == fam_nonfinite || (fam == fam_mixed && r.chance(0.2))) {
        p.bad_every = r.chance(0.1) ? 1 : r.integer(2, 40);
        p.bad_slot = p.m > 0 && r.chance(0.5) ? r.integer(1, p.m) : 0;
        // The two NaNs differ in the sign bit, which a bitwise comparison sees and printed output
        // may show.
        static const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                                     -std::numeric_limits<double>::quiet_NaN(),
                                     std::numeric_limits<double>::infinity(),
                                     -std::numeric_limits<double>::infinity()};
        p.bad_value = bad[r.integer(0, 3)];
    }
    return p;
}

std::string describe(const problem &p)
{
    std::ostringstream s;
    // 17 significant digits are enough to recover a double exactly from the text.
    s.precision(17);
    s << "seed " << p.seed << ": n=" << p.n << " m=" << p.m << " objective "
      << kObjectiveNames[p.objective] << ", constraints [";
    for (int k = 0; k < p.m; ++k)
        s << (k ? " " : "") << kConstraintNames[p.constraint[k]];
    s << "], rho " << p.rho_initial << " -> " << p.rho_final << ", verbosity "
      << p.verbosity << ", limit " << p.limit;
    // Zero means that the feature is off, so it is left out of the text.
    if (p.stop_at) s << ", stop at " << p.stop_at;
    if (p.silent_at) s << ", silent at " << p.silent_at;
    if (p.half_silent) s << ", constraint " << p.half_silent << " never written";
    if (p.bad_every)
        s << ", every " << p.bad_every << "th value of slot " << p.bad_slot
          << " is " << p.bad_value;
    return s.str();
}

run_trace run(solver_fn solver, const problem &p)
{
    run_trace t;
    // The early exits must leave x alone; give them one entry to keep.
    std::vector<double> x(p.start, p.start + std::max(p.n, 1));
    // Keeps the address of x's storage for the callback's check, so x must not be resized before
    // the solver returns.
    recorder rec{&p, x.data(), &t};
    // The solver receives the limit through a pointer and may change it; the copy keeps p intact
    // for the next run.
    int count = p.limit;
    console::capture_begin();
    t.result = solver(p.n, p.m, x.data(), p.rho_initial, p.rho_final,
                      p.verbosity, &count, record_and_evaluate, &rec);
    t.output = console::capture_end();
    t.count = count;
    t.final_x = x;
    return t;
}

namespace {

// Unlike ==, this treats identical NaNs as equal and 0.0 and -0.0 as different. Empty vectors are
// settled first, since their data() may be null.
bool same_bits(const std::vector<double> &a, const std::vector<double> &b)
{
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

std::string point_text(const double *v, int n)
{
    std::string s = "(";
    // Large enough: a separator takes 2 characters and %.17g at most 24, plus the terminator.
    char buf[40];
    for (int i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, "%s%.17g", i ? ", " : "", v[i]);
        s += buf;
    }
    return s + ")";
}

std::string line_at(const std::string &text, size_t pos)
{
    // Searching from pos - 1 means that a pos on a newline selects the line it ends: in "ab\ncd"
    // position 2 gives "ab" and position 3 gives "cd". pos may equal the text's length.
    size_t begin = text.rfind('\n', pos == 0 ? 0 : pos - 1);
    begin = begin == std::string::npos ? 0 : begin + 1;
    size_t end = text.find('\n', pos);
    return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

}  // namespace

// Both traces must come from problems with the same n, which splits the flat point lists into
// evaluations.
std::string compare(const run_trace &lib, const run_trace &ref, int n)
{
    std::ostringstream s;
    if (lib.wrong_arguments || ref.wrong_arguments)
        s << "callback arguments not as passed (library " << lib.wrong_arguments
          << ", reference " << ref.wrong_arguments << "); ";
    // Counts the evaluations both runs made; a longer tail in one of them shows up as a difference
    // in calls. The test on n avoids a division by zero.
    size_t common = n > 0 ? std::min(lib.points.size(), ref.points.size()) / n : 0;
    for (size_t e = 0; e < common; ++e) {
        if (std::memcmp(&lib.points[e * n], &ref.points[e * n], n * sizeof(double)) != 0) {
            s << "evaluation " << e + 1 << " differs: library "
              << point_text(&lib.points[e * n], n) << ", reference "
              << point_text(&ref.points[e * n], n) << "; ";
            // Later points depend on earlier ones, so the first difference is the one worth
            // reporting.
            break;
        }
    }
    if (lib.calls != ref.calls)
        s << "calls: library " << lib.calls << ", reference " << ref.calls << "; ";
    if (lib.result != ref.result)
        s << "result: library " << lib.result << ", reference " << ref.result << "; ";
    if (lib.count != ref.count)
        s << "count: library " << lib.count << ", reference " << ref.count << "; ";
    if (!same_bits(lib.final_x, ref.final_x))
        s << "final x: library " << point_text(lib.final_x.data(), n)
          << ", reference " << point_text(ref.final_x.data(), n) << "; ";
    if (lib.output != ref.output) {
        size_t pos = 0;
        // If one output is a prefix of the other, the scan stops at the shorter one's end and
        // line_at gets a pos equal to its size.
        while (pos < lib.output.size() && pos < ref.output.size() &&
               lib.output[pos] == ref.output[pos])
            ++pos;
        s << "output differs at byte " << pos << ": library \""
          << line_at(lib.output, pos) << "\", reference \""
          << line_at(ref.output, pos) << "\"; ";
    }
    return s.str();
}

}  // namespace difftest
