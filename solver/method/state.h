// The state that the steps of one run share, and the steps themselves.
//
// Storage is column-major. Indices in code are 0-based: vertex n is the
// pole, row m of a value column is the objective and row m + 1 the
// maximum constraint violation. drop_index keeps the 1-based vertex
// number (0 meaning "none"), as the selection rules are stated that way.
#ifndef TAMRI_STATE_H
#define TAMRI_STATE_H

#include <cstddef>

#include "edge/failure_edge.h"
#include "tamri/cobyla.h"
#include "messages.h"

namespace tamri {

// Reductions of the radius the noise watch looks back over.
constexpr int kNoiseHistory = 4;

struct solver_state {
    // Problem and caller's settings.
    int n;
    int m;
    double *x;
    double rho_final;
    int verbosity;
    int max_evals;  // the limit as passed in
    cobyla_eval_fn eval_fn;
    void *user_data;
    message_sink sink;
    tamri_progress_fn progress;  // null: none
    void *progress_data;
    // Bounds of the steps (null: none) and whether a non-finite value is
    // a failed evaluation; neither is set by cobyla().
    const double *lower;
    const double *upper;
    bool failed_evaluations;

    // Arrays cut from the workspace.
    double *cur_values;     // m + 2
    double *simplex;        // n x (n + 1)
    double *simplex_inv;    // n x n
    double *vertex_values;  // (m + 2) x (n + 1)
    double *lin_grad;       // n x (m + 1)
    double *face_dist;      // n
    double *edge_len;       // n
    double *proj_dist;      // n
    double *step;           // n
    double *lp_work;        // n*n + 3n + 2m + 2
    int *active_set;        // m + 1

    // Scalars and flags of the run.
    double rho;
    double parmu;
    int nfvals;
    double f;
    double maxcv;
    int drop_index;
    bool trial_pending;
    bool simplex_ok;
    int full_step;
    int result;
    double min_face_dist;
    double max_edge_len;
    // Trust-region and geometry steps evaluated so far, for the progress
    // reports.
    int iterations;
    // The first simplex is being built; its vertices stored so far (the
    // evaluations made, unless some failed).
    bool initial_phase;
    int initial_made;
    // The last vertex of the first simplex has its values (a stop right
    // after it leaves the simplex whole before the phase ends).
    bool first_simplex_stored;
    // After a failed start, the axis the start was moved on (-1: none)
    // and the failed start's coordinate there: the first simplex does
    // not lead back to it.
    int moved_axis;
    double failed_start;
    // Failed tries of the point being evaluated, for the next one.
    int tries;
    // The latest geometry point could not be placed far enough from its
    // face (the bounds, or failed tries, kept it short): at this radius
    // more geometry steps would not make the simplex acceptable, so a
    // failed step reduces the radius instead.
    bool geometry_blocked;
    // Predictions of the trust-region step, read after the trial
    // point's evaluation.
    double pred_cv_reduction;
    double pred_merit_reduction;

    // With failed evaluations handled: the edge of the region where the
    // functions fail, learned from the points on either side of it, and
    // what the trust-region program needs to keep its step inside it (a
    // copy of the models with the edge as one more constraint). Null
    // otherwise, and the method is the one of cobyla().
    failure_edge *edge;
    double *edge_grad;    // n x (m + 2)
    double *edge_rhs;     // m + 2
    double *edge_lp;      // n*n + 3n + 2m + 4
    int *edge_active;     // m + 2
    double *edge_normal;  // n
    // A trial that succeeded after failed tries is held (its point, step
    // and values: n + n + m + 2) while its segment's bracket is bisected
    // further, then evaluated by the acceptance as if it came alone.
    double *held;
    bool holding;
    int probes;
    // Probes across the edge made for this trial, after its step along
    // the edge failed (the step is kept in proj_dist meanwhile), and
    // whether the point being evaluated is one.
    int across;
    bool across_pending;
    // The bracket of the trial's segment while its step is being halved
    // (-1: none).
    int edge_slot;
    // The latest trust-region step kept to the learned edge: its failed
    // tries follow the edge (else those of a run without it); and
    // whether that edge's normal was the guess of a lone bracket.
    bool edge_in_step;
    bool edge_guessed;
    // Failed tries, not a short step or a poor trial, ended the work at
    // this radius; whether they did so for the latest reductions (bit 0
    // the latest).
    bool edge_forced;
    unsigned forced_history;
    // Failed evaluations at the latest radii (bit 0 the current one).
    unsigned failure_history;

