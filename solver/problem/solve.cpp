// tamri::solve(): a problem in the usual form run through the C entry.
// Each evaluation is recorded (the point in the user's coordinates, its
// objective and violation), so that the values at the returned point are
// read back without another call: the record nearest the method's point,
// since the method's copy of a point may differ from the point evaluated
// by a rounding error.
#include "problem_layer.h"
#include "method/iterate.h"
#include "quadratic/quadratic.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <new>
#include <string>

TAMRI_NAMESPACE_BEGIN

namespace {

std::string nonfinite_value_text(int evaluation, nonfinite_value_error::value_kind kind,
                                 int index, double value)
{
    using value_kind = nonfinite_value_error::value_kind;
    const std::string what = kind == value_kind::objective ? "the objective"
                             : kind == value_kind::inequality ? "c[" + std::to_string(index) + "]"
                                                              : "c_eq[" + std::to_string(index) + "]";
    return "evaluation " + std::to_string(evaluation) + ": " + what + " is " +
           (std::isnan(value) ? "NaN" : value > 0 ? "+Inf" : "-Inf");
}

}  // namespace

nonfinite_value_error::nonfinite_value_error(int evaluation, value_kind kind, int index,
                                             double value)
    : std::domain_error(nonfinite_value_text(evaluation, kind, index, value)),
      evaluation_(evaluation), kind_(kind), index_(index), value_(value)
{
}

nonfinite_value_error::~nonfinite_value_error() = default;

namespace detail {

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

namespace {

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
    int nonfinite = 0;              // evaluations with a non-finite value
    std::vector<double> projected;  // the point evaluated, when honoring bounds
    std::vector<double> lower, upper;  // the bounds the method keeps to, in u
    /* scale_values: the divisors of the objective and of each of cobyla()'s
     * constraints, set at the first evaluation. */
    bool scales_set = false;
    double f_scale = 1.0;
    std::vector<double> con_scale;
    double step = 0.0;  // from the best point before the latest evaluation to it
    std::exception_ptr error;
    /* The ends the options ask for: target_f and max_seconds, watched
     * after each evaluation, and max_iterations, before one; end is the
     * code of the one reached. */
    bool has_target = false;
    std::chrono::steady_clock::time_point started;
    int end = 0;
    /* The method's iterations as of the latest evaluation. The limit
     * refuses the point of the next iteration rather than stopping after
     * the last one allowed, so that a run whose method ends by itself
     * there ends as it would without the limit. */
    int iteration = 0;
    bool refused_point = false;

    std::size_t width() const { return static_cast<std::size_t>(layout->n) + 2; }
    const double *record(std::size_t k) const { return records.data() + k * width(); }

    /* One evaluation for cobyla(): true to stop. */
    bool at(const double *u, double &f_out, double *con)
    {
        if (iteration >= opts->max_iterations) {
            end = COBYLA_ITERATION_LIMIT;
            refused_point = true;
            return true;
        }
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
        // With honor_bounds the method's points lie within the bounds but
        // along a variable with lower == upper, which it moves as if free:
        // that one is evaluated at its bound.
        const double *asked = x;
        if (!projected.empty()) {
            project_on_bounds(*p, static_cast<std::size_t>(n), x, projected.data());
            x = projected.data();
        }
        if (evaluate(x, f, c, c_eq))
            return true;
        const int number = completed + 1;
        if (opts->check_values)
            check_values(number, f, c, c_eq);
        constraint_values(*p, *layout, x, c, c_eq, con);
        const double violation = largest_violation(con, layout->m);
        bool finite = std::isfinite(f);
        for (int j = 0; j < layout->m && finite; ++j)
            finite = std::isfinite(con[j]);
        if (!finite)
            ++nonfinite;
        // The method sees a fixed variable's bounds and the linear rows at
        // its own point, c and c_eq from the point evaluated.
        if (asked != x)
            constraint_values(*p, *layout, asked, c, c_eq, con);
        f_out = method_values(f, con);

        const std::size_t k = static_cast<std::size_t>(completed);
        records.insert(records.end(), x, x + n);
        records.push_back(f);
        records.push_back(violation);
        completed = number;

        step = 0.0;
        if (k > 0) {
            const double *b = record(best);
            double sum = 0.0;
            for (int i = 0; i < n; ++i)
                sum += (x[i] - b[i]) * (x[i] - b[i]);
            step = std::sqrt(sum);
            if (better_point(f, violation, b[n], b[n + 1], opts->tol_con))
                best = k;
        }
        return false;
    }

