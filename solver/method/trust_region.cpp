// The trust-region step (linear program, prediction, penalty raise) and
// the acceptance of its trial point.
#include <cmath>
#include <cstddef>

#include "lp_trust_step.h"
#include "state.h"

namespace tamri {

namespace {

void solve_subproblem(solver_state &s)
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

}  // namespace

next_step trust_region_step(solver_state &s)
{
    const int n = s.n, m = s.m;
    solve_subproblem(s);

    if (s.full_step == 0) {
        double length_sq = 0.0;
        for (int i = 0; i < n; ++i)
            length_sq += s.step[i] * s.step[i];
        if (length_sq < 0.25 * s.rho * s.rho) {
            s.trial_pending = true;
            return next_step::radius_reduction;
        }
    }

    // Linear predictions along the step: the largest constraint violation
    // and the change of the objective.
    s.cur_values[m] = 0.0;
    double pred_maxcv = 0.0, pred_obj_change = 0.0;
    for (int k = 0; k <= m; ++k) {
        const double *grad = lin_grad_col(s, k);
        double v = s.cur_values[k];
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

    const double *pole = simplex_col(s, n);
    for (int i = 0; i < n; ++i)
        s.x[i] = pole[i] + s.step[i];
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