    // The watch for progress at the noise level (watch_noise): at the
    // latest reductions of the radius, the spread of the objective over
    // the simplex and the simplex's reach from the pole.
    bool watch_noise;
    bool noise_level;
    int noise_count;
    double noise_spread[kNoiseHistory];
    double noise_reach[kNoiseHistory];
};

// Element accessors (0-based).
inline double &simplex_at(const solver_state &s, int i, int j)
{
    return s.simplex[i + static_cast<std::ptrdiff_t>(j) * s.n];
}
inline double &simplex_inv_at(const solver_state &s, int i, int j)
{
    return s.simplex_inv[i + static_cast<std::ptrdiff_t>(j) * s.n];
}
inline double &vertex_value(const solver_state &s, int k, int j)
{
    return s.vertex_values[k + static_cast<std::ptrdiff_t>(j) * (s.m + 2)];
}
inline double &lin_grad_at(const solver_state &s, int i, int k)
{
    return s.lin_grad[i + static_cast<std::ptrdiff_t>(k) * s.n];
}
// Column j of a matrix with n rows.
inline double *simplex_col(const solver_state &s, int j)
{
    return s.simplex + static_cast<std::ptrdiff_t>(j) * s.n;
}
inline double *simplex_inv_col(const solver_state &s, int j)
{
    return s.simplex_inv + static_cast<std::ptrdiff_t>(j) * s.n;
}
inline double *vertex_col(const solver_state &s, int j)
{
    return s.vertex_values + static_cast<std::ptrdiff_t>(j) * (s.m + 2);
}
inline double *lin_grad_col(const solver_state &s, int k)
{
    return s.lin_grad + static_cast<std::ptrdiff_t>(k) * s.n;
}

// Merit of vertex j under the current penalty.
inline double vertex_merit(const solver_state &s, int j)
{
    return s.parmu * vertex_value(s, s.m + 1, j) + vertex_value(s, s.m, j);
}

// The steps of the iteration. Each runs once and names the step to run
// next.
enum class next_step {
    evaluate,
    optimal_vertex,
    geometry,
    trust_region,
    trial_acceptance,
    radius_reduction,
    finish,
};

next_step evaluation_step(solver_state &s);
next_step optimal_vertex_step(solver_state &s);
next_step geometry_step(solver_state &s);
next_step trust_region_step(solver_state &s);
next_step trial_acceptance_step(solver_state &s);
next_step radius_reduction_step(solver_state &s);

// The linear predictions for the trust-region step in s.step, from the
// pole's values and the models: sets pred_cv_reduction and
// pred_merit_reduction under the current penalty; returns the objective's
// predicted value change (as its model row gives it).
double predict_trial(solver_state &s);

// The trust-region program from the pole into s.step: the models' own,
// or with the failure edge as one more constraint when it passes near.
void solve_trust_subproblem(solver_state &s);

// Ends the run once rho has reached rho_final, else halves rho (to
// rho_final near it) and lowers the penalty; next, the optimal vertex.
next_step reduce_radius(solver_state &s);

// Puts offset d into column j (0-based) of the simplex and updates its
// inverse by a rank-one correction. scratch holds n doubles.
void replace_vertex(solver_state &s, int j, const double *d, double *scratch);

}  // namespace tamri

#endif
