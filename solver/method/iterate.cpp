// The main iteration: set-up, the loop over the named steps, and the exit
// sequence through which every run ends.
#include "iterate.h"

#include <cmath>
#include <new>

#include "final_models.h"
#include "box.h"
#include "failed_evaluation.h"
#include "report.h"
#include "state.h"

namespace tamri {

namespace {

void set_up(solver_state &s, double rho_initial)
{
    s.rho = rho_initial;
    s.parmu = 0.0;
    s.nfvals = 0;
    s.result = COBYLA_NORMAL_RETURN;
    s.trial_pending = false;
    s.simplex_ok = false;
    s.drop_index = s.n + 1;
    s.full_step = 0;
    s.pred_cv_reduction = 0.0;
    s.pred_merit_reduction = 0.0;
    s.min_face_dist = 0.0;
    s.max_edge_len = 0.0;
    s.iterations = 0;
    s.initial_phase = true;
    s.initial_made = 0;
    s.first_simplex_stored = false;
    s.moved_axis = -1;
    s.failed_start = 0.0;
    s.tries = 0;
    s.geometry_blocked = false;
    s.edge_forced = false;
    s.forced_history = 0;
    s.failure_history = 0;
    s.holding = false;
    s.probes = 0;
    s.across = 0;
    s.across_pending = false;
    s.noise_level = false;
    s.noise_count = 0;
    // No value is known before the first evaluation: a callback that
    // writes nothing, or a stop at the very first call, shows NaN rather
    // than leftover memory.
    s.f = std::nan("");
    s.maxcv = std::nan("");
    for (int k = 0; k < s.m + 2; ++k)
        s.cur_values[k] = 0.0;
    vertex_value(s, s.m, s.n) = std::nan("");
    vertex_value(s, s.m + 1, s.n) = std::nan("");

    if (s.verbosity >= 2)
        say(s.sink, "cobyla: the initial value of RHO is %12.6E and PARMU is set to zero.\n",
            s.rho);

    // The start is held within the bounds before anything is evaluated;
    // each axis's offset is chosen from it (its coordinate stays the
    // pole's until its own turn).
    hold_point_as_start(s);
    const double inv_rho = 1.0 / s.rho;
    for (int i = 0; i < s.n; ++i) {
        simplex_at(s, i, s.n) = s.x[i];
        for (int j = 0; j < s.n; ++j) {
            simplex_at(s, i, j) = 0.0;
            simplex_inv_at(s, i, j) = 0.0;
        }
        const double offset = initial_offset(s, i, s.x[i]);
        simplex_at(s, i, i) = offset;
        simplex_inv_at(s, i, i) = offset == s.rho ? inv_rho : 1.0 / offset;
    }
}

const char *outcome_line(int result)
{
    switch (result) {
    case COBYLA_NORMAL_RETURN:
        return "cobyla: normal return.\n";
    case COBYLA_EVAL_LIMIT:
        // Worded as the original program has it, byte for byte: programs
        // that read the console match on this line.
        return "cobyla: maximum number of function evaluations reach.\n";
    case COBYLA_ROUNDING_DAMAGE:
        return "cobyla: rounding errors are becoming damaging.\n";
    case COBYLA_NONFINITE_VALUES:
        return "cobyla: non-finite values entered the iteration.\n";
    case COBYLA_NONFINITE_RESULT:
        return "cobyla: the returned point's objective or violation is not finite.\n";
    default:
        return "cobyla: user requested end of minimization.\n";
    }
}

int exit_sequence(solver_state &s, int *max_evals, const run_hooks *hooks)
{
    // The point is chosen before the outcome line is printed (which
    // prints nothing itself), so that the line can name a result that
    // depends on the point's values.
    // A normal end after a full linear-programming step returns that last
    // trial point; every other end returns the pole.
    if (!(s.result == COBYLA_NORMAL_RETURN && s.full_step == 1)) {
        const double *pole = simplex_col(s, s.n);
        for (int i = 0; i < s.n; ++i)
            s.x[i] = pole[i];
        s.f = vertex_value(s, s.m, s.n);
        s.maxcv = vertex_value(s, s.m + 1, s.n);
    }
    if (hooks != nullptr && hooks->refuse_nonfinite_result &&
        (s.result == COBYLA_NORMAL_RETURN || s.result == COBYLA_ROUNDING_DAMAGE) &&
        !(std::isfinite(s.f) && std::isfinite(s.maxcv)))
        s.result = COBYLA_NONFINITE_RESULT;
    if (s.verbosity >= 1) {
        say(s.sink, "%s", outcome_line(s.result));
        report_point(s.sink, s.nfvals, s.f, s.maxcv, s.n, s.x);
    }
    *max_evals = s.nfvals;
    if (hooks != nullptr && hooks->outcome != nullptr) {
        tamri_outcome &out = *hooks->outcome;
        out.evaluations = s.nfvals;
        out.iterations = s.iterations;
        out.f = s.f;
        out.maxcv = s.maxcv;
        out.rho = s.rho;
        out.parmu = s.parmu;
    }
    if (hooks != nullptr && hooks->models != nullptr)
        keep_final_models(s, *hooks->models);
    if (hooks != nullptr && hooks->evidence != nullptr)
        gather_evidence(s, *hooks->evidence);
    return s.result;
}

void discard_text(const char *, void *) {}

next_step run_step(solver_state &s, next_step step)
{
    switch (step) {
    case next_step::evaluate:
        return evaluation_step(s);
    case next_step::optimal_vertex:
        return optimal_vertex_step(s);
    case next_step::geometry:
        return geometry_step(s);
    case next_step::trust_region:
        return trust_region_step(s);
    case next_step::trial_acceptance:
        return trial_acceptance_step(s);
    case next_step::radius_reduction:
        return radius_reduction_step(s);
    case next_step::finish:
        break;
    }
    return next_step::finish;
}

}  // namespace

int cobyla_iterate(int n, int m, int /*mp*/, double *x, double rho_initial,
                   double rho_final, int verbosity, int *max_evals,
                   double *cur_values, double *simplex, double *simplex_inv,
                   double *vertex_values, double *lin_grad, double *face_dist,
                   double *edge_len, double *proj_dist, double *step,
                   double *lp_work, int *active_set, cobyla_eval_fn eval_fn,
                   void *user_data, const run_hooks *hooks)
{
    solver_state s{};
    s.n = n;
    s.m = m;
    s.x = x;
    s.rho_final = rho_final;
    s.verbosity = verbosity;
    s.max_evals = *max_evals;
    s.eval_fn = eval_fn;
    s.user_data = user_data;
    s.sink = hooks != nullptr ? hooks->sink : message_sink{discard_text, nullptr};
    s.progress = hooks != nullptr ? hooks->progress : nullptr;
    s.progress_data = hooks != nullptr ? hooks->progress_data : nullptr;
    s.lower = hooks != nullptr ? hooks->lower : nullptr;
    s.upper = hooks != nullptr ? hooks->upper : nullptr;
    s.failed_evaluations = hooks != nullptr && hooks->failed_evaluations;
    s.cur_values = cur_values;
    s.simplex = simplex;
    s.simplex_inv = simplex_inv;
    s.vertex_values = vertex_values;
    s.lin_grad = lin_grad;
    s.face_dist = face_dist;
    s.edge_len = edge_len;
    s.proj_dist = proj_dist;
    s.step = step;
    s.lp_work = lp_work;
    s.active_set = active_set;
    s.edge = nullptr;
    s.edge_slot = -1;
    s.edge_in_step = false;
    s.edge_guessed = false;
    s.watch_noise = hooks != nullptr && hooks->evidence != nullptr && hooks->evidence->watch_noise;
    if (s.failed_evaluations && hooks->edge_storage != nullptr) {
        const std::size_t nz = static_cast<std::size_t>(n), mz = static_cast<std::size_t>(m);
        s.edge_grad = hooks->edge_storage;
        s.edge_rhs = s.edge_grad + nz * (mz + 2);
        s.edge_lp = s.edge_rhs + (mz + 2);
        s.edge_normal = s.edge_lp + (nz * nz + 3 * nz + 2 * mz + 4);
        s.held = s.edge_normal + nz;
        double *brackets = s.held + 2 * nz + mz + 2;
        s.edge = new (brackets + edge_doubles(n)) failure_edge();
        edge_init(*s.edge, n, brackets);
        s.edge_active = hooks->edge_ints;
    }

    set_up(s, rho_initial);
    next_step step_now = next_step::evaluate;
    while (step_now != next_step::finish)
        step_now = run_step(s, step_now);
    return exit_sequence(s, max_evals, hooks);
}

}  // namespace tamri
