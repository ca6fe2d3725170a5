// The trust-region linear program. Stage 1 lowers the greatest residual
// of the linearised constraints inside the ball of radius rho; stage 2
// then raises the objective row's product with the step while keeping
// every constraint residual within what stage 1 reached. Both stages are
// one active-set method: the active gradients are kept factorised as an
// orthogonal basis times a triangular factor whose diagonal is
// basis_dot, updated by plane rotations as rows enter and leave.
//
// Positions in the active set and row numbers are 1-based here, as in the
// method's description (row m+1 is the objective); the accessors below
// translate to the 0-based arrays.
#include "lp_trust_step.h"

#include <cmath>
#include <cstddef>

#include "kernels.h"
#include "lp_linalg.h"

namespace tamri {

namespace {

// Steps shorter than this fraction of rho do not count against the room
// left in the ball (10^-6 rounded to single precision). The same factor
// decides when the cancellation-free root needs its cross term.
constexpr double tiny_fraction = 9.999999974752427e-07;

// Scalar products formed side by side: rows or columns per kernel call.
constexpr int kGroup = 16;

// Columns whose products and rotations gather_outside_active forms in one
// go.
constexpr int kChunk = 32;

// Everything one call works on: the caller's arrays and the scalars that
// carry over from one iteration (and from stage 1 to stage 2).
struct lp_run {
    std::ptrdiff_t n;
    int m;
    const double *lin_grad;
    const double *rhs;
    double rho;
    double *step;
    int *active_set;
    double *ortho_basis;
    double *basis_dot;
    double *mult;
    double *search_dir;
    double *trial_step;
    double *trial_mult;

