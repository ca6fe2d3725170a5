// The checks of tamri::solve(): the problem's shape and values, the
// settings, and the scaled start as the method sees it.
#include "problem_layer.h"

#include <climits>
#include <cmath>
#include <string>

TAMRI_NAMESPACE_BEGIN

constraint_layout describe(const problem &p, std::size_t n)
{
    auto fail = [](const std::string &what) {
        throw std::invalid_argument("tamri::solve: " + what);
    };
    // As minimize() says them (check_options()).
    if (n < 1)
        detail::refuse_setting("the start point has no coordinates");
    if (n > static_cast<std::size_t>(INT_MAX))
        detail::refuse_setting("too many variables");
    constraint_layout out;
    out.n = static_cast<int>(n);
    const bool has_lower = !p.lower.empty(), has_upper = !p.upper.empty();
    if (has_lower && p.lower.size() != n)
        fail("lower has " + std::to_string(p.lower.size()) + " entries, not n = " +
             std::to_string(n) + " (the start's size)");
    if (has_upper && p.upper.size() != n)
        fail("upper has " + std::to_string(p.upper.size()) + " entries, not n = " +
             std::to_string(n) + " (the start's size)");
    for (std::size_t i = 0; i < n; ++i) {
        const double lo = has_lower ? p.lower[i] : -HUGE_VAL;
        const double hi = has_upper ? p.upper[i] : HUGE_VAL;
        const std::string at = "[" + std::to_string(i) + "]";
        if (std::isnan(lo) || lo == HUGE_VAL)
            fail("lower" + at + " must not be NaN or +Inf (got " + detail::setting_text(lo) + ")");
        if (std::isnan(hi) || hi == -HUGE_VAL)
            fail("upper" + at + " must not be NaN or -Inf (got " + detail::setting_text(hi) + ")");
        if (lo > hi)
            fail("lower" + at + " must not exceed upper" + at + " (got " +
                 detail::setting_text(lo) + " > " + detail::setting_text(hi) + ")");
        if (lo != -HUGE_VAL)
            out.lower.push_back(static_cast<int>(i));
        if (hi != HUGE_VAL)
            out.upper.push_back(static_cast<int>(i));
    }
    auto linear = [&](const std::vector<double> &a, const std::vector<double> &b,
                      const char *name_a, const char *name_b) {
        if (b.size() > static_cast<std::size_t>(INT_MAX) || a.size() / n != b.size() ||
            a.size() % n != 0)
            fail(std::string(name_a) + " must hold " + name_b + ".size() rows of n = " +
                 std::to_string(n) + " coefficients");
        auto finite = [&](const std::vector<double> &v, const char *name) {
            for (std::size_t k = 0; k < v.size(); ++k)
                if (!std::isfinite(v[k]))
                    fail(std::string(name) + "[" + std::to_string(k) + "] must be finite (got " +
                         detail::setting_text(v[k]) + ")");
        };
        finite(a, name_a);
        finite(b, name_b);
        return static_cast<int>(b.size());
    };
    out.rows = linear(p.a, p.b, "a", "b");
    out.rows_eq = linear(p.a_eq, p.b_eq, "a_eq", "b_eq");
    if (p.nonlinear < 0)
        fail("nonlinear must be >= 0 (got " + std::to_string(p.nonlinear) + ")");
    if (p.nonlinear_eq < 0)
        fail("nonlinear_eq must be >= 0 (got " + std::to_string(p.nonlinear_eq) + ")");
    out.nonlinear = p.nonlinear;
    out.nonlinear_eq = p.nonlinear_eq;
    const long long m = static_cast<long long>(out.lower.size()) +
                        static_cast<long long>(out.upper.size()) + out.rows +
                        2LL * out.rows_eq + out.nonlinear + 2LL * out.nonlinear_eq;
    if (m > INT_MAX)
        fail("too many constraints");
    out.m = static_cast<int>(m);
    return out;
}