    /* What the method is given for objective f and constraints con (in
     * place): divided by their scales under scale_values. A value that is
     * not finite goes as it is: the method takes the evaluation as
     * failed and keeps it out of its models. */
    double method_values(double f, double *con)
    {
        const int m = layout->m;
        if (opts->scale_values && !scales_set) {
            scales_set = true;
            if (std::isfinite(f))
                f_scale = nearest_power_of_two(std::fmax(1.0, std::fabs(f)));
            con_scale.assign(static_cast<std::size_t>(m), 1.0);
            for (int k = 0; k < m; ++k)
                if (std::isfinite(con[k]))
                    con_scale[static_cast<std::size_t>(k)] =
                        nearest_power_of_two(std::fmax(1.0, std::fabs(con[k])));
        }
        if (!con_scale.empty())
            for (int k = 0; k < m; ++k)
                con[k] /= con_scale[static_cast<std::size_t>(k)];
        return f / f_scale;
    }

    /* The report of the latest evaluation, with the method's state: true
     * to stop. */
    bool report(const ::tamri_progress &state) const
    {
        const int n = layout->n;
        const double *latest = record(static_cast<std::size_t>(completed) - 1);
        progress_report r;
        r.n = n;
        r.evaluations = completed;
        r.x = latest;
        r.f = latest[n];
        r.violation = latest[n + 1];
        r.rho = state.rho;
        r.parmu = state.parmu;
        r.iteration = state.iteration;
        r.kind = static_cast<step_kind>(state.step_kind);
        const double *b = record(best);
        r.best_x = b;
        r.best_f = b[n];
        r.best_violation = b[n + 1];
        r.step = step;
        return progress(r);
    }

    /* After the report: true (with end set) when the latest evaluation
     * reached the target feasibly, or the time has passed. */
    bool reached_an_end()
    {
        const int n = layout->n;
        const double *latest = record(static_cast<std::size_t>(completed) - 1);
        const double f = latest[n], violation = latest[n + 1];
        if (has_target && std::isfinite(f) && std::isfinite(violation) &&
            violation <= opts->tol_con && f <= opts->target_f) {
            end = COBYLA_TARGET_REACHED;
            return true;
        }
        if (opts->max_seconds != HUGE_VAL && seconds_since(started) >= opts->max_seconds) {
            end = COBYLA_TIME_LIMIT;
            return true;
        }
        return false;
    }

