// cobyla::solve(): a problem in the usual form run through the C entry.
// Each evaluation is recorded (the point in the user's coordinates, its
// objective and violation), so that the values at the returned point are
// read back without another call: the record nearest the method's point,
// since the method's copy of a point may differ from the point evaluated
// by a rounding error.
#include "problem_layer.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <string>

namespace cobyla {
namespace detail {
namespace {

/* A point a is better than b: only points whose objective and violation
 * are finite qualify; then feasible before infeasible, the lower
 * objective among feasible points, the lower violation among the others. */
bool better_point(double f_a, double v_a, double f_b, double v_b, double tol) noexcept
{
    const bool finite_a = std::isfinite(f_a) && std::isfinite(v_a);
    const bool finite_b = std::isfinite(f_b) && std::isfinite(v_b);
    if (finite_a != finite_b)
        return finite_a;
    if (!finite_a)
        return false;
    const bool feasible_a = v_a <= tol, feasible_b = v_b <= tol;
    if (feasible_a != feasible_b)
        return feasible_a;
    if (feasible_a)
        return f_a < f_b;
    return v_a < v_b || (v_a == v_b && f_a < f_b);
}

/* The state of one solve(): what the C callback needs, the buffers of an
 * evaluation, and the record of every completed evaluation (its point in
 * the user's coordinates, objective and violation), from which the values
 * at the returned point are read back without another call. Lives on
 * solve()'s frame for the run. */
struct problem_run {
    const problem *p;
    const constraint_layout *layout;
    const solve_options *opts;
    detail::problem_evaluate_ref evaluate;
    detail::progress_ref progress;
    std::vector<double> scale;   // empty: x = u
    std::vector<double> point;   // the user's x when scaled
    std::vector<double> nonlinear;  // c then c_eq
    std::vector<double> records;    // per evaluation: x (n), f, violation
    std::size_t best = 0;           // record of the best point
    int completed = 0;
    std::exception_ptr error;

    std::size_t width() const { return static_cast<std::size_t>(layout->n) + 2; }
    const double *record(std::size_t k) const { return records.data() + k * width(); }

    /* One evaluation for cobyla(): true to stop. */
    bool at(const double *u, double &f_out, double *con)
    {
        const int n = layout->n;
        const double *x = u;
        if (!scale.empty()) {
            for (int i = 0; i < n; ++i)
                point[static_cast<std::size_t>(i)] = u[i] * scale[static_cast<std::size_t>(i)];
            x = point.data();
        }
        double *c = nonlinear.data();
        double *c_eq = c + layout->nonlinear;
        for (double &v : nonlinear)
            v = std::numeric_limits<double>::quiet_NaN();
        double f = std::numeric_limits<double>::quiet_NaN();
        if (evaluate(x, f, c, c_eq))
            return true;
        const int number = completed + 1;
        if (opts->check_values)
            check_values(number, f, c, c_eq);
        constraint_values(*p, *layout, x, c, c_eq, con);
        const double violation = largest_violation(con, layout->m);
        f_out = f;

        const std::size_t k = static_cast<std::size_t>(completed);
        records.insert(records.end(), x, x + n);
        records.push_back(f);
        records.push_back(violation);
        completed = number;

        progress_report report;
        report.n = n;
        report.evaluations = number;
        report.x = record(k);
        report.f = f;
        report.violation = violation;
        if (k > 0) {
            const double *b = record(best);
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += (x[i] - b[i]) * (x[i] - b[i]);
            report.step = std::sqrt(sum);
            if (better_point(f, violation, b[n], b[n + 1], opts->tol_con))
                best = k;
        }
        const double *b = record(best);
        report.best_x = b;
        report.best_f = b[n];
        report.best_violation = b[n + 1];
        return call_progress(report);
    }

    bool call_progress(const progress_report &report) const
    {
        return progress && progress(report);
    }

    void check_values(int number, double f, const double *c, const double *c_eq) const
    {
        auto bad = [number](const std::string &what, double v) {
            throw std::domain_error("evaluation " + std::to_string(number) + ": " + what +
                                    " is " + (std::isnan(v) ? "NaN" : v > 0 ? "+Inf" : "-Inf"));
        };
        if (!std::isfinite(f))
            bad("the objective", f);
        for (int k = 0; k < layout->nonlinear; ++k)
            if (!std::isfinite(c[k]))
                bad("c(" + std::to_string(k + 1) + ")", c[k]);
        for (int k = 0; k < layout->nonlinear_eq; ++k)
            if (!std::isfinite(c_eq[k]))
                bad("c_eq(" + std::to_string(k + 1) + ")", c_eq[k]);
    }