namespace detail {

double nearest_power_of_two(double v) noexcept
{
    int e = 0;
    const double frac = std::frexp(std::fabs(v), &e);  // in [0.5, 1)
    // |v| = frac * 2^e: nearer to 2^(e-1) below sqrt(0.5), else 2^e.
    e = frac < 0.70710678118654752 ? e - 1 : e;
    return std::ldexp(1.0, std::min(512, std::max(-512, e)));
}

namespace {

/* Scale factor s (a power of two) of variable i held where nothing of it
 * rounds away in u = x / s: its finite bounds and their width stay normal
 * numbers there (so u is exact, and so is x = s u back), its start does
 * not underflow, the method's least radius is a normal step in x and its
 * first radius a finite one. A factor beyond that range made a narrow
 * box of zero width in u, where the method moved the variable freely
 * while every point evaluated was held in the box: the same points again
 * and again. 1 (the user's own numbers) when no factor meets it all. */
double exact_scale(double s, const problem &p, const solve_options &opts, std::size_t i,
                   double start)
{
    int lo = INT_MIN, hi = INT_MAX;  // exponents of s allowed
    auto keep_normal = [&](double v) {  // |v| / s in [2^-1022, 2^1023)
        if (v == 0.0 || !std::isfinite(v))
            return;
        const int e = std::ilogb(v);  // |v| in [2^e, 2^(e + 1))
        hi = std::min(hi, e + 1022);
        lo = std::max(lo, e - 1022);
    };
    // A start that would overflow in u is refused by the checks instead.
    if (start != 0.0 && std::isfinite(start))
        hi = std::min(hi, std::ilogb(start) + 1022);
    const double lower = p.lower.empty() ? -HUGE_VAL : p.lower[i];
    const double upper = p.upper.empty() ? HUGE_VAL : p.upper[i];
    keep_normal(lower);
    keep_normal(upper);
    if (std::isfinite(lower) && std::isfinite(upper))
        keep_normal(upper - lower);
    const double least = std::fmax(opts.rho_final, min_radius);
    if (least > 0.0 && std::isfinite(least))
        lo = std::max(lo, -1022 - std::ilogb(least));
    if (opts.rho_initial > 0.0 && std::isfinite(opts.rho_initial))
        hi = std::min(hi, 1022 - std::ilogb(opts.rho_initial));
    if (lo > hi)
        return 1.0;
    return std::ldexp(1.0, std::min(hi, std::max(lo, std::ilogb(s))));
}

}  // namespace

std::vector<double> scale_factors(const problem &p, const solve_options &opts,
                                  const std::vector<double> &start)
{
    const std::size_t n = start.size();
    std::vector<double> scale(n, 1.0);
    for (std::size_t i = 0; i < n; ++i) {
        if (!opts.typical_x.empty())
            scale[i] = nearest_power_of_two(opts.typical_x[i]);
        bool from_bounds = false;
        if (opts.scale_by_bounds && !p.lower.empty() && !p.upper.empty()) {
            // Bounds far wider than the start's magnitude (at least 1)
            // only fence the variable in and say nothing of its size:
            // scaled by them, the first simplex spans the box and its
            // radii are far too coarse where the run goes.
            const double width = p.upper[i] - p.lower[i];
            if (std::isfinite(width) && width > 0.0 &&
                width <= 10.0 * std::fmax(1.0, std::fabs(start[i]))) {
                scale[i] = nearest_power_of_two(width);
                from_bounds = true;
            }
        }
        // Neither typical_x nor the bounds give this variable a size: its
        // start does, where it is far from the order one that the default
        // radii suit (a start of 0 says nothing of it; one of 4 or 0.1 is
        // as well served by those radii, and a scale from it costs
        // evaluations on the published problems). A small start is often
        // just near 0 rather than the variable's size: only one of a
        // thousandth or less is taken for it (scaled by 1/64, a start of
        // 0.016 with its optimum at 1.5 crawls there).
        if (opts.scale_by_start && opts.typical_x.empty() && !from_bounds &&
            std::isfinite(start[i]) && start[i] != 0.0) {
            // Beyond the powers of two that scales keep to, the start's
            // size is not one a scale can give.
            const double s = nearest_power_of_two(start[i]);
            if ((s >= 16.0 || s <= 1.0 / 1024.0) && std::fabs(start[i] / s) <= 2.0)
                scale[i] = s;
        }
        if (scale[i] != 1.0)
            scale[i] = exact_scale(scale[i], p, opts, i, start[i]);
    }
    return scale;
}

bool scaled(const std::vector<double> &scale) noexcept
{
    for (double s : scale)
        if (s != 1.0)
            return true;
    return false;
}

void project_on_bounds(const problem &p, std::size_t n, const double *x, double *out) noexcept
{
    for (std::size_t i = 0; i < n; ++i) {
        double v = x[i];
        if (!p.lower.empty() && v < p.lower[i])
            v = p.lower[i];
        if (!p.upper.empty() && v > p.upper[i])
            v = p.upper[i];
        out[i] = v;
    }
}

constraint_layout checked_layout(const problem &p, std::vector<double> &start,
                                 const solve_options &opts)
{
    const constraint_layout layout = describe(p, start.size());
    // With the bounds honored the method starts from the start's
    // projection on them (from a start beyond a bound it would otherwise
    // model values measured at points other than its own): the checks
    // below are those of the point it starts from.
    if (opts.honor_bounds)
        project_on_bounds(p, start.size(), start.data(), start.data());
    if (!(std::isfinite(opts.tol_con) && opts.tol_con >= 0.0))
        throw std::invalid_argument("tamri::solve: tol_con must be finite and >= 0 (got " +
                                    setting_text(opts.tol_con) + ")");
    if (opts.max_iterations < 1)
        throw std::invalid_argument("tamri::solve: max_iterations must be >= 1, INT_MAX for no "
                                    "limit (got " + std::to_string(opts.max_iterations) + ")");
    if (!opts.typical_x.empty()) {
        if (opts.typical_x.size() != start.size())
            throw std::invalid_argument("tamri::solve: typical_x must have n = " +
                                        std::to_string(start.size()) + " entries (got " +
                                        std::to_string(opts.typical_x.size()) + ")");
        for (std::size_t i = 0; i < opts.typical_x.size(); ++i)
            if (!std::isfinite(opts.typical_x[i]) || opts.typical_x[i] == 0.0)
                throw std::invalid_argument("tamri::solve: typical_x[" + std::to_string(i) +
                                            "] must be finite and nonzero (got " +
                                            setting_text(opts.typical_x[i]) + ")");
    }
    const options method = method_options(opts, start.size());
    // cobyla() sees the scaled start: its rules apply there.
    std::vector<double> u = start;
    const std::vector<double> scale = scale_factors(p, opts, start);
    if (scaled(scale)) {
        for (std::size_t i = 0; i < start.size(); ++i) {
            u[i] = start[i] / scale[i];
            if (std::isfinite(start[i]) && !std::isfinite(u[i]))
                throw std::invalid_argument("tamri::solve: start[" + std::to_string(i) +
                                            "] divided by its scale factor must be finite (got " +
                                            setting_text(start[i]) + " / " +
                                            setting_text(scale[i]) + ")");
        }
    }
    check_options(method, u);
    return layout;
}

}  // namespace detail

void check_problem(const problem &p, const std::vector<double> &start, const solve_options &opts)
{
    std::vector<double> first = start;
    detail::checked_layout(p, first, opts);
}

TAMRI_NAMESPACE_END

TAMRI_NAMESPACE_BEGIN

std::vector<double> first_point(const problem &p, const solve_options &opts,
                                std::vector<double> start)
{
    const std::size_t n = start.size();
    const bool bounds_fit = (p.lower.empty() || p.lower.size() == n) &&
                            (p.upper.empty() || p.upper.size() == n);
    if (opts.honor_bounds && bounds_fit)
        detail::project_on_bounds(p, n, start.data(), start.data());
    return start;
}

std::vector<double> variable_scales(const problem &p, const solve_options &opts,
                                    const std::vector<double> &start)
{
    return detail::scale_factors(p, opts, start);
}

TAMRI_NAMESPACE_END
