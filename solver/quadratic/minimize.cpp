// The driver of the quadratic method: the first 2n + 1 points, then
// trust-region SQP steps, geometry steps and reductions of the
// resolution rho until rho_final.
#include "quadratic/quadratic.h"

#include <cmath>
#include <new>

#include "method/messages.h"
#include "method/workspace.h"
#include "quadratic/dense.h"
#include "quadratic/driver.h"
#include "quadratic/step.h"

namespace tamri {
namespace quadratic {
namespace {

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
    // The layer keeps the rows from out.first_row on (those whose
    // gradients only the models give); row m is the objective.
    const int n = s.n, m = s.m;
    const int first = out.first_row;
    const long long kept = m + 1 - first;
    auto row_model = [&](long long t) {
        const int row = first + static_cast<int>(t);
        return row == m ? model(s, 0) : model(s, 1 + row);
    };
    const double *xo = best_point(s);
    double *d = s.scratch;
    for (int i = 0; i < n; ++i) {
        out.pole[i] = xo[i];
        d[i] = 0.0;
    }
    double *at_pole = out.values + static_cast<long long>(n) * kept;
    for (long long t = 0; t < kept; ++t)
        at_pole[t] = model_value(row_model(t), n, d);
    if (!out.want_vertices) {
        // The models' own gradients at the best point.
        for (long long t = 0; t < kept; ++t)
            model_gradient(row_model(t), n, d, out.gradients + t * n);
        out.gradients_filled = true;
    } else {
        // Vertices one radius away along each axis, inside the bounds
        // where the axis allows it, with the models' values there: the
        // layer's own fit then sees which slopes a fixed variable leaves
        // unknown.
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
                double *values = out.values + static_cast<long long>(j) * kept;
                for (long long t = 0; t < kept; ++t)
                    values[t] = model_value(row_model(t), n, d);
            }
        }
        out.vertices_filled = true;
    }
    out.filled = true;
}

int refuse(const tamri_settings &settings, int code, tamri_outcome *outcome)
{
    return refuse_run(settings, code, outcome, "quadratic");
}

}  // namespace

int minimize(int n, int m, double *x, cobyla_eval_fn eval_fn, void *eval_data,
             const tamri_settings *settings, tamri_outcome *outcome, final_models *models,
             run_evidence *evidence)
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
    if (evidence != nullptr && code == COBYLA_NORMAL_RETURN)
        evidence->edge_unresolved = (s.failure_history & 3u) != 0;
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