    /* The record of the evaluated point nearest x: the same point, or the
     * method's copy of it, which its pole updates may have moved by a
     * rounding error. Null when there is none. */
    const double *record_at(const double *x) const
    {
        const int n = layout->n;
        const double *found = nullptr;
        double nearest = HUGE_VAL;
        for (std::size_t k = static_cast<std::size_t>(completed); k-- > 0;) {
            const double *r = record(k);
            double distance = 0.0;
            for (int i = 0; i < n && distance <= nearest; ++i)
                distance = std::fmax(distance, std::fabs(r[i] - x[i]));
            if (distance == 0.0)
                return r;
            if (distance < nearest) {
                nearest = distance;
                found = r;
            }
        }
        return found;
    }
};

int problem_point(int, int, double *u, double *f, double *con, void *user_data) noexcept
{
    auto &run = *static_cast<problem_run *>(user_data);
    try {
        return run.at(u, *f, con) ? 1 : 0;
    } catch (...) {
        run.error = std::current_exception();
        return 1;
    }
}

}  // namespace

solution solve_plain(const problem &p, std::vector<double> start, problem_evaluate_ref evaluate,
                     progress_ref progress, const solve_options &opts)
{
    const constraint_layout layout = checked_layout(p, start, opts);
    const std::size_t n = start.size();

    problem_run run;
    run.p = &p;
    run.layout = &layout;
    run.opts = &opts;
    run.evaluate = evaluate;
    run.progress = progress;
    std::vector<double> u = std::move(start);
    if (!opts.typical_x.empty() || opts.scale_by_bounds) {
        run.scale = scale_factors(p, opts, n);
        for (std::size_t i = 0; i < n; ++i)
            u[i] /= run.scale[i];
        run.point.resize(n);
    }
    run.nonlinear.resize(static_cast<std::size_t>(layout.nonlinear) +
                         static_cast<std::size_t>(layout.nonlinear_eq));
    // Room for the first evaluations' records now (up to about 8 MB);
    // later ones may grow it.
    const std::size_t first_rows =
        std::max<std::size_t>(1, (std::size_t(1) << 20) / run.width());
    run.records.reserve(std::min(static_cast<std::size_t>(opts.max_evals), first_rows) *
                        run.width());

    int evaluations = opts.max_evals;
    const int code = c_api::cobyla(layout.n, layout.m, u.data(), opts.rho_initial,
                                   opts.rho_final, 0, &evaluations,
                                   &problem_point, &run);
    if (run.error)
        std::rethrow_exception(run.error);
    switch (code) {
    case COBYLA_NORMAL_RETURN:
    case COBYLA_EVAL_LIMIT:
    case COBYLA_ROUNDING_DAMAGE:
    case COBYLA_USER_STOP:
    case COBYLA_NONFINITE_VALUES:
        break;
    case COBYLA_OUT_OF_MEMORY:
        throw std::bad_alloc();
    default:
        throw std::invalid_argument(std::string("cobyla::solve: cobyla() refused the run: ") +
                                    result_text(code));
    }

    solution out;
    out.x = std::move(u);
    for (std::size_t i = 0; i < run.scale.size(); ++i)
        out.x[i] *= run.scale[i];
    const double *r = run.record_at(out.x.data());
    if (r != nullptr) {
        out.f = r[n];
        out.violation = r[n + 1];
    }
    out.exitflag = exit_flag_for(code, out.f, out.violation, opts.tol_con);
    out.message = exit_message(out.exitflag);
    // A point whose values are not finite is no solution: the best
    // evaluated point takes its place, with its own values.
    if (r != nullptr && !(std::isfinite(out.f) && std::isfinite(out.violation))) {
        const double *best = run.record(run.best);
        if (std::isfinite(best[n]) && std::isfinite(best[n + 1])) {
            out.x.assign(best, best + n);
            out.f = best[n];
            out.violation = best[n + 1];
        } else if (out.exitflag == EXIT_NONFINITE) {
            out.message = no_finite_point_message();
        }
    }
    out.code = static_cast<cobyla_result>(code);
    out.evaluations = evaluations;
    out.computed = evaluations;
    out.feasible = out.violation <= opts.tol_con;
    return out;
}

solution solve(const problem &p, std::vector<double> start, problem_evaluate_ref evaluate,
               progress_ref progress, const solve_options &opts)
{
    if (!opts.journal.empty())
        return solve_with_journal(p, std::move(start), evaluate, progress, opts);
    return solve_plain(p, std::move(start), evaluate, progress, opts);
}

}  // namespace detail
}  // namespace cobyla
