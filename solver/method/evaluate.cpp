// The evaluation step, through which every call of the callback passes,
// and the construction of the initial simplex.
#include <cmath>

#include "box.h"
#include "failed_evaluation.h"
#include "report.h"
#include "state.h"

namespace tamri {

namespace {

// Values of the callback that are not finite usually leave the steps
// finite (the comparisons are written for them), but they, or an
// overflow in the models or the step, can put the next point out of
// range; evaluating it would help nothing.
bool point_is_finite(const solver_state &s)
{
    for (int i = 0; i < s.n; ++i)
        if (!std::isfinite(s.x[i]))
            return false;
    return true;
}

// Evaluations 1..n+1: the start point, then the pole moved along each
// coordinate in turn, by rho (or, within bounds, by the offset that
// initial_offset chose, kept on the simplex's diagonal until its turn). A
// vertex with a strictly lower objective (or an unordered one) takes over
// the pole at once.
next_step initial_simplex_logic(solver_state &s)
{
    const int n = s.n;
    if (s.initial_made == 0 && s.tries > 0) {
        // A moved start (the first failed): it is the pole, and its axis's
        // offset is chosen again from it.
        const int axis = (s.tries - 1) / 2;
        const double failed = simplex_at(s, axis, n);
        s.moved_axis = axis;
        s.failed_start = failed;
        for (int i = 0; i < n; ++i) {
            simplex_at(s, i, n) = s.x[i];
            simplex_at(s, i, i) = initial_offset(s, i, s.x[i]);
            simplex_inv_at(s, i, i) = 1.0 / simplex_at(s, i, i);
        }
        // Along the axis it moved on, that offset may lead back to the
        // start that failed: away from it instead, or, against a bound,
        // half way back.
        double &offset = simplex_at(s, axis, axis);
        if (lands_on(s, axis, offset, failed)) {
            for (int i = 0; i < n; ++i)
                s.lp_work[i] = i == axis ? -offset : 0.0;
            offset = offset_in_box(s, s.lp_work) ? -offset : 0.5 * offset;
            simplex_inv_at(s, axis, axis) = 1.0 / offset;
        }
    }
    ++s.initial_made;
    if (s.drop_index <= n) {
        const int j = s.drop_index - 1;
        if (vertex_value(s, s.m, n) <= s.f) {
            // Copy, not subtract the offset: x must sit on the pole exactly.
            s.x[j] = simplex_at(s, j, n);
        } else {
            const double offset = simplex_at(s, j, j);
            simplex_at(s, j, n) = s.x[j];
            for (int k = 0; k < s.m + 2; ++k) {
                vertex_value(s, k, j) = vertex_value(s, k, n);
                vertex_value(s, k, n) = s.cur_values[k];
            }
            // Row j of the inverse does not depend on the offset's sign or
            // length: the other rows' structure makes it minus the sum of
            // the rows above and at j.
            for (int k = 0; k <= j; ++k) {
                simplex_at(s, j, k) = -offset;
                double sum = 0.0;
                for (int i = k; i <= j; ++i)
                    sum += simplex_inv_at(s, i, k);
                simplex_inv_at(s, j, k) = -sum;
            }
        }
    }
    if (s.initial_made <= n) {
        s.drop_index = s.initial_made;
        s.tries = 0;
        const int j = s.drop_index - 1;
        s.x[j] += simplex_at(s, j, j);
        hold_point(s, s.x);
        return next_step::evaluate;
    }
    s.initial_phase = false;
    s.trial_pending = true;
    return next_step::optimal_vertex;
}

// Whether the geometry point in s.step ends nearer its opposite face than
// the acceptable rho / 4 (a full geometry step reaches rho / 2).
bool geometry_point_short(const solver_state &s)
{
    const int d = s.drop_index - 1;
    double reach = 0.0;
    for (int i = 0; i < s.n; ++i)
        reach += simplex_inv_at(s, d, i) * s.step[i];
    return std::fabs(reach) * s.face_dist[d] < 0.25 * s.rho;
}

// The progress report of the evaluation just made, when there is a
// progress callback: true when it asks to stop, which ends the run as a
// stop request of the evaluation callback does.
bool stopped_by_progress(solver_state &s, bool trial)
{
    if (s.progress == nullptr)
        return false;
    tamri_progress p;
    p.n = s.n;
    p.x = s.x;
    p.evaluations = s.nfvals;
    p.f = s.f;
    p.maxcv = s.maxcv;
    p.rho = s.rho;
    p.parmu = s.parmu;
    p.iteration = s.iterations;
    p.step_kind = trial             ? TAMRI_STEP_TRUST_REGION
                  : s.initial_phase ? TAMRI_STEP_INITIAL
                                    : TAMRI_STEP_GEOMETRY;
    if (s.progress(&p, s.progress_data) == 0)
        return false;
    s.result = COBYLA_USER_STOP;
    return true;
}

}  // namespace

next_step evaluation_step(solver_state &s)
{
    if (!point_is_finite(s)) {
        s.result = COBYLA_NONFINITE_VALUES;
        return next_step::finish;
    }
    if (s.nfvals >= s.max_evals && s.nfvals > 0) {
        s.result = COBYLA_EVAL_LIMIT;
        return next_step::finish;
    }
    ++s.nfvals;
    if (s.eval_fn(s.n, s.m, s.x, &s.f, s.cur_values, s.user_data) != 0) {
        s.result = COBYLA_USER_STOP;
        return next_step::finish;
    }
    // An iteration is a step of the method that may move the point: a
    // trust-region or a geometry step, each evaluating one point. The
    // first simplex is iteration 0, so there are never more iterations
    // than evaluations.
    if (s.trial_pending || s.nfvals > s.n + 1)
        ++s.iterations;

    double maxcv = 0.0;
    for (int k = 0; k < s.m; ++k) {
        const double t = -s.cur_values[k];
        if (!(maxcv >= t))
            maxcv = t;
    }
    s.maxcv = maxcv;

    // Widened so that extreme verbosity values cannot overflow.
    if (static_cast<long long>(s.nfvals) == static_cast<long long>(s.verbosity) - 1 ||
        s.verbosity == 3)
        report_point(s.sink, s.nfvals, s.f, s.maxcv, s.n, s.x);

    s.cur_values[s.m] = s.f;
    s.cur_values[s.m + 1] = s.maxcv;

    if (s.failed_evaluations && evaluation_failed(s))
        return stopped_by_progress(s, s.trial_pending) ? next_step::finish
                                                        : after_failed_evaluation(s);

    if (s.trial_pending) {
        if (stopped_by_progress(s, true))
            return next_step::finish;
        return (s.tries > 0 || s.edge_guessed) && s.edge != nullptr ? edge_trial_success(s)
                                                                     : next_step::trial_acceptance;
    }

    // A geometry step's vertex enters the simplex only once its point has
    // values (a failed one never does).
    if (!s.initial_phase) {
        if (s.lower != nullptr || s.upper != nullptr || s.failed_evaluations)
            s.geometry_blocked = geometry_point_short(s);
        replace_vertex(s, s.drop_index - 1, s.step, s.lp_work);
    }
    double *column = vertex_col(s, s.drop_index - 1);
    for (int k = 0; k < s.m + 2; ++k)
        column[k] = s.cur_values[k];
    if (s.initial_phase && s.drop_index == s.n)
        s.first_simplex_stored = true;
    // After the values are stored, so that a stop at the first evaluation
    // returns the start with its values.
    if (stopped_by_progress(s, false))
        return next_step::finish;

    if (!s.initial_phase) {
        // The point came from a geometry step: the simplex is whole again.
        s.trial_pending = true;
        return next_step::optimal_vertex;
    }
    return initial_simplex_logic(s);
}

void replace_vertex(solver_state &s, int j, const double *d, double *scratch)
{
    const int n = s.n;
    double *column = simplex_col(s, j);
    double divisor = 0.0;
    for (int i = 0; i < n; ++i) {
        column[i] = d[i];
        divisor += simplex_inv_at(s, j, i) * d[i];
    }
    for (int i = 0; i < n; ++i)
        simplex_inv_at(s, j, i) = simplex_inv_at(s, j, i) / divisor;

    // scratch[r] = row r of the inverse times d, every row summed in
    // ascending i; walking the columns keeps the access contiguous.
    for (int r = 0; r < n; ++r)
        scratch[r] = 0.0;
    for (int i = 0; i < n; ++i) {
        const double *inv_col = simplex_inv_col(s, i);
        const double di = d[i];
        for (int r = 0; r < n; ++r)
            scratch[r] += inv_col[r] * di;
    }
    // Row j's own product above was taken after its division; it is not
    // used.
    for (int i = 0; i < n; ++i) {
        double *inv_col = simplex_inv_col(s, i);
        const double pivot = inv_col[j];
        for (int r = 0; r < n; ++r) {
            if (r != j)
                inv_col[r] = inv_col[r] - scratch[r] * pivot;
        }
    }
}

}  // namespace tamri