    void check_values(int number, double f, const double *c, const double *c_eq) const
    {
        using kind = nonfinite_value_error::value_kind;
        if (!std::isfinite(f))
            throw nonfinite_value_error(number, kind::objective, 0, f);
        for (int k = 0; k < layout->nonlinear; ++k)
            if (!std::isfinite(c[k]))
                throw nonfinite_value_error(number, kind::inequality, k, c[k]);
        for (int k = 0; k < layout->nonlinear_eq; ++k)
            if (!std::isfinite(c_eq[k]))
                throw nonfinite_value_error(number, kind::equality, k, c_eq[k]);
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
}  // namespace detail
TAMRI_NAMESPACE_END

// The solver calls the progress callback through a pointer to
// int(const ::tamri_progress *, void *): the callback must have exactly
// that type (a call through another type is undefined, and the
// sanitizers say so), while this file knows the struct only as
// ::tamri_progress, the same declaration in a namespace. The
// global tag is named here and the pointer converted back.
struct tamri_progress;

TAMRI_NAMESPACE_BEGIN
namespace detail {
namespace {

int problem_progress(const ::tamri_progress *state, void *user_data) noexcept
{
    auto &run = *static_cast<problem_run *>(user_data);
    try {
        const auto &method_state = *reinterpret_cast<const ::tamri_progress *>(state);
        run.iteration = method_state.iteration;
        if (run.progress && run.report(method_state))
            return 1;
        return run.reached_an_end() ? 1 : 0;
    } catch (...) {
        run.error = std::current_exception();
        return 1;
    }
}

}  // namespace

namespace {

// The layer's verdict on a normal end of the method, from what the end
// shows.
int verdict_code(const run_evidence &evidence)
{
    if (evidence.edge_unresolved)
        return COBYLA_EDGE_UNRESOLVED;
    if (evidence.noise_level)
        return COBYLA_NOISE_LEVEL;
    return COBYLA_NORMAL_RETURN;
}

/* A run that ended normally with a variable far larger than the radii
 * could ever move it (its magnitude over a thousand first radii, in its
 * own scale) may have stopped where the models still descend along it:
 * the radius came down to rho_final before a step of the variable's size
 * was ever tried. Two evaluations tell: the point moved by a thousandth
 * of that magnitude either way. A feasible point lower by more than a
 * rounding makes the verdict its own (the caller sees that the best point
 * is a probe). Returns the evaluations made, at most `left`. */
int probe_scale(problem_run &run, const std::vector<double> &last_u, int left, bool &lower,
                bool &stopped)
{
    lower = false;
    stopped = false;
    const int n = run.layout->n;
    const solve_options &opts = *run.opts;
    int widest = -1;
    double widest_ratio = 1e3;
    for (int i = 0; i < n; ++i) {
        const double ratio = std::fabs(last_u[static_cast<std::size_t>(i)]) / opts.rho_initial;
        if (ratio >= widest_ratio) {
            widest = i;
            widest_ratio = ratio;
        }
    }
    if (widest < 0 || left < 2 || run.completed == 0)
        return 0;
    const double *at_end = run.record(run.best);
    const double f0 = at_end[n], v0 = at_end[n + 1];
    if (!(std::isfinite(f0) && v0 <= opts.tol_con))
        return 0;
    std::vector<double> u = last_u;
    std::vector<double> con(static_cast<std::size_t>(run.layout->m));
    const std::size_t k = static_cast<std::size_t>(widest);
    const double move = 1e-3 * std::fabs(last_u[k]);
    int made = 0;
    for (const double sign : {1.0, -1.0}) {
        u[k] = last_u[k] + sign * move;
        double f = 0.0;
        // A call that asks to stop was made all the same: it counts, and
        // ends the run as a stop.
        stopped = run.at(u.data(), f, con.data());
        ++made;
        if (stopped)
            break;
        const double *r = run.record(static_cast<std::size_t>(run.completed) - 1);
        if (std::isfinite(r[n]) && r[n + 1] <= opts.tol_con &&
            r[n] < f0 - 1e-6 * std::fmax(1.0, std::fabs(f0))) {
            lower = true;
            break;
        }
    }
    return made;
}

}  // namespace

solution solve_plain(const problem &p, std::vector<double> start, problem_evaluate_ref evaluate,
                     progress_ref progress, const solve_options &opts)
{
    // With the bounds honored, start becomes its projection on them.
    const constraint_layout layout = checked_layout(p, start, opts);
    const std::size_t n = start.size();

    problem_run run;
    run.started = std::chrono::steady_clock::now();
    run.has_target = opts.target_f != -HUGE_VAL;
    run.p = &p;
    run.layout = &layout;
    run.opts = &opts;
    run.evaluate = evaluate;
    run.progress = progress;
    std::vector<double> u = std::move(start);
    run.scale = scale_factors(p, opts, u);
    if (!scaled(run.scale)) {
        run.scale.clear();
    } else {
        for (std::size_t i = 0; i < n; ++i)
            u[i] /= run.scale[i];
        run.point.resize(n);
    }
    run.nonlinear.resize(static_cast<std::size_t>(layout.nonlinear) +
                         static_cast<std::size_t>(layout.nonlinear_eq));
    const options method = method_options(opts, n);
    if (opts.honor_bounds && (!layout.lower.empty() || !layout.upper.empty())) {
        run.projected.resize(n);
        // In the method's coordinates u = x / s: s is a positive power of
        // two, so the bounds are exact there.
        run.lower.assign(n, -HUGE_VAL);
        run.upper.assign(n, HUGE_VAL);
        for (std::size_t i = 0; i < n; ++i) {
            const double s = run.scale.empty() ? 1.0 : run.scale[i];
            if (!p.lower.empty())
                run.lower[i] = p.lower[i] / s;
            if (!p.upper.empty())
                run.upper[i] = p.upper[i] / s;
        }
    }
    const ::tamri_settings settings = [&] {
        ::tamri_settings s = method_settings(method);
        s.failed_evaluations = 1;
        if (!run.lower.empty()) {
            s.lower = run.lower.data();
            s.upper = run.upper.data();
        }
        if (progress || run.has_target || opts.max_seconds != HUGE_VAL ||
            opts.max_iterations != std::numeric_limits<int>::max()) {
            s.progress_fn = reinterpret_cast<::tamri_progress_fn>(&problem_progress);
            s.progress_data = &run;
        }
        return s;
    }();
    const int limit = method.max_evals;
    // Room for the first evaluations' records now (up to about 8 MB);
    // later ones may grow it.
    const std::size_t first_rows =
        std::max<std::size_t>(1, (std::size_t(1) << 20) / run.width());
    run.records.reserve(std::min(static_cast<std::size_t>(limit), first_rows) * run.width());

    // Room for the method's last models, for the multipliers' estimates,
    // when they are asked for.
    model_room room;
    if (opts.estimate_multipliers)
        make_model_room(p, layout, opts.honor_bounds, room);
    ::tamri_outcome outcome;
    final_models *models = opts.estimate_multipliers ? &room.models : nullptr;
    // The failure edge and the noise watch belong to the first method; the
    // second says only whether failures came at its last resolutions.
    run_evidence evidence;
    evidence.watch_noise = opts.noise_stop;
    int code = opts.algorithm == solver_algorithm::quadratic
                   ? quadratic::minimize(layout.n, layout.m, u.data(), &problem_point, &run,
                                         &settings, &outcome, models, &evidence)
                   : minimize_keeping_models(layout.n, layout.m, u.data(), &problem_point,
                                             &run, &settings, &outcome, models, &evidence);
    if (run.error)
        std::rethrow_exception(run.error);
    if (code < 0)
        throw_refusal(code);
    if (code == COBYLA_USER_STOP && run.end != 0)
        code = run.end;
    // The point the iteration limit refused was never evaluated.
    int evaluations = outcome.evaluations - (run.refused_point ? 1 : 0);
    if (code == COBYLA_NORMAL_RETURN)
        code = verdict_code(evidence);
    if (code == COBYLA_NORMAL_RETURN) {
        const int left = limit - evaluations;
        bool lower = false, stopped = false;
        evaluations += probe_scale(run, u, left, lower, stopped);
        if (stopped)
            code = COBYLA_USER_STOP;
        else if (lower)
            code = COBYLA_SCALE_UNRESOLVED;
    }

    // The point returned (see solution::x) is an evaluated one, with its
    // own values, so that the point, its values and the verdict agree: the
    // method's last point when the method converged there within tol_con
    // (as accurate as rho_final makes it), else the best point evaluated;
    // the method's last point only when no point had finite values.
    solution out;
    std::vector<double> last = std::move(u);
    for (std::size_t i = 0; i < run.scale.size(); ++i)
        last[i] *= run.scale[i];
    const double *converged = nullptr;
    if (code == COBYLA_NORMAL_RETURN || code == COBYLA_ROUNDING_DAMAGE ||
        code == COBYLA_NOISE_LEVEL) {
        const double *r = run.record_at(last.data());
        if (r != nullptr && std::isfinite(r[n]) && r[n + 1] <= opts.tol_con)
            converged = r;
    }
    const double *best = run.completed > 0 ? run.record(run.best) : nullptr;
    const double *chosen = converged;
    if (chosen == nullptr && best != nullptr && std::isfinite(best[n]) &&
        std::isfinite(best[n + 1]))
        chosen = best;
    if (chosen != nullptr) {
        out.x.assign(chosen, chosen + n);
        out.f = chosen[n];
        out.violation = chosen[n + 1];
    } else if (const double *r = run.record_at(last.data())) {
        out.x.assign(r, r + n);
        out.f = r[n];
        out.violation = r[n + 1];
    } else {
        out.x = std::move(last);  // nothing was evaluated
    }
    // A normal end of the method at a point without finite values is no
    // answer.
    const bool finite_values = std::isfinite(out.f) && std::isfinite(out.violation);
    if ((code == COBYLA_NORMAL_RETURN || code == COBYLA_ROUNDING_DAMAGE ||
         code == COBYLA_EDGE_UNRESOLVED || code == COBYLA_SCALE_UNRESOLVED ||
         code == COBYLA_NOISE_LEVEL) &&
        !finite_values)
        code = COBYLA_NONFINITE_RESULT;
    out.exitflag = exit_flag_for(code, out.f, out.violation, opts.tol_con);
    out.message = exit_message(out.exitflag);
    if (out.exitflag == EXIT_NONFINITE && !(std::isfinite(out.f) && std::isfinite(out.violation)))
        out.message = no_finite_point_message();
    if (code == COBYLA_ITERATION_LIMIT)
        out.message = iteration_limit_message();
    out.code = static_cast<cobyla_result>(code);
    out.evaluations = evaluations;
    out.computed = evaluations;
    out.nonfinite = run.nonfinite;
    out.iterations = outcome.iterations;
    out.final_radius = outcome.rho;
    out.feasible = finite_values && out.violation <= opts.tol_con;
    if (run.completed > 0)
        out.step_size = run.step;
    // The best point ranks feasible points first, so it is the best
    // feasible one whenever there is any.
    if (best != nullptr && std::isfinite(best[n]) && best[n + 1] <= opts.tol_con) {
        out.best_feasible.found = true;
        out.best_feasible.x.assign(best, best + n);
        out.best_feasible.f = best[n];
        out.best_feasible.violation = best[n + 1];
    }

    if (opts.estimate_multipliers) {
        multiplier_scales scales;
        scales.x = run.scale;
        scales.f = run.f_scale;
        scales.con = run.con_scale;
        multiplier_estimate estimate =
            estimate_multipliers(p, layout, room.models, scales, opts.honor_bounds, out.x.data(),
                                 outcome.rho, opts.tol_con);
        out.lambda = std::move(estimate.lambda);
        out.first_order_optimality = estimate.first_order_optimality;
    }
    return out;
}

solution solve(const problem &p, std::vector<double> start, problem_evaluate_ref evaluate,
               progress_ref progress, const solve_options &opts)
{
    const auto started = std::chrono::steady_clock::now();
    solution out = opts.journal.empty()
                       ? solve_plain(p, std::move(start), evaluate, progress, opts)
                       : solve_with_journal(p, std::move(start), evaluate, progress, opts);
    out.seconds = seconds_since(started);
    return out;
}

}  // namespace detail
TAMRI_NAMESPACE_END