    int stage;           // 1 or 2
    int n_rows;          // m in stage 1, m+1 in stage 2
    int n_active;
    int pivot_pos;       // the position that enters or leaves next; 0 = none
    double max_resid;    // stage 1: greatest residual; stage 2: the allowance
    double prev_max_resid;
    int stall_count;
    long long stage_iterations;
    double best_measure;
    int active_at_best;
    double boundary_len;
    double move_len;
};

int &row_at(lp_run &r, int pos) { return r.active_set[pos - 1]; }
double &mult_at(lp_run &r, int pos) { return r.mult[pos - 1]; }
double &trial_mult_at(lp_run &r, int pos) { return r.trial_mult[pos - 1]; }
double &basis_dot_at(lp_run &r, int pos) { return r.basis_dot[pos - 1]; }

double *basis_column(lp_run &r, int k)
{
    return r.ortho_basis + static_cast<std::ptrdiff_t>(k - 1) * r.n;
}

const double *row_grad(const lp_run &r, int row)
{
    return r.lin_grad + static_cast<std::ptrdiff_t>(row - 1) * r.n;
}

// max(0, x) that turns anything not greater than 0 (including -0) into +0.
double positive_part(double x) { return x > 0.0 ? x : 0.0; }

void exchange_with_next(lp_run &r, int k)
{
    lp_adjacent_exchange(basis_column(r, k), basis_column(r, k + 1),
                         &basis_dot_at(r, k), &basis_dot_at(r, k + 1),
                         row_grad(r, row_at(r, k + 1)), r.n);
}

// Set-up: identity basis, zero step, every constraint inactive with its
// slack against the greatest right-hand side. Returns true when some
// constraint is violated at the pole, so that stage 1 has work to do.
bool set_up(lp_run &r)
{
    for (std::ptrdiff_t i = 0; i < r.n * r.n; ++i)
        r.ortho_basis[i] = 0.0;
    for (std::ptrdiff_t i = 0; i < r.n; ++i) {
        r.ortho_basis[i + i * r.n] = 1.0;
        r.step[i] = 0.0;
    }
    r.n_active = 0;
    r.n_rows = r.m;
    r.max_resid = 0.0;
    r.pivot_pos = 0;
    if (r.m == 0)
        return false;

    for (int j = 1; j <= r.m; ++j) {
        if (r.rhs[j - 1] > r.max_resid) {
            r.max_resid = r.rhs[j - 1];
            r.pivot_pos = j;
        }
    }
    for (int j = 1; j <= r.m; ++j) {
        row_at(r, j) = j;
        mult_at(r, j) = r.max_resid - r.rhs[j - 1];
    }
    if (r.max_resid == 0.0)
        return false;
    for (std::ptrdiff_t i = 0; i < r.n; ++i)
        r.search_dir[i] = 0.0;
    r.stage = 1;
    return true;
}

// The objective row joins as the last, inactive row; its first iteration
// makes it enter. max_resid stays as the allowance of the constraints.
void switch_to_stage2(lp_run &r)
{
    r.stage = 2;
    r.n_rows = r.m + 1;
    r.pivot_pos = r.m + 1;
    row_at(r, r.m + 1) = r.m + 1;
    mult_at(r, r.m + 1) = 0.0;
}

double stage_measure(const lp_run &r)
{
    if (r.stage == 1)
        return r.max_resid;
    return -lp_dot(r.step, row_grad(r, r.m + 1), r.n);
}

// Ends the stage (returns false) at the third consecutive iteration that
// neither improves the stage's best measure nor raises the number of
// active rows above the last recorded number. This is also the only bound
// on the number of iterations.
bool stall_guard(lp_run &r)
{
    const double measure = stage_measure(r);
    if (r.stall_count == 0 || measure < r.best_measure) {
        r.best_measure = measure;
        r.active_at_best = r.n_active;
        r.stall_count = 3;
    } else if (r.n_active > r.active_at_best) {
        r.active_at_best = r.n_active;
        r.stall_count = 3;
    } else {
        r.stall_count = r.stall_count - 1;
        if (r.stall_count == 0)
            return false;
    }
    return true;
}

// Rotates the part of trial_step (the entering gradient) that lies
// outside the active columns into column n_active+1 and returns its
// product with that column, 0 when the gradient depends on the active
// ones up to the rounding test.
//
// The columns are taken from the last down, a chunk at a time. The
// rotation at column k touches only columns k and k+1, so the products of
// a whole chunk's columns can be formed first (each column is still as it
// was when its turn comes), then the chain of rotation factors, and then
// all the chunk's rotations in one sweep over the rows.
double gather_outside_active(lp_run &r)
{
    const kernel_set &kern = kernels();
    double acc = 0.0;
    int k = static_cast<int>(r.n);
    while (k > r.n_active) {
        const int len = (k - r.n_active) >= kChunk ? kChunk : k - r.n_active;
        const int low = k - len + 1;
        // Slot q of the arrays belongs to column low + q.
        const double *cols[kChunk];
        double s[kChunk], a[kChunk], c[kChunk], e[kChunk];
        bool rotate[kChunk];
        for (int q = 0; q < len; ++q) {
            cols[q] = basis_column(r, low + q);
            s[q] = 0.0;
            a[q] = 0.0;
        }
        kern.dot_abs_many(cols, len, r.trial_step, r.n, s, a);
        for (int q = len - 1; q >= 0; --q) {
            const double sk =
                lp_is_significant(s[q], a[q], lp_noise_lo, lp_noise_hi) ? s[q] : 0.0;
            rotate[q] = acc != 0.0;
            if (!rotate[q]) {
                acc = sk;
                continue;
            }
            const double t = std::sqrt(sk * sk + acc * acc);
            c[q] = sk / t;
            e[q] = acc / t;
            acc = t;
        }
        // The top rotation pairs column k with k+1, which exists unless k
        // is the last column, whose turn never rotates (acc starts at 0).
        const int count = (k == r.n) ? len : len + 1;
        kern.rotation_sweep(basis_column(r, low), r.n, count, c, e, rotate, r.n);
        k = low - 1;
    }
    return acc;
}

// The entering gradient is independent: one more active column.
void add_independent_row(lp_run &r, double pivot)
{
    r.n_active = r.n_active + 1;
    basis_dot_at(r, r.n_active) = pivot;
    mult_at(r, r.pivot_pos) = mult_at(r, r.n_active);
    mult_at(r, r.n_active) = 0.0;
}

// The entering gradient (row entering_row, copied in trial_step) depends
// on the active ones: expand it in the active rows, go as far along the
// multiplier path as the least ratio allows, and let the row in the last
// active position give way. Returns false when no constraint row can give
// way or the new pivot is zero, which ends the stage.
bool replace_dependent_row(lp_run &r, int entering_row)
{
    double swap_ratio = -1.0;
    for (int k = r.n_active; k >= 1; --k) {
        double a;
        const double s = lp_dot_abs(basis_column(r, k), r.trial_step, r.n, &a);
        if (!lp_is_significant(s, a, lp_noise_lo, lp_noise_hi)) {
            trial_mult_at(r, k) = 0.0;
            continue;
        }
        const double t = s / basis_dot_at(r, k);
        if (t > 0.0 && row_at(r, k) <= r.m) {
            const double ratio = mult_at(r, k) / t;
            if (swap_ratio < 0.0 || ratio < swap_ratio)
                swap_ratio = ratio;
        }
        if (k >= 2)
            lp_sub_scaled(r.trial_step, t, row_grad(r, row_at(r, k)), r.n);
        trial_mult_at(r, k) = t;
    }
    if (swap_ratio < 0.0)
        return false;

    for (int k = 1; k <= r.n_active; ++k)
        mult_at(r, k) = positive_part(mult_at(r, k) - swap_ratio * trial_mult_at(r, k));
    const double pivot =
        lp_dot(basis_column(r, r.n_active), row_grad(r, entering_row), r.n);
    if (pivot == 0.0)
        return false;
    basis_dot_at(r, r.n_active) = pivot;
    mult_at(r, r.pivot_pos) = 0.0;
    mult_at(r, r.n_active) = swap_ratio;
    return true;
}

// Puts the entering row in the last active position and the row that
// stood there in the entering row's old, now inactive position. In stage
// 2 a constraint row that entered is moved before the last active row, so
// that the objective row, once active, normally stays last.
void place_entering_row(lp_run &r, int entering_row)
{
    row_at(r, r.pivot_pos) = row_at(r, r.n_active);
    row_at(r, r.n_active) = entering_row;
    if (r.stage == 2 && entering_row != r.m + 1 && r.n_active >= 2) {
        const int k = r.n_active - 1;
        exchange_with_next(r, k);
        row_at(r, k + 1) = row_at(r, k);
        row_at(r, k) = entering_row;
        const double saved = mult_at(r, k);
        mult_at(r, k) = mult_at(r, k + 1);
        mult_at(r, k + 1) = saved;
    }
}

// Stage 1 keeps g_j . search_dir = 1 for every active row j: correct the
// direction along the new active column for the row that entered.
void fit_direction_to_entered_row(lp_run &r)
{
    const double *q = basis_column(r, r.n_active);
    const double *g = row_grad(r, row_at(r, r.n_active));
    const double ratio =
        (lp_dot(r.search_dir, g, r.n) - 1.0) / basis_dot_at(r, r.n_active);
    lp_sub_scaled(r.search_dir, ratio, q, r.n);
}

// The row at pivot_pos enters the active set. Returns false when the
// stage has to end.
bool enter_row(lp_run &r)
{
    const int j = row_at(r, r.pivot_pos);
    const double *g = row_grad(r, j);
    for (std::ptrdiff_t i = 0; i < r.n; ++i)
        r.trial_step[i] = g[i];

    const double pivot = gather_outside_active(r);
    if (pivot != 0.0)
        add_independent_row(r, pivot);
    else if (!replace_dependent_row(r, j))
        return false;
    place_entering_row(r, j);
    if (r.stage == 1)
        fit_direction_to_entered_row(r);
    return true;
}

// The row at pivot_pos leaves: it is moved to the last active position by
// exchanges with its successors and then dropped from the active set.
void leave_row(lp_run &r)
{
    if (r.pivot_pos < r.n_active) {
        const int leaving = row_at(r, r.pivot_pos);
        const double leaving_mult = mult_at(r, r.pivot_pos);
        for (int k = r.pivot_pos; k < r.n_active; ++k) {
            exchange_with_next(r, k);
            row_at(r, k) = row_at(r, k + 1);
            mult_at(r, k) = mult_at(r, k + 1);
        }
        row_at(r, r.n_active) = leaving;
        mult_at(r, r.n_active) = leaving_mult;
    }
    r.n_active = r.n_active - 1;
    if (r.stage == 1) {
        // Remove the direction's component along the freed column.
        const double *w = basis_column(r, r.n_active + 1);
        lp_sub_scaled(r.search_dir, lp_dot(r.search_dir, w, r.n), w, r.n);
    }
}

// Stage 2 moves along the last active column, scaled so that the last
// active row's product with the direction is 1.
void set_stage2_direction(lp_run &r)
{
    const double scale = 1.0 / basis_dot_at(r, r.n_active);
    const double *q = basis_column(r, r.n_active);
    for (std::ptrdiff_t i = 0; i < r.n; ++i)
        r.search_dir[i] = scale * q[i];
}

// Sets boundary_len, the distance along search_dir to the sphere of
// radius rho, from the positive root of
//   dir_sq*t^2 + 2*cross*t - room = 0
// in the form without cancellation. Returns false when the step already
// fills the ball.
bool distance_to_boundary(lp_run &r)
{
    const double negligible = r.rho * tiny_fraction;
    double room = r.rho * r.rho;
    for (std::ptrdiff_t i = 0; i < r.n; ++i) {
        if (std::fabs(r.step[i]) >= negligible)
            room = room - r.step[i] * r.step[i];
    }
    const double cross = lp_dot(r.step, r.search_dir, r.n);
    const double dir_sq = lp_dot(r.search_dir, r.search_dir, r.n);
    if (room <= 0.0)
        return false;
    double root = std::sqrt(dir_sq * room);
    if (std::fabs(cross) >= root * tiny_fraction)
        root = std::sqrt(cross * cross + dir_sq * room);
    r.boundary_len = room / (cross + root);
    return true;
}

// Stage 1 is over when the greatest residual is negligible beside the
// distance to the boundary.
bool residual_negligible(const lp_run &r)
{
    const double with_lo = r.boundary_len + 0.1 * r.max_resid;
    const double with_hi = r.boundary_len + 0.2 * r.max_resid;
    return r.boundary_len >= with_lo || with_lo >= with_hi;
}

void form_trial_step(lp_run &r)
{
    for (std::ptrdiff_t i = 0; i < r.n; ++i)
        r.trial_step[i] = r.step[i] + r.move_len * r.search_dir[i];
}

// Stage 1: the greatest residual of the active rows at trial_step. The
// residuals are formed a group at a time and compared in row order.
void update_max_residual(lp_run &r)
{
    r.prev_max_resid = r.max_resid;
    r.max_resid = 0.0;
    const kernel_set &kern = kernels();
    for (int k = 1; k <= r.n_active;) {
        const int group = (r.n_active - k + 1) >= kGroup ? kGroup : r.n_active - k + 1;
        const double *g[kGroup];
        double res[kGroup];
        for (int q = 0; q < group; ++q) {
            const int j = row_at(r, k + q);
            g[q] = row_grad(r, j);
            res[q] = r.rhs[j - 1];
        }
        kern.sub_dot_many(g, group, r.trial_step, r.n, res);
        for (int q = 0; q < group; ++q, ++k) {
            if (res[q] > r.max_resid)
                r.max_resid = res[q];
        }
    }
}

// The multipliers of the active rows and the slacks of the inactive rows
// that would hold at trial_step, into trial_mult.
void trial_multipliers_and_slacks(lp_run &r)
{
    // Each position's product waits for the previous subtraction: one
    // chain of additions after another. The subtraction of position k+1's
    // gradient is folded into position k's product.
    const kernel_set &kern = kernels();
    for (int k = r.n_active; k >= 1; --k) {
        const double *q = basis_column(r, k);
        double a;
        const double s =
            k == r.n_active
                ? kern.sub_scaled_dot_abs(r.trial_step, 0.0, nullptr, q, r.n, &a)
                : kern.sub_scaled_dot_abs(r.trial_step, trial_mult_at(r, k + 1),
                                          row_grad(r, row_at(r, k + 1)), q, r.n, &a);
        const double product = lp_is_significant(s, a, lp_noise_lo, lp_noise_hi) ? s : 0.0;
        trial_mult_at(r, k) = product / basis_dot_at(r, k);
    }
    // The last active row (normally the objective) must not leave through
    // a negative multiplier in stage 2.
    if (r.stage == 2 && r.n_active >= 1)
        trial_mult_at(r, r.n_active) = positive_part(trial_mult_at(r, r.n_active));

    form_trial_step(r);  // undo the scratch use above

    // Slacks of the inactive rows, a group of rows a pass.
    for (int k = r.n_active + 1; k <= r.n_rows;) {
        const int group = (r.n_rows - k + 1) >= kGroup ? kGroup : r.n_rows - k + 1;
        const double *g[kGroup];
        double s[kGroup], a[kGroup];
        for (int q = 0; q < group; ++q) {
            const int j = row_at(r, k + q);
            const double b = r.rhs[j - 1];
            g[q] = row_grad(r, j);
            s[q] = r.max_resid - b;
            a[q] = std::fabs(b) + r.max_resid;
        }
        kern.dot_abs_many(g, group, r.trial_step, r.n, s, a);
        for (int q = 0; q < group; ++q, ++k) {
            if (!lp_is_significant(s[q], a[q], lp_slack_noise_lo, lp_slack_noise_hi))
                s[q] = 0.0;
            trial_mult_at(r, k) = s[q];
        }
    }
}

// The fraction of the move that keeps every multiplier and slack
// non-negative; pivot_pos becomes the first position with the least
// ratio, 0 when the whole move is possible.
double move_fraction(lp_run &r)
{
    double frac = 1.0;
    r.pivot_pos = 0;
    for (int k = 1; k <= r.n_rows; ++k) {
        if (trial_mult_at(r, k) < 0.0) {
            const double q = mult_at(r, k) / (mult_at(r, k) - trial_mult_at(r, k));
            if (q < frac) {
                frac = q;
                r.pivot_pos = k;
            }
        }
    }
    return frac;
}

void take_move(lp_run &r, double frac)
{
    const double keep = 1.0 - frac;
    for (std::ptrdiff_t i = 0; i < r.n; ++i)
        r.step[i] = keep * r.step[i] + frac * r.trial_step[i];
    for (int k = 1; k <= r.n_rows; ++k)
        mult_at(r, k) = positive_part(keep * mult_at(r, k) + frac * trial_mult_at(r, k));
    if (r.stage == 1)
        r.max_resid = r.prev_max_resid + frac * (r.max_resid - r.prev_max_resid);
}

enum class stage_outcome {
    reached_boundary,  // an uninterrupted move ran to the boundary
    residual_done,     // stage 1 only: go on with stage 2
    ended,             // a degenerate situation or the stall guard
};

// A stage whose measure improves at every iteration by amounts at the
// bottom of the double range (subnormal data) would keep resetting the
// stall guard for practically ever. Well-posed stages need about
// n + m + 1 iterations and have never come near four times that, so a
// stage is ended like a stalled one after far more than that.
long long iteration_limit(const lp_run &r)
{
    return 64LL * (static_cast<long long>(r.n) + r.m + 1);
}

stage_outcome run_stage(lp_run &r)
{
    r.best_measure = 0.0;
    r.stall_count = 0;
    r.stage_iterations = 0;
    const long long limit = iteration_limit(r);
    for (;;) {
        if (!stall_guard(r) || ++r.stage_iterations > limit)
            return stage_outcome::ended;

        if (r.pivot_pos > r.n_active) {
            if (!enter_row(r))
                return stage_outcome::ended;
        } else {
            leave_row(r);
        }
        if (r.stage == 2)
            set_stage2_direction(r);

        if (!distance_to_boundary(r))
            return stage_outcome::ended;
        r.move_len = r.boundary_len;
        if (r.stage == 1) {
            if (residual_negligible(r))
                return stage_outcome::residual_done;
            if (r.max_resid < r.boundary_len)
                r.move_len = r.max_resid;
        }

        form_trial_step(r);
        if (r.stage == 1)
            update_max_residual(r);
        trial_multipliers_and_slacks(r);
        take_move(r, move_fraction(r));

        if (r.pivot_pos > 0)
            continue;
        // In stage 2 the move always runs to the boundary; the stage test
        // keeps a NaN length from sending stage 2 back into the switch.
        if (r.stage == 2 || r.move_len == r.boundary_len)
            return stage_outcome::reached_boundary;
        return stage_outcome::residual_done;
    }
}

}  // namespace

int lp_trust_step(const int *n, const int *m, const double *lin_grad,
                  const double *cur_values, const double *rho, double *step,
                  int *full_step, int *active_set, double *ortho_basis,
                  double *basis_dot, double *mult, double *search_dir,
                  double *trial_step, double *trial_mult)
{
    lp_run r{};
    r.n = *n;
    r.m = *m;
    r.lin_grad = lin_grad;
    r.rhs = cur_values;
    r.rho = *rho;
    r.step = step;
    r.active_set = active_set;
    r.ortho_basis = ortho_basis;
    r.basis_dot = basis_dot;
    r.mult = mult;
    r.search_dir = search_dir;
    r.trial_step = trial_step;
    r.trial_mult = trial_mult;

    *full_step = 1;
    if (set_up(r)) {
        if (run_stage(r) == stage_outcome::reached_boundary)
            return 0;
    }
    switch_to_stage2(r);
    if (run_stage(r) != stage_outcome::reached_boundary)
        *full_step = 0;
    return 0;
}

}  // namespace tamri
