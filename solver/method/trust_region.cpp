// The trust-region step (linear program, prediction, penalty raise) and
// the acceptance of its trial point.
#include <cmath>
#include <cstddef>

#include "box.h"
#include "failed_evaluation.h"
#include "lp_linalg.h"
#include "lp_trust_step.h"
#include "state.h"

namespace tamri {

namespace {

void solve_plain_subproblem(solver_state &s)
{
    const std::ptrdiff_t n = s.n, m = s.m;
    double *ortho_basis = s.lp_work;
    double *basis_dot = ortho_basis + n * n;
    double *mult = basis_dot + n;
    double *search_dir = mult + (m + 1);
    double *trial_step = search_dir + n;
    double *trial_mult = trial_step + n;
    lp_trust_step(&s.n, &s.m, s.lin_grad, s.cur_values, &s.rho, s.step,
                  &s.full_step, s.active_set, ortho_basis, basis_dot, mult,
                  search_dir, trial_step, trial_mult);
}

// The program with the failure edge a x <= b as constraint m + 1 (value
// room = b - a pole at the pole, gradient -a), the objective's row moved
// after it.
void solve_edge_subproblem(solver_state &s, double room)
{
    const std::ptrdiff_t n = s.n, m = s.m;
    for (std::ptrdiff_t k = 0; k < m; ++k) {
        const double *g = lin_grad_col(s, static_cast<int>(k));
        for (std::ptrdiff_t i = 0; i < n; ++i)
            s.edge_grad[i + k * n] = g[i];
        s.edge_rhs[k] = s.cur_values[k];
    }
    for (std::ptrdiff_t i = 0; i < n; ++i) {
        s.edge_grad[i + m * n] = -s.edge_normal[i];
        s.edge_grad[i + (m + 1) * n] = lin_grad_at(s, static_cast<int>(i), static_cast<int>(m));
    }
    s.edge_rhs[m] = -room;
    s.edge_rhs[m + 1] = s.cur_values[m];
    const int rows = s.m + 1;
    double *ortho_basis = s.edge_lp;
    double *basis_dot = ortho_basis + n * n;
    double *mult = basis_dot + n;
    double *search_dir = mult + (m + 2);
    double *trial_step = search_dir + n;
    double *trial_mult = trial_step + n;
    lp_trust_step(&s.n, &rows, s.edge_grad, s.edge_rhs, &s.rho, s.step, &s.full_step,
                  s.edge_active, ortho_basis, basis_dot, mult, search_dir, trial_step,
                  trial_mult);
}

void solve_subproblem(solver_state &s)
{
    double room = 0.0;
    s.edge_in_step = edge_near_pole(s, &room);
    s.edge_guessed = s.edge_in_step && s.edge->chords == 0 && s.n > 1;
    if (s.edge_in_step)
        solve_edge_subproblem(s, room);
    else
        solve_plain_subproblem(s);
}

// Zeroes, in every model's gradient, the coordinates where the pole sits
// on a bound that s.step would cross (the models are built again before
// they serve another step, and the predictions of a step that keeps those
// coordinates are the same); true when there were any.
bool freeze_coordinates_on_bounds(solver_state &s)
{
    const int n = s.n;
    for (int i = 0; i < n; ++i)
        s.lp_work[i] = s.step[i];
    clip_step(s, s.lp_work);
    bool any = false;
    for (int i = 0; i < n; ++i) {
        if (s.lp_work[i] != 0.0 || s.step[i] == 0.0)
            continue;
        any = true;
        for (int k = 0; k <= s.m; ++k)
            lin_grad_at(s, i, k) = 0.0;
    }
    return any;
}

// Zeroes, in every model's gradient, the coordinates where the pole sits
// on a bound that the objective's descent would cross; true when there
// were any. A pole held exactly on a bound makes that bound's row active
// with the residual 0, and beside other active rows (an equality's pair,
// say) the linear program can then end with no step at all although the
// objective still falls along the bound; without those coordinates it
// sees the descent that the box allows.
bool freeze_coordinates_pushed_out(solver_state &s)
{
    const int n = s.n, m = s.m;
    const double *descent = lin_grad_col(s, m);
    bool any = false;
    for (int i = 0; i < n; ++i)
        s.lp_work[i] = pole_on_bound_toward(s, i, descent[i]) ? 1.0 : 0.0;
    for (int i = 0; i < n; ++i)
        any = any || s.lp_work[i] != 0.0;
    if (!any)
        return false;
    // A constraint of the frozen coordinates alone (their bounds among
    // them) is constant now: what its model keeps of the others is the
    // interpolation's rounding, which the program would take for a
    // constraint that blocks every step.
    for (int k = 0; k < m; ++k) {
        double frozen = 0.0, kept = 0.0;
        for (int i = 0; i < n; ++i) {
            const double g = lin_grad_at(s, i, k);
            (s.lp_work[i] != 0.0 ? frozen : kept) += g * g;
        }
        if (kept <= 1e-20 * frozen)
            for (int i = 0; i < n; ++i)
                lin_grad_at(s, i, k) = 0.0;
    }
    for (int i = 0; i < n; ++i)
        if (s.lp_work[i] != 0.0)
            for (int k = 0; k <= m; ++k)
                lin_grad_at(s, i, k) = 0.0;
    // An equality's pair of rows, both at 0 with opposite gradients, is the
    // other degeneracy the program cannot step past: it is taken out of the
    // program, and its direction out of every other model, so that the
    // step keeps to the equality without the pair.
    for (int a = 0; a < m; ++a) {
        const double *ga = lin_grad_col(s, a);
        const double norm_sq = lp_dot(ga, ga, n);
        // At 0: within a rounding of what a step of the radius changes.
        const double near = 1e-12 * s.rho * std::sqrt(norm_sq);
        if (!(norm_sq > 0.0) || !(std::fabs(s.cur_values[a]) <= near))
            continue;
        for (int b = a + 1; b < m; ++b) {
            if (!(std::fabs(s.cur_values[b]) <= near))
                continue;
            const double *gb = lin_grad_col(s, b);
            double gap = 0.0;
            for (int i = 0; i < n; ++i)
                gap += (ga[i] + gb[i]) * (ga[i] + gb[i]);
            if (!(gap <= 1e-20 * norm_sq))
                continue;
            for (int k = 0; k <= m; ++k) {
                if (k == a || k == b)
                    continue;
                double *g = lin_grad_col(s, k);
                const double t = lp_dot(g, ga, n) / norm_sq;
                for (int i = 0; i < n; ++i)
                    g[i] -= t * ga[i];
            }
            for (int i = 0; i < n; ++i) {
                lin_grad_at(s, i, a) = 0.0;
                lin_grad_at(s, i, b) = 0.0;
            }
            break;
        }
    }
    return true;
}

}  // namespace

void solve_trust_subproblem(solver_state &s)
{
    solve_subproblem(s);
}

double predict_trial(solver_state &s)
{
    const int n = s.n, m = s.m;
    // Linear predictions along the step: the largest constraint violation
    // and the change of the objective, from the linear program's
    // right-hand side (minus the pole's values, 0 for the objective).
    double pred_maxcv = 0.0, pred_obj_change = 0.0;
    for (int k = 0; k <= m; ++k) {
        const double *grad = lin_grad_col(s, k);
        double v = k < m ? -vertex_value(s, k, n) : 0.0;
        for (int i = 0; i < n; ++i)
            v -= grad[i] * s.step[i];
        if (k < m) {
            if (v > pred_maxcv)
                pred_maxcv = v;
        } else {
            pred_obj_change = v;
        }
    }
    s.pred_cv_reduction = vertex_value(s, m + 1, n) - pred_maxcv;
    s.pred_merit_reduction = s.parmu * s.pred_cv_reduction - pred_obj_change;
    return pred_obj_change;
}

next_step trust_region_step(solver_state &s)
{
    const int n = s.n;
    solve_subproblem(s);
    s.tries = 0;
    s.edge_slot = -1;
    s.holding = false;
    s.probes = 0;
    s.across = 0;
    s.across_pending = false;

    double length_sq = 0.0;
    for (int i = 0; i < n; ++i)
        length_sq += s.step[i] * s.step[i];
    bool too_short = s.full_step == 0 && length_sq < 0.25 * s.rho * s.rho;
    if (s.lower != nullptr || s.upper != nullptr) {
        // The bounds are hard limits of the step: the linear program may
        // trade a bound's violation against another constraint's. The
        // coordinates that sit on a bound the step would cross are held
        // there and the program is solved again in the others (a gradient
        // without those coordinates keeps them out of its step), so that
        // the step makes what progress the box allows; what crosses a
        // bound still is cut there. A step that the cut leaves shorter
        // than a tenth of the radius counts as a short one (a vertex
        // would move by next to nothing, or not at all).
        if (freeze_coordinates_on_bounds(s)) {
            solve_subproblem(s);
            length_sq = 0.0;
            for (int i = 0; i < n; ++i)
                length_sq += s.step[i] * s.step[i];
            too_short = s.full_step == 0 && length_sq < 0.25 * s.rho * s.rho;
        }
        // A short step from a pole on a bound may be the program's
        // degeneracy there rather than the end of progress: solved again
        // without the coordinates the objective pushes out of the box.
        if (too_short && length_sq < 1e-12 * s.rho * s.rho && freeze_coordinates_pushed_out(s)) {
            solve_subproblem(s);
            length_sq = 0.0;
            for (int i = 0; i < n; ++i)
                length_sq += s.step[i] * s.step[i];
            too_short = s.full_step == 0 && length_sq < 0.25 * s.rho * s.rho;
        }
        clip_step(s, s.step);
        double held_sq = 0.0;
        for (int i = 0; i < n; ++i)
            held_sq += s.step[i] * s.step[i];
        if (held_sq < length_sq && held_sq < 0.01 * s.rho * s.rho)
            too_short = true;
    }
    if (too_short) {
        s.trial_pending = true;
        return next_step::radius_reduction;
    }

    s.cur_values[s.m] = 0.0;
    const double pred_obj_change = predict_trial(s);
    const double parmu_min =
        s.pred_cv_reduction > 0.0 ? pred_obj_change / s.pred_cv_reduction : 0.0;

    if (s.parmu < 1.5 * parmu_min) {
        s.parmu = 2.0 * parmu_min;
        if (s.verbosity >= 2)
            say(s.sink, "cobyla: increase in PARMU to %12.6E\n", s.parmu);
        // Under the new penalty another vertex may be better than the pole:
        // then the models are rebuilt around it before any evaluation.
        const double pole_merit = vertex_merit(s, n);
        for (int j = 0; j < n; ++j) {
            if (vertex_merit(s, j) < pole_merit)
                return next_step::optimal_vertex;
        }
    }

    s.pred_merit_reduction = s.parmu * s.pred_cv_reduction - pred_obj_change;

    // Kept for the tries after a failed evaluation (proj_dist is free
    // until the acceptance).
    if (s.failed_evaluations)
        for (int i = 0; i < n; ++i)
            s.proj_dist[i] = s.step[i];
    const double *pole = simplex_col(s, n);
    for (int i = 0; i < n; ++i)
        s.x[i] = pole[i] + s.step[i];
    hold_point(s, s.x);
    s.trial_pending = true;
    return next_step::evaluate;
}

next_step trial_acceptance_step(solver_state &s)
{
    const int n = s.n, m = s.m;
    const double pole_f = vertex_value(s, m, n);
    const double pole_cv = vertex_value(s, m + 1, n);

    const double merit_old = pole_f + s.parmu * pole_cv;
    const double merit_new = s.f + s.parmu * s.maxcv;
    double actual_reduction = merit_old - merit_new;
    if (s.parmu == 0.0 && s.f == pole_f) {
        // Zero penalty and an unchanged objective: judge by the violation.
        s.pred_merit_reduction = s.pred_cv_reduction;
        actual_reduction = pole_cv - s.maxcv;
    }

    // Projection criterion: t_j is the factor by which the simplex volume
    // changes if vertex j is replaced. The row products are gathered
    // column by column into proj_dist, each in ascending i.
    double proj_max = actual_reduction <= 0.0 ? 1.0 : 0.0;
    int drop = 0;
    for (int j = 0; j < n; ++j)
        s.proj_dist[j] = 0.0;
    for (int i = 0; i < n; ++i) {
        const double *inv_col = simplex_inv_col(s, i);
        const double si = s.step[i];
        for (int j = 0; j < n; ++j)
            s.proj_dist[j] += inv_col[j] * si;
    }
    for (int j = 0; j < n; ++j) {
        const double t = std::fabs(s.proj_dist[j]);
        if (t > proj_max) {
            drop = j + 1;
            proj_max = t;
        }
        s.proj_dist[j] = t * s.face_dist[j];
    }

    // Distance criterion: a vertex far from the trial point (or, after a
    // failed step, from the pole) is replaced first.
    double dist_max = 1.1 * s.rho;
    int far_index = 0;
    for (int j = 0; j < n; ++j) {
        if (!(s.proj_dist[j] >= s.min_face_dist || s.proj_dist[j] >= s.face_dist[j]))
            continue;
        double dist;
        if (actual_reduction > 0.0) {
            const double *offset = simplex_col(s, j);
            double sum = 0.0;
            for (int i = 0; i < n; ++i) {
                const double diff = s.step[i] - offset[i];
                sum += diff * diff;
            }
            dist = std::sqrt(sum);
        } else {
            dist = s.edge_len[j];
        }
        if (dist > dist_max) {
            far_index = j + 1;
            dist_max = dist;
        }
    }
    if (far_index > 0)
        drop = far_index;

    if (drop == 0)
        return next_step::radius_reduction;

    s.drop_index = drop;
    replace_vertex(s, drop - 1, s.step, s.lp_work);
    double *column = vertex_col(s, drop - 1);
    for (int k = 0; k < m + 2; ++k)
        column[k] = s.cur_values[k];

    if (actual_reduction > 0.0 && actual_reduction >= 0.1 * s.pred_merit_reduction)
        return next_step::optimal_vertex;
    return next_step::radius_reduction;
}

}  // namespace tamri
