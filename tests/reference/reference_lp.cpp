// Reference trust-region linear program: an active-set method over the
// constraint rows and the objective row, written step by step with 1-based
// index helpers over the column-major arrays. Every sum runs in ascending
// index from zero; every comparison is written in the form the method
// states it, so that the library can be checked against it bit for bit.
#include <cmath>

#include "reference_cobyla.h"

namespace reference {

namespace {

// Single-precision tolerance factors, widened to double.
const double kSingleTenth = 0.10000000149011612;   // 0.1f
const double kSingleFifth = 0.20000000298023224;   // 0.2f
// Relative cutoff of the move step: parts of the step below rho times this, and a cross term below
// root times this, are left out of the boundary computation.
const double kSingleMicro = 9.999999974752427e-07;  // 1e-6f

// A product s with absolute sum a survives when adding p|s| and q|s| to a
// both change it, in increasing order; otherwise it may be rounding noise.
bool passes_rounding_test(double s, double a, double p, double q)
{
    // With a = 1 and s = 1e-17 both sums round back to 1, so the test fails and callers treat the
    // product as zero. A zero s fails too, and so does a NaN, because each comparison with it is
    // false. The sums must be evaluated as written; simplifying them to a test on s alone would
    // change the result.
    double with_p = a + p * std::fabs(s);
    double with_q = a + q * std::fabs(s);
    return a < with_p && with_p < with_q;
}

// Clamps multipliers at zero. The comparison is false for a NaN, so that also comes out as 0.0.
double positive_part(double v)
{
    return v > 0.0 ? v : 0.0;
}

// States of the solver loop. Each working state sets the next one before its break, so control
// moves between steps without gotos.
enum class lp_step {
    stage_start,
    iteration,
    row_enters,
    row_leaves,
    stage2_direction,
    move,
    stage_end,
    stage_switch,
    finished
};

}  // namespace

// Finds a step of length at most about rho in two stages. Stage 1 reduces the largest residual
// B(j) - G(j)·step over the m constraint rows; stage 2 raises the product of the step with column
// m+1 while keeping that residual. Z is an orthogonal basis whose first n_active columns belong to
// the active rows, with ZDOT(k) the product of column k and the row at position k. The arrays are
// the caller's, and active_set, mult and trial_mult need m+1 entries.
int lp_trust_step(const int *n_ptr, const int *m_ptr, const double *lin_grad,
                  const double *cur_values, const double *rho_ptr,
                  double *step, int *full_step, int *active_set,
                  double *ortho_basis, double *basis_dot, double *mult,
                  double *search_dir, double *trial_step, double *trial_mult)
{
    const int n = *n_ptr;
    const int m = *m_ptr;
    const double rho = *rho_ptr;

// The helpers read the local n, so they work only inside this function. Column j of G is the
// gradient of row j, and column m+1 is the objective row.
#define G(i, j) lin_grad[((i)-1) + ((j)-1) * n]
#define B(j) cur_values[(j)-1]
#define Z(i, k) ortho_basis[((i)-1) + ((k)-1) * n]
#define ZDOT(k) basis_dot[(k)-1]
#define MULT(k) mult[(k)-1]
#define SDIR(i) search_dir[(i)-1]
#define TSTEP(i) trial_step[(i)-1]
#define TMULT(k) trial_mult[(k)-1]
#define ACT(k) active_set[(k)-1]
#define DX(i) step[(i)-1]

    // Swaps the rows at active positions k and k+1 in the factorisation.
    auto adjacent_exchange = [&](int k) {
        // Only Z and ZDOT change here; callers swap ACT and MULT afterwards, since this line still
        // needs the old order. With s = 3, ZDOT(k+1) = 4 and ZDOT(k) = 10, t is 5, c is 0.8 and e
        // is 0.6, giving ZDOT(k+1) = 8 and ZDOT(k) = 5.
        int j = ACT(k + 1);
        double s = 0.0;
        for (int i = 1; i <= n; ++i) s = s + Z(i, k) * G(i, j);
        double t = std::sqrt(s * s + ZDOT(k + 1) * ZDOT(k + 1));
        double c = ZDOT(k + 1) / t;
        double e = s / t;
        // This must come before ZDOT(k) is overwritten, because it uses the old value.
        ZDOT(k + 1) = c * ZDOT(k);
        ZDOT(k) = t;
        for (int i = 1; i <= n; ++i) {
            double u = Z(i, k);
            double v = Z(i, k + 1);
            Z(i, k + 1) = c * u - e * v;
            Z(i, k) = c * v + e * u;
        }
    };

    // Positions 1 to n_active of ACT hold the active rows, and those from n_active+1 to n_rows the
    // inactive ones. n_active cannot pass n, since a row enters as an addition only if a free
    // column remains.
    int n_active = 0;
    int n_rows = 0;
    int pivot_pos = 0;
    int stage = 1;
    int stall_count = 0;
    int active_at_best = 0;
    int j = 0;
    double max_resid = 0.0;
    double prev_max_resid = 0.0;
    double best_measure = 0.0;
    double boundary_len = 0.0;
    double move_len = 0.0;
    double move_frac = 0.0;
    double swap_ratio = 0.0;

    // Set-up.
    *full_step = 1;
    for (int k = 1; k <= n; ++k) {
        for (int i = 1; i <= n; ++i) Z(i, k) = 0.0;
        Z(k, k) = 1.0;
        DX(k) = 0.0;
    }
    n_active = 0;
    n_rows = m;
    max_resid = 0.0;
    pivot_pos = 0;
    if (m >= 1) {
        // At the zero step the residuals are the B values themselves. For B = -1, 2, 0.5 this
        // gives max_resid 2, pivot_pos 2 and multipliers 3, 0, 1.5. The strict comparison keeps
        // the first of equal rows.
        for (int jj = 1; jj <= m; ++jj) {
            if (B(jj) > max_resid) {
                max_resid = B(jj);
                pivot_pos = jj;
            }
        }
        for (int jj = 1; jj <= m; ++jj) {
            ACT(jj) = jj;
            // For an inactive row MULT holds its slack below max_resid, not a Lagrange multiplier.
            // It starts nonnegative, which the ratio in 18.4 relies on.
            MULT(jj) = max_resid - B(jj);
        }
    }
    lp_step next;
    // With no violated row at the zero step there is nothing for stage 1 to reduce.
    if (m == 0 || max_resid == 0.0) {
        next = lp_step::stage_switch;
    } else {
        // Stage 1 corrects the direction incrementally as rows come and go, so it must start from
        // zero. Stage 2 rebuilds it from the basis.
        for (int i = 1; i <= n; ++i) SDIR(i) = 0.0;
        stage = 1;
        next = lp_step::stage_start;
    }

    while (next != lp_step::finished) {
        switch (next) {
        case lp_step::stage_start:
            best_measure = 0.0;
            // A zero counter makes the first iteration of a stage record its measure without
            // comparing.
            stall_count = 0;
            next = lp_step::iteration;
            break;

        case lp_step::iteration: {
            double measure;
            if (stage == 1) {
                measure = max_resid;
            } else {
                double s = 0.0;
                for (int i = 1; i <= n; ++i) s = s + DX(i) * G(i, m + 1);
                measure = -s;
            }
            // A better measure or a larger active set than at the last reset restores the
            // allowance of three. Otherwise the count falls 3, 2, 1, 0, and the third such
            // iteration in a row ends the stage, which stops cycling through moves of length zero.
            if (stall_count == 0 || measure < best_measure) {
                best_measure = measure;
                active_at_best = n_active;
                stall_count = 3;
            } else if (n_active > active_at_best) {
                active_at_best = n_active;
                stall_count = 3;
            } else {
                stall_count = stall_count - 1;
                if (stall_count == 0) {
                    next = lp_step::stage_end;
                    break;
                }
            }
            // A position beyond the active ones names an inactive row that blocked the move; one
            // within them names an active row whose multiplier would turn negative.
            next = pivot_pos > n_active ? lp_step::row_enters
                                        : lp_step::row_leaves;
            break;
        }

        case lp_step::row_enters: {
            j = ACT(pivot_pos);
            for (int i = 1; i <= n; ++i) TSTEP(i) = G(i, j);
            double acc = 0.0;
            // Rotates the free columns from the last down to n_active+1 so that the row's whole
            // product with them collects in column n_active+1. With s = 3 and acc = 4, column k
            // gets the product 5 and column k+1 gets 0. Column k+1 is touched only once acc is
            // nonzero, so k = n stays in bounds.
            for (int k = n; k >= n_active + 1; --k) {
                double s = 0.0;
                double a = 0.0;
                for (int i = 1; i <= n; ++i) {
                    double term = Z(i, k) * TSTEP(i);
                    s = s + term;
                    a = a + std::fabs(term);
                }
                if (!passes_rounding_test(s, a, 0.1, 0.2)) s = 0.0;
                if (acc == 0.0) {
                    acc = s;
                } else {
                    double t = std::sqrt(s * s + acc * acc);
                    double c = s / t;
                    double e = acc / t;
                    for (int i = 1; i <= n; ++i) {
                        double u = Z(i, k);
                        double v = Z(i, k + 1);
                        Z(i, k) = c * u + e * v;
                        Z(i, k + 1) = c * v - e * u;
                    }
                    acc = t;
                }
            }
            // A nonzero acc means the row is independent of the active ones. The inactive row
            // displaced from the new position takes its multiplier to pivot_pos; the zero is
            // written second so that it also holds when both positions coincide.
            if (acc != 0.0) {
                n_active = n_active + 1;
                ZDOT(n_active) = acc;
                MULT(pivot_pos) = MULT(n_active);
                MULT(n_active) = 0.0;
            } else {
                // Replacement: the row at the last active position gives way.
                swap_ratio = -1.0;
                // Back substitution that writes the entering row as a combination of active
                // gradients, with TMULT the coefficients and TSTEP the remainder. The ratio is the
                // smallest MULT/t over constraint rows with positive t; the objective row does not
                // limit it.
                for (int k = n_active; k >= 1; --k) {
                    double s = 0.0;
                    double a = 0.0;
                    for (int i = 1; i <= n; ++i) {
                        double term = Z(i, k) * TSTEP(i);
                        s = s + term;
                        a = a + std::fabs(term);
                    }
                    if (!passes_rounding_test(s, a, 0.1, 0.2)) {
                        TMULT(k) = 0.0;
                    } else {
                        double t = s / ZDOT(k);
                        if (t > 0.0 && ACT(k) <= m) {
                            double r = MULT(k) / t;
                            if (swap_ratio < 0.0 || r < swap_ratio)
                                swap_ratio = r;
                        }
                        if (k >= 2) {
                            for (int i = 1; i <= n; ++i)
                                TSTEP(i) = TSTEP(i) - t * G(i, ACT(k));
                        }
                        TMULT(k) = t;
                    }
                }
                // No constraint row has a positive coefficient, so no exchange is possible. This
                // also catches an empty active set, before position 0 could be used.
                if (swap_ratio < 0.0) {
                    next = lp_step::stage_end;
                    break;
                }
                // Multipliers 2 and 3 with coefficients 1 and 3 give ratios 2 and 1, so swap_ratio
                // is 1 and they become 1 and 0.
                for (int k = 1; k <= n_active; ++k)
                    MULT(k) = positive_part(MULT(k) - swap_ratio * TMULT(k));
                double t = 0.0;
                for (int i = 1; i <= n; ++i) t = t + Z(i, n_active) * G(i, j);
                // ZDOT(n_active) is a divisor later, so a zero product ends the stage.
                if (t == 0.0) {
                    next = lp_step::stage_end;
                    break;
                }
                ZDOT(n_active) = t;
                MULT(pivot_pos) = 0.0;
                MULT(n_active) = swap_ratio;
            }
            // Bookkeeping for both paths.
            ACT(pivot_pos) = ACT(n_active);
            ACT(n_active) = j;
            if (stage == 2) {
                // Stage 2 moves along the last active column, so an entering constraint goes one
                // place ahead and the row before it becomes last. The exchange has to run before
                // ACT is swapped.
                if (j != m + 1 && n_active >= 2) {
                    adjacent_exchange(n_active - 1);
                    ACT(n_active) = ACT(n_active - 1);
                    ACT(n_active - 1) = j;
                    double held = MULT(n_active - 1);
                    MULT(n_active - 1) = MULT(n_active);
                    MULT(n_active) = held;
                }
                next = lp_step::stage2_direction;
                break;
            }
            {
                // Makes the direction's product with the new row exactly 1 in exact arithmetic:
                // the product falls by r * ZDOT = s - 1. Earlier active rows are orthogonal to
                // this column and keep their products, so all active residuals fall at unit rate.
                int jn = ACT(n_active);
                double s = 0.0;
                for (int i = 1; i <= n; ++i) s = s + SDIR(i) * G(i, jn);
                double r = (s - 1.0) / ZDOT(n_active);
                for (int i = 1; i <= n; ++i)
                    SDIR(i) = SDIR(i) - r * Z(i, n_active);
            }
            next = lp_step::move;
            break;
        }

        case lp_step::row_leaves:
            // Carries the leaving row to the last active position by neighbour exchanges, so that
            // lowering n_active drops it and leaves its index and multiplier just past the active
            // rows.
            if (pivot_pos < n_active) {
                int j_out = ACT(pivot_pos);
                double mult_out = MULT(pivot_pos);
                for (int k = pivot_pos; k <= n_active - 1; ++k) {
                    adjacent_exchange(k);
                    ACT(k) = ACT(k + 1);
                    MULT(k) = MULT(k + 1);
                }
                ACT(n_active) = j_out;
                MULT(n_active) = mult_out;
            }
            n_active = n_active - 1;
            if (stage == 2) {
                next = lp_step::stage2_direction;
                break;
            }
            {
                // Takes out the direction's part along the freed column, which is n_active+1
                // because the count has already been lowered.
                double r = 0.0;
                for (int i = 1; i <= n; ++i)
                    r = r + SDIR(i) * Z(i, n_active + 1);
                for (int i = 1; i <= n; ++i)
                    SDIR(i) = SDIR(i) - r * Z(i, n_active + 1);
            }
            next = lp_step::move;
            break;

        case lp_step::stage2_direction: {
            // Scaled so that the product with the last active row is 1; the other active rows are
            // orthogonal to it and keep their values.
            double recip = 1.0 / ZDOT(n_active);
            for (int i = 1; i <= n; ++i) SDIR(i) = recip * Z(i, n_active);
            next = lp_step::move;
            break;
        }

        case lp_step::move: {
            // 15. Distance to the boundary.
            double room = rho * rho;
            for (int i = 1; i <= n; ++i) {
                if (std::fabs(DX(i)) >= rho * kSingleMicro)
                    room = room - DX(i) * DX(i);
            }
            double cross = 0.0;
            double dir_sq = 0.0;
            // Solves for the length t at which |DX + t * SDIR| equals rho. With rho = 5, DX = (3,
            // 0) and SDIR = (1, 0), room is 16, cross is 3 and root becomes 5, so t = 16 / 8 = 2.
            for (int i = 1; i <= n; ++i) {
                cross = cross + DX(i) * SDIR(i);
                dir_sq = dir_sq + SDIR(i) * SDIR(i);
            }
            // The step is already on or past the boundary, and the division below needs a positive
            // room.
            if (room <= 0.0) {
                next = lp_step::stage_end;
                break;
            }
            double root = std::sqrt(dir_sq * room);
            if (std::fabs(cross) >= root * kSingleMicro)
                root = std::sqrt(cross * cross + dir_sq * room);
            boundary_len = room / (cross + root);

            // 16.
            move_len = boundary_len;
            if (stage == 1) {
                // True when max_resid is zero or so small beside boundary_len that reducing it
                // would be lost in rounding.
                if (boundary_len >= boundary_len + 0.1 * max_resid ||
                    boundary_len + 0.1 * max_resid >=
                        boundary_len + 0.2 * max_resid) {
                    next = lp_step::stage_switch;
                    break;
                }
                // Active residuals fall by one per unit of length, so going further than max_resid
                // would bring them below zero.
                if (max_resid < boundary_len) move_len = max_resid;
            }

            // 17.
            for (int i = 1; i <= n; ++i)
                TSTEP(i) = DX(i) + move_len * SDIR(i);
            if (stage == 1) {
                // Kept for the interpolation in 18.5, where only a fraction of the move may be
                // taken. Inactive rows are left out of this maximum; their slacks in 18.3 limit
                // the move instead.
                prev_max_resid = max_resid;
                max_resid = 0.0;
                for (int k = 1; k <= n_active; ++k) {
                    int jr = ACT(k);
                    double r = B(jr);
                    for (int i = 1; i <= n; ++i) r = r - G(i, jr) * TSTEP(i);
                    if (r > max_resid) max_resid = r;
                }
            }

            // 18.1 Multipliers of the active rows.
            for (int k = n_active; k >= 1; --k) {
                double s = 0.0;
                double a = 0.0;
                for (int i = 1; i <= n; ++i) {
                    double term = Z(i, k) * TSTEP(i);
                    s = s + term;
                    a = a + std::fabs(term);
                }
                if (!passes_rounding_test(s, a, 0.1, 0.2)) s = 0.0;
                TMULT(k) = s / ZDOT(k);
                // The substitution uses up TSTEP, which is why 18.2 computes it again before the
                // slacks.
                if (k >= 2) {
                    for (int i = 1; i <= n; ++i)
                        TSTEP(i) = TSTEP(i) - TMULT(k) * G(i, ACT(k));
                }
            }
            // Clamped so that 18.4, which looks for negative values, cannot choose the last active
            // row to leave in stage 2.
            if (stage == 2) TMULT(n_active) = positive_part(TMULT(n_active));

            // 18.2
            for (int i = 1; i <= n; ++i)
                TSTEP(i) = DX(i) + move_len * SDIR(i);

            // 18.3 Slacks of the inactive rows.
            for (int k = n_active + 1; k <= n_rows; ++k) {
                int jr = ACT(k);
                double s = max_resid - B(jr);
                double a = std::fabs(B(jr)) + max_resid;
                for (int i = 1; i <= n; ++i) {
                    double term = G(i, jr) * TSTEP(i);
                    s = s + term;
                    a = a + std::fabs(term);
                }
                // The single-precision factors apply to this test only; the products with Z use
                // 0.1 and 0.2 in double, and mixing them up could change the bits.
                if (!passes_rounding_test(s, a, kSingleTenth, kSingleFifth))
                    s = 0.0;
                TMULT(k) = s;
            }

            // 18.4 Fraction of the move.
            move_frac = 1.0;
            pivot_pos = 0;
            // Finds the largest fraction that keeps all multipliers and slacks nonnegative. MULT =
            // 1 and TMULT = -3 give q = 0.25, the point where the line between them crosses zero.
            // The first of equal rows wins, and pivot_pos stays 0 if nothing blocks.
            for (int k = 1; k <= n_rows; ++k) {
                if (TMULT(k) < 0.0) {
                    double q = MULT(k) / (MULT(k) - TMULT(k));
                    if (q < move_frac) {
                        move_frac = q;
                        pivot_pos = k;
                    }
                }
            }

            // 18.5 Take the move.
            for (int i = 1; i <= n; ++i)
                DX(i) = (1.0 - move_frac) * DX(i) + move_frac * TSTEP(i);
            for (int k = 1; k <= n_rows; ++k)
                MULT(k) = positive_part((1.0 - move_frac) * MULT(k) +
                                        move_frac * TMULT(k));
            if (stage == 1)
                max_resid = prev_max_resid +
                            move_frac * (max_resid - prev_max_resid);

            // 18.6
            if (pivot_pos > 0) {
                next = lp_step::iteration;
            } else if (move_len == boundary_len) {
                // Exact equality is meant: move_len is a copy of boundary_len unless stage 1
                // shortened it.
                next = lp_step::finished;
            } else {
                next = lp_step::stage_switch;
            }
            break;
        }

        case lp_step::stage_end:
            // Ending stage 1 early still leaves the objective to work on; ending stage 2 this way
            // reports a step that stopped without a full move to the boundary.
            if (stage == 1) {
                next = lp_step::stage_switch;
            } else {
                *full_step = 0;
                next = lp_step::finished;
            }
            break;

        case lp_step::stage_switch:
            // Adds the objective row as position m+1 and makes it the pivot, so it is the first to
            // enter. The step, basis and active rows carry over from stage 1.
            n_rows = m + 1;
            pivot_pos = m + 1;
            ACT(m + 1) = m + 1;
            MULT(m + 1) = 0.0;
            stage = 2;
            next = lp_step::stage_start;
            break;

        // The loop condition stops before this case runs; it completes the switch over the enum.
        case lp_step::finished:
            break;
        }
    }

#undef G
#undef B
#undef Z
#undef ZDOT
#undef MULT
#undef SDIR
#undef TSTEP
#undef TMULT
#undef ACT
#undef DX
    return 0;
}

}  // namespace reference
