// The driver of the quadratic method: the first 2n + 1 points, then
// trust-region SQP steps, geometry steps and reductions of the
// resolution rho until rho_final.
#include "quadratic/quadratic.h"

#include <cmath>
#include <new>

#include "method/messages.h"
#include "method/workspace.h"
#include "quadratic/dense.h"
#include "quadratic/state.h"
#include "quadratic/step.h"

namespace tamri {
namespace quadratic {
namespace {

constexpr int go_on = -1;  // no end yet: a code >= 0 ends the run

enum class evaluated { ok, failed, ended };

double distance(const double *a, const double *b, int n)
{
    double d = 0.0;
    for (int i = 0; i < n; ++i)
        d = std::fmax(d, std::fabs(a[i] - b[i]));
    return d;
}

bool bounded(const run_state &s, int i)
{
    return s.lower != nullptr && s.lower[i] < s.upper[i];
}

// Keeps z inside the bounds; a variable with lower == upper moves freely
// (the caller evaluates it at its bound).
void hold_in_bounds(const run_state &s, double *z)
{
    for (int i = 0; i < s.n; ++i)
        if (bounded(s, i))
            z[i] = std::fmin(std::fmax(z[i], s.lower[i]), s.upper[i]);
}

// One call of the callback at z; c receives the m values. ended sets code.
evaluated evaluate(run_state &s, const double *z, tamri_step_kind kind, double &f, double *c,
                   int &code)
{
    const int n = s.n, m = s.m;
    if (s.evaluations >= s.limit) {
        code = COBYLA_EVAL_LIMIT;
        return evaluated::ended;
    }
    for (int i = 0; i < n; ++i)
        s.x[i] = z[i];
    f = 0.0;
    for (int k = 0; k < m; ++k)
        c[k] = 0.0;
    ++s.evaluations;
    if (kind != TAMRI_STEP_INITIAL)
        ++s.iterations;
    if (s.eval_fn(n, m, s.x, &f, c, s.eval_data) != 0) {
        code = COBYLA_USER_STOP;
        return evaluated::ended;
    }
    bool finite = std::isfinite(f);
    for (int k = 0; k < m && finite; ++k)
        finite = std::isfinite(c[k]);
    const double v = violation_of(c, m);
    if (s.verbosity >= 3)
        say(s.sink, "quadratic: evaluation %d, f = %.10g, violation %.3g, rho %.3g\n",
            s.evaluations, f, v, s.rho);
    if (s.progress_fn != nullptr) {
        tamri_progress p;
        p.n = n;
        p.x = s.x;
        p.evaluations = s.evaluations;
        p.f = f;
        p.maxcv = v;
        p.rho = s.rho;
        p.parmu = s.mu;
        p.iteration = s.iterations;
        p.step_kind = kind;
        if (s.progress_fn(&p, s.progress_data) != 0) {
            code = COBYLA_USER_STOP;
            return evaluated::ended;
        }
    }
    return finite ? evaluated::ok : evaluated::failed;
}

void store_values(run_state &s, int k, double f, const double *c)
{
    s.f[k] = f;
    for (int i = 0; i < s.m; ++i)
        s.c[k * s.m + i] = c[i];
    s.violation[k] = violation_of(c, s.m);
}

// The two offsets along axis i of the first points: +-delta, or where a
// bound is near, two distinct nonzero offsets on the side with room.
void axis_offsets(const run_state &s, const double *x0, int i, double delta, double &a,
                  double &b)
{
    a = delta;
    b = -delta;
    if (!bounded(s, i))
        return;
    const double up = s.upper[i] - x0[i], down = x0[i] - s.lower[i];
    if (up >= delta && down >= delta)
        return;
    if (up >= down) {
        a = std::fmin(delta, up);
        b = down >= 0.5 * a ? -std::fmin(down, delta) : (up >= 2.0 * a ? 2.0 * a : 0.5 * a);
    } else {
        a = -std::fmin(delta, down);
        b = up >= -0.5 * a ? std::fmin(up, delta) : (down >= -2.0 * a ? 2.0 * a : 0.5 * a);
    }
}

void shift_models(run_state &s, const double *from, const double *to)
{
    for (int i = 0; i < s.n; ++i)
        s.grad[i] = to[i] - from[i];
    for (int k = 0; k <= s.m; ++k) {
        quadratic_model q = model(s, k);
        shift_model(q, s.n, s.grad, s.scratch);
    }
}

// The best point by the merit function (the current one among equals);
// the models follow it. True when it changed.
bool take_best(run_state &s)
{
    int best = s.kopt;
    double value = merit(s, s.f[best], s.violation[best]);
    for (int k = 0; k < s.npt; ++k) {
        const double v = merit(s, s.f[k], s.violation[k]);
        if (v < value) {
            value = v;
            best = k;
        }
    }
    if (best == s.kopt)
        return false;
    const int old = s.kopt;
    s.kopt = best;
    shift_models(s, point(s, old), point(s, best));
    return true;
}

// Corrects every model for its residuals at all points (rounding in the
// one-point updates accumulates), W formed around the best point.
bool refit(run_state &s)
{
    if (!rebuild(s.set, best_point(s)))
        return false;
    const int n = s.n;
    for (int k = 0; k <= s.m; ++k) {
        quadratic_model q = model(s, k);
        for (int t = 0; t < s.npt; ++t) {
            const double value = k == 0 ? s.f[t] : s.c[t * s.m + k - 1];
            for (int i = 0; i < n; ++i)
                s.scratch2[i] = point(s, t)[i] - best_point(s)[i];
            s.residuals[t] = value - model_value(q, n, s.scratch2);
        }
        correct_model(s.set, q, best_point(s), s.residuals, s.coefficients);
    }
    return true;
}

// The point to give way to z: the largest determinant ratio, weighted
// towards points far from the best; never the best itself. -1: none.
int choose_slot(run_state &s, const double *z)
{
    lagrange_values(s.set, z);
    const double *xo = best_point(s);
    const double radius = std::fmax(s.delta, s.rho);
    int slot = -1;
    double score = 0.0;
    for (int t = 0; t < s.npt; ++t) {
        if (t == s.kopt)
            continue;
        const double d = distance(point(s, t), xo, s.n) / radius;
        const double weight = d > 1.0 ? d * d * d * d : 1.0;
        const double v = std::fabs(replacement_ratio(s.set, z, t)) * weight;
        if (v > score) {
            score = v;
            slot = t;
        }
    }
    return slot;
}

// Point t becomes z with its values, and every model takes the least
// change that interpolates them. False (nothing changed) when the set
// would be degenerate.
bool insert_point(run_state &s, int t, const double *z, double fz, const double *cz)
{
    const int n = s.n, m = s.m;
    const double *xo = best_point(s);
    for (int i = 0; i < n; ++i)
        s.scratch2[i] = z[i] - xo[i];
    s.changes[0] = fz - model_value(model(s, 0), n, s.scratch2);
    for (int k = 0; k < m; ++k)
        s.changes[1 + k] = cz[k] - model_value(model(s, 1 + k), n, s.scratch2);
    double *yt = s.set.points + t * n;
    for (int i = 0; i < n; ++i)
        s.scratch[i] = yt[i];
    if (!replace_point(s.set, t, z)) {
        // The update's own test of degeneracy is subject to rounding:
        // W formed and inverted afresh decides, unless z is a point the
        // set holds.
        for (int k = 0; k < s.npt; ++k)
            if (k != t && distance(point(s, k), z, n) == 0.0)
                return false;
        for (int i = 0; i < n; ++i)
            yt[i] = z[i];
        if (!rebuild(s.set, xo)) {
            for (int i = 0; i < n; ++i)
                yt[i] = s.scratch[i];
            rebuild(s.set, xo);
            return false;
        }
    }
    store_values(s, t, fz, cz);
    for (int k = 0; k <= m; ++k) {
        quadratic_model q = model(s, k);
        correct_model_at(s.set, q, xo, t, s.changes[k], s.coefficients);
    }
    return true;
}

// After an evaluated point went into slot t: it becomes the best point
// when its merit is lower.
void accept_if_better(run_state &s, int t)
{
    if (t == s.kopt)
        return;
    if (merit(s, s.f[t], s.violation[t]) < merit(s, s.f[s.kopt], s.violation[s.kopt])) {
        const int old = s.kopt;
        s.kopt = t;
        shift_models(s, point(s, old), point(s, t));
    }
}

// The next resolution, or the end once rho_final is reached.
int reduce_rho(run_state &s)
{
    if (s.rho <= s.rho_final)
        return COBYLA_NORMAL_RETURN;
    const double old = s.rho, ratio = s.rho / s.rho_final;
    if (ratio > 250.0)
        s.rho = 0.1 * s.rho;
    else if (ratio > 16.0)
        s.rho = std::sqrt(s.rho * s.rho_final);
    else
        s.rho = s.rho_final;
    s.delta = std::fmax(0.5 * old, s.rho);
    if (s.verbosity >= 2)
        say(s.sink, "quadratic: rho %.3g after %d evaluations, f = %.10g, violation %.3g\n",
            s.rho, s.evaluations, s.f[s.kopt], s.violation[s.kopt]);
    if (!refit(s))
        return COBYLA_ROUNDING_DAMAGE;
    return go_on;
}

int farthest(const run_state &s, double &far)
{
    far = 0.0;
    int index = -1;
    for (int k = 0; k < s.npt; ++k) {
        const double d = distance(point(s, k), best_point(s), s.n);
        if (k != s.kopt && d > far) {
            far = d;
            index = k;
        }
    }
    return index;
}

// Replaces point t by one at distance about dg from the best point where
// t's Lagrange function is largest in size: along its gradient or along
// a line to another point.
int geometry_step(run_state &s, int t, double dg)
{
    const int n = s.n;
    const double *xo = best_point(s);
    double *z = s.trial;
    double best = -1.0;
    lagrange_gradient(s.set, t, xo, s.grad, s.scratch);
    auto consider = [&](const double *dir) {
        const double size = max_abs(dir, n);
        if (!(size > 0.0) || !std::isfinite(size))
            return;
        for (int sign = -1; sign <= 1; sign += 2) {
            for (int i = 0; i < n; ++i)
                s.scratch2[i] = xo[i] + sign * dg * (dir[i] / size);
            hold_in_bounds(s, s.scratch2);
            const double v = std::fabs(lagrange_value(s.set, t, s.scratch2));
            if (v > best) {
                best = v;
                for (int i = 0; i < n; ++i)
                    z[i] = s.scratch2[i];
            }
        }
    };
    for (int i = 0; i < n; ++i)
        s.step[i] = s.grad[i];
    consider(s.step);
    // Along the line to each other point, both ways, from the offsets'
    // inner products.
    double *beta = s.residuals, *values = s.coefficients;
    double line_best = -1.0;
    int line_point = -1;
    double line_beta = 0.0;
    for (int sign = -1; sign <= 1; sign += 2) {
        for (int k = 0; k < s.npt; ++k) {
            const double length = distance(point(s, k), xo, n);
            beta[k] = k != s.kopt && length > 0.0 ? sign * dg / length : 0.0;
        }
        lagrange_along_lines(s.set, t, s.kopt, beta, values, s.set.product);
        for (int k = 0; k < s.npt; ++k) {
            if (beta[k] == 0.0 || !(std::fabs(values[k]) > line_best))
                continue;
            line_best = std::fabs(values[k]);
            line_point = k;
            line_beta = beta[k];
        }
    }
    if (line_point >= 0) {
        // Its value where the bounds hold it.
        for (int i = 0; i < n; ++i)
            s.scratch2[i] = xo[i] + line_beta * (point(s, line_point)[i] - xo[i]);
        hold_in_bounds(s, s.scratch2);
        const double v = std::fabs(lagrange_value(s.set, t, s.scratch2));
        if (v > best) {
            best = v;
            for (int i = 0; i < n; ++i)
                z[i] = s.scratch2[i];
        }
    }
    if (best < 0.0)
        return reduce_rho(s);
    int code = go_on;
    double fz = 0.0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const evaluated e = evaluate(s, z, TAMRI_STEP_GEOMETRY, fz, s.trial_c, code);
        if (e == evaluated::ended)
            return code;
        if (e == evaluated::ok) {
            // Anywhere but t the far point would stay, and the same
            // geometry step come again.
            if (!insert_point(s, t, z, fz, s.trial_c))
                return reduce_rho(s);
            accept_if_better(s, t);
            return go_on;
        }
        // Failed: the opposite side of the best point, once.
        for (int i = 0; i < n; ++i)
            z[i] = 2.0 * xo[i] - z[i];
        hold_in_bounds(s, z);
    }
    return reduce_rho(s);
}

// Evaluations 1 .. 2n + 1: the start and two points along each axis.
int initial_set(run_state &s)
{
    const int n = s.n;
    double *x0 = s.set.base;  // free until the first rebuild
    for (int i = 0; i < n; ++i)
        x0[i] = s.x[i];
    hold_in_bounds(s, x0);
    int code = go_on;
    double f0 = 0.0;
    double *c = s.trial_c;
    s.f[0] = std::nan("");
    s.violation[0] = std::nan("");
    evaluated e = evaluate(s, x0, TAMRI_STEP_INITIAL, f0, c, code);
    if (e == evaluated::ended)
        return code;
    // A failed start gives way to the start moved along an axis.
    for (int i = 0; i < n && e == evaluated::failed; ++i) {
        double a, b;
        axis_offsets(s, x0, i, s.rho, a, b);
        for (int side = 0; side < 2 && e == evaluated::failed; ++side) {
            for (int j = 0; j < n; ++j)
                s.trial[j] = x0[j];
            s.trial[i] += side == 0 ? a : b;
            e = evaluate(s, s.trial, TAMRI_STEP_INITIAL, f0, c, code);
            if (e == evaluated::ended)
                return code;
            if (e == evaluated::ok)
                for (int j = 0; j < n; ++j)
                    x0[j] = s.trial[j];
        }
    }
    if (e == evaluated::failed) {
        for (int j = 0; j < n; ++j)
            s.trial[j] = x0[j];
        return COBYLA_NONFINITE_RESULT;
    }
    for (int j = 0; j < n; ++j)
        s.set.points[j] = x0[j];
    store_values(s, 0, f0, c);
    for (int i = 0; i < n; ++i) {
        double offsets[2];
        axis_offsets(s, x0, i, s.rho, offsets[0], offsets[1]);
        for (int side = 0; side < 2; ++side) {
            const int k = 1 + 2 * i + side;
            double *y = s.set.points + k * n;
            double f = 0.0;
            e = evaluated::failed;
            for (int attempt = 0; attempt < 4 && e == evaluated::failed; ++attempt) {
                for (int j = 0; j < n; ++j)
                    y[j] = x0[j];
                y[i] += offsets[side];
                e = evaluate(s, y, TAMRI_STEP_INITIAL, f, c, code);
                if (e == evaluated::ended)
                    return code;
                if (e == evaluated::failed) {
                    // Halve the offset, keeping it apart from the other.
                    offsets[side] *= 0.5;
                    if (side == 1 && offsets[1] == offsets[0])
                        offsets[1] *= 0.5;
                }
            }
            if (e == evaluated::failed)
                return COBYLA_NONFINITE_VALUES;
            store_values(s, k, f, c);
        }
    }
    for (int j = 0; j < n; ++j)
        s.trial[j] = x0[j];
    if (!rebuild(s.set, s.trial))
        return COBYLA_ROUNDING_DAMAGE;
    for (double *p = s.model_store, *end = s.model_store + (s.m + 1) * (1 + n + n * n); p < end;
         ++p)
        *p = 0.0;
    for (int k = 0; k <= s.m; ++k) {
        for (int t = 0; t < s.npt; ++t)
            s.residuals[t] = k == 0 ? s.f[t] : s.c[t * s.m + k - 1];
        quadratic_model q = model(s, k);
        correct_model(s.set, q, s.trial, s.residuals, s.coefficients);
    }
    s.kopt = 0;
    if (s.m == 0)
        take_best(s);
    return go_on;
}

int iterate(run_state &s)
{
    const int n = s.n;
    int restarts = 0;
    for (;;) {
        // W is formed around a base point; far from the best point its
        // entries (fourth powers of distances) lose the digits that matter.
        if (distance(s.set.base, best_point(s), n) > 10.0 * s.delta && !rebuild(s.set, best_point(s)))
            return COBYLA_ROUNDING_DAMAGE;
        const step_outcome st = sqp_step(s);
        const double reduction = st.violation - st.linear_violation;
        if (st.ok) {
            double need = 0.0;
            if (!(st.linear_violation > 1e-12 * std::fmax(1.0, st.violation)))
                need = 1.5 * st.multiplier_sum;
            if (reduction > 0.0 && st.model_change > 0.0)
                need = std::fmax(need, 2.0 * st.model_change / reduction);
            if (need > s.mu) {
                s.mu = std::fmax(need, 1.5 * s.mu);
                if (take_best(s) && restarts < 3) {
                    ++restarts;
                    continue;
                }
            }
        }
        restarts = 0;
        const double length = st.ok ? max_abs(s.step, n) : 0.0;
        if (length < 0.5 * s.rho) {
            // The models see nothing better at this resolution: bring
            // far points in first, then refine.
            s.delta = std::fmax(s.rho, 0.5 * s.delta);
            double far;
            const int t = farthest(s, far);
            // Points within a few rho do for a model that predicted its
            // last step well; otherwise they come within 2 rho first.
            const double reach = s.last_ratio >= 0.5 ? 10.0 * s.rho : 2.0 * s.rho;
            const int code = t >= 0 && far > reach ? geometry_step(s, t, s.rho) : reduce_rho(s);
            if (code != go_on)
                return code;
            continue;
        }
        const double *xo = best_point(s);
        double *z = s.trial;
        for (int i = 0; i < n; ++i)
            z[i] = xo[i] + s.step[i];
        hold_in_bounds(s, z);
        const double predicted = -st.model_change + s.mu * reduction;
        const double merit_before = merit(s, s.f[s.kopt], s.violation[s.kopt]);
        double fz = 0.0;
        int code = go_on;
        const evaluated e = evaluate(s, z, TAMRI_STEP_TRUST_REGION, fz, s.trial_c, code);
        if (e == evaluated::ended)
            return code;
        if (e == evaluated::failed) {
            s.delta = 0.5 * length;
            if (s.delta < s.rho) {
                s.delta = s.rho;
                code = reduce_rho(s);
                if (code != go_on)
                    return code;
            }
            continue;
        }
        const double ratio = predicted > 0.0
                                 ? (merit_before - merit(s, fz, violation_of(s.trial_c, s.m))) /
                                       predicted
                                 : -1.0;
        s.last_ratio = ratio;
        const double old_delta = s.delta;
        if (ratio < 0.1)
            s.delta = 0.5 * length;
        else if (ratio < 0.7)
            s.delta = std::fmax(0.5 * s.delta, length);
        else
            s.delta = std::fmax(s.delta, 2.0 * length);
        s.delta = std::fmax(s.delta, s.rho);
        const int slot = choose_slot(s, z);
        const bool inserted = slot >= 0 && insert_point(s, slot, z, fz, s.trial_c);
        if (inserted)
            accept_if_better(s, slot);
        else
            s.delta = std::fmax(s.rho, 0.5 * length);
        if (ratio < 0.1 || !inserted) {
            double far;
            const int t = farthest(s, far);
            if (t >= 0 && far > 2.0 * s.delta)
                code = geometry_step(s, t, std::fmax(s.rho, std::fmin(0.1 * far, s.delta)));
            else if (old_delta <= s.rho)
                code = t >= 0 && far > 2.0 * s.rho ? geometry_step(s, t, s.rho) : reduce_rho(s);
            if (code != go_on)
                return code;
        }
    }
}

// n + 1 points around the best one and the models' values there, for
// the multipliers' estimates.
void keep_models(const run_state &s, final_models &out)
{
    const int n = s.n, m = s.m;
    const double *xo = best_point(s);
    const long long rows = m + 1;
    double *d = s.scratch;
    for (int j = 0; j <= n; ++j) {
        double *v = out.vertices + static_cast<long long>(j) * n;
        for (int i = 0; i < n; ++i) {
            v[i] = xo[i];
            d[i] = 0.0;
        }
        if (j < n) {
            double h = s.rho;
            if (bounded(s, j) && xo[j] + h > s.upper[j])
                h = -h;
            v[j] += h;
            d[j] = v[j] - xo[j];
        }
        double *values = out.values + j * rows;
        for (int k = 0; k < m; ++k)
            values[k] = model_value(model(s, 1 + k), n, d);
        values[m] = model_value(model(s, 0), n, d);
    }
    out.filled = true;
}

int refuse(const tamri_settings &settings, int code, tamri_outcome *outcome)
{
    if (settings.verbosity >= 1)
        say(sink_or_stdout(settings.message_fn, settings.message_data), "quadratic: %s.\n",
            cobyla_result_text(code));
    if (outcome != nullptr) {
        outcome->evaluations = 0;
        outcome->iterations = 0;
        outcome->f = std::nan("");
        outcome->maxcv = std::nan("");
        outcome->rho = settings.rho_initial;
        outcome->parmu = 0.0;
    }
    return code;
}

}  // namespace

int minimize(int n, int m, double *x, cobyla_eval_fn eval_fn, void *eval_data,
             const tamri_settings *settings, tamri_outcome *outcome, final_models *models)
{
    if (settings == nullptr) {
        tamri_settings silent;
        tamri_default_settings(&silent);
        return refuse(silent, COBYLA_NULL_SETTINGS, outcome);
    }
    const tamri_settings &set = *settings;
    if (eval_fn == nullptr)
        return refuse(set, COBYLA_NULL_EVAL_FN, outcome);
    const int broken = tamri_check_settings(n, m, x, settings);
    if (broken != COBYLA_NORMAL_RETURN)
        return refuse(set, broken, outcome);
    long long doubles = 0, ints = 0;
    if (!workspace_size(n, m, doubles, ints))
        return refuse(set, COBYLA_OUT_OF_MEMORY, outcome);

    run_state s;
    try {
        allocate(s, n, m);
    } catch (const std::bad_alloc &) {
        return refuse(set, COBYLA_OUT_OF_MEMORY, outcome);
    }
    s.lower = set.lower;
    s.upper = set.upper;
    if (s.lower == nullptr || s.upper == nullptr)
        s.lower = s.upper = nullptr;
    s.rho = set.rho_initial;
    s.rho_final = reachable_rho_final(set.rho_initial, set.rho_final);
    s.delta = s.rho;
    s.limit = set.max_evals == 0 ? tamri_default_max_evals(n) : set.max_evals;
    s.verbosity = set.verbosity;
    s.eval_fn = eval_fn;
    s.eval_data = eval_data;
    s.progress_fn = set.progress_fn;
    s.progress_data = set.progress_data;
    s.sink = sink_or_stdout(set.message_fn, set.message_data);
    s.x = x;

    int code = initial_set(s);
    const bool whole = code == go_on;
    if (whole)
        code = iterate(s);
    // The result: the best point once the set is whole, else the start
    // (or the point being tried when no start could be evaluated).
    double f = std::nan(""), v = std::nan("");
    if (whole) {
        const double *xo = best_point(s);
        for (int i = 0; i < n; ++i)
            x[i] = xo[i];
        f = s.f[s.kopt];
        v = s.violation[s.kopt];
        if (models != nullptr)
            keep_models(s, *models);
    } else if (s.evaluations > 0) {
        for (int i = 0; i < n; ++i)
            x[i] = s.set.base[i];
        f = s.f[0];
        v = s.violation[0];
    }
    if (!std::isfinite(f) && code == COBYLA_NORMAL_RETURN)
        code = COBYLA_NONFINITE_RESULT;
    if (s.verbosity >= 1)
        say(s.sink, "quadratic: %s; %d evaluations, f = %.10g, violation %.3g\n",
            cobyla_result_text(code), s.evaluations, f, v);
    if (outcome != nullptr) {
        outcome->evaluations = s.evaluations;
        outcome->iterations = s.iterations;
        outcome->f = f;
        outcome->maxcv = v;
        outcome->rho = s.rho;
        outcome->parmu = s.mu;
    }
    return code;
}

}  // namespace quadratic
}  // namespace tamri
