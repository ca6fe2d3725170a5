// Reference solver: the driver, the main iteration as one loop over named
// steps, and the progress reports, written with 1-based index helpers over
// the column-major arrays of one workspace block. Sums run term by term in
// ascending index from zero and comparisons are written as the method
// states them ("unless a >= b" as !(a >= b)), so that the library can be
// checked against this file bit for bit.
#include <cmath>
#include <cstdlib>
#include <limits>

#include "reference_cobyla.h"

// The host's console, printf semantics: the console library's in tests.
extern "C" void sciprint(const char *fmt, ...);

namespace reference {

namespace {

// Prints up to four coordinates on the heading line and the rest four to a line. With n = 6,
// coordinates 1 to 4 follow the heading, and i = 5 opens a second line because (5 - 1) % 4 is 0.
void print_x_block(int n, const double *v)
{
    sciprint("cobyla: X =");
    for (int i = 1; i <= n && i <= 4; ++i) {
        if (i > 1) sciprint("  ");
        sciprint("%13.6E", v[i - 1]);
    }
    for (int i = 5; i <= n; ++i) {
        if ((i - 1) % 4 == 0) sciprint("\ncobyla:  ");
        sciprint("%15.6E", v[i - 1]);
    }
    sciprint("\n");
}

void print_point_report(int nfvals, double f, double maxcv, int n,
                        const double *v)
{
    sciprint("cobyla: NFVALS = %4d, F =%13.6E, MAXCV =%13.6E\n", nfvals, f,
             maxcv);
    print_x_block(n, v);
}

// States of the main loop. A step ends by setting the next state and leaving the switch; only
// exit_sequence leads to returned, so the final report and the write-back of results happen on
// every way out of the loop.
enum class solver_step {
    evaluation,
    optimal_vertex,
    geometry,
    trust_region,
    trial_acceptance,
    radius_reduction,
    exit_sequence,
    returned
};

int cobyla_iterate(int n, int m, int mpp, double *x, double rho_initial,
                   double rho_final, int verbosity, int *max_evals,
                   double *cur_values, double *simplex, double *simplex_inv,
                   double *vertex_values, double *lin_grad, double *face_dist,
                   double *edge_len, double *proj_dist, double *step,
                   double *lp_work, int *active_set, cobyla_eval_fn eval_fn,
                   void *user_data)
{
#define X(i) x[(i)-1]
#define CON(k) cur_values[(k)-1]
#define SIM(i, j) simplex[((i)-1) + ((j)-1) * n]
#define SIMI(i, j) simplex_inv[((i)-1) + ((j)-1) * n]
#define VAL(k, j) vertex_values[((k)-1) + ((j)-1) * mpp]
#define A(i, k) lin_grad[((i)-1) + ((k)-1) * n]
#define FACE(j) face_dist[(j)-1]
#define EDGE(j) edge_len[(j)-1]
#define PROJ(j) proj_dist[(j)-1]
#define DX(i) step[(i)-1]
#define W(i) lp_work[(i)-1]

    const int limit = *max_evals;

    // Puts d into column j of the simplex and keeps simplex_inv its inverse.
    auto replace_vertex = [&](int j, const double *d) {
        double s = 0.0;
        for (int i = 1; i <= n; ++i) {
            SIM(i, j) = d[i - 1];
            s = s + SIMI(j, i) * d[i - 1];
        }
        for (int i = 1; i <= n; ++i) SIMI(j, i) = SIMI(j, i) / s;
        for (int r = 1; r <= n; ++r) {
            if (r == j) continue;
            double t = 0.0;
            for (int i = 1; i <= n; ++i) t = t + SIMI(r, i) * d[i - 1];
            for (int i = 1; i <= n; ++i) SIMI(r, i) = SIMI(r, i) - t * SIMI(j, i);
        }
    };

    // Scalars and flags of the run.
    double rho;
    double parmu;
    int nfvals;
    double f = std::numeric_limits<double>::quiet_NaN();
    double maxcv = 0.0;
    int drop_index;
    bool trial_pending;
    bool simplex_ok;
    double min_face_dist = 0.0;
    double max_edge_len = 0.0;
    int full_step = 0;
    int result;
    double pred_cv_reduction = 0.0;
    double pred_merit_reduction = 0.0;

    // Set-up.
    rho = rho_initial;
    parmu = 0.0;
    nfvals = 0;
    result = COBYLA_NORMAL_RETURN;
    trial_pending = false;
    simplex_ok = false;
    drop_index = n + 1;
    if (verbosity >= 2)
        sciprint("cobyla: the initial value of RHO is %12.6E and PARMU is set "
                 "to zero.\n",
                 rho);
    {
        double recip = 1.0 / rho;
        for (int i = 1; i <= n; ++i) {
            SIM(i, n + 1) = X(i);
            for (int j = 1; j <= n; ++j) {
                SIM(i, j) = 0.0;
                SIMI(i, j) = 0.0;
            }
            SIM(i, i) = rho;
            SIMI(i, i) = recip;
        }
    }

    solver_step next = solver_step::evaluation;
    while (next != solver_step::returned) {
        switch (next) {
        case solver_step::evaluation: {
            if (nfvals >= limit && nfvals > 0) {
                result = COBYLA_EVAL_LIMIT;
                next = solver_step::exit_sequence;
                break;
            }
            nfvals = nfvals + 1;
            if (eval_fn(n, m, x, &f, cur_values, user_data) != 0) {
                result = COBYLA_USER_STOP;
                next = solver_step::exit_sequence;
                break;
            }
            maxcv = 0.0;
            for (int k = 1; k <= m; ++k) {
                double t = -CON(k);
                if (!(maxcv >= t)) maxcv = t;
            }
            if (nfvals == verbosity - 1 || verbosity == 3)
                print_point_report(nfvals, f, maxcv, n, x);
            CON(m + 1) = f;
            CON(m + 2) = maxcv;
            if (trial_pending) {
                next = solver_step::trial_acceptance;
                break;
            }
            for (int k = 1; k <= m + 2; ++k) VAL(k, drop_index) = CON(k);
            if (nfvals > n + 1) {
                trial_pending = true;
                next = solver_step::optimal_vertex;
                break;
            }
            // The initial simplex.
            if (drop_index <= n) {
                int j = drop_index;
                if (VAL(m + 1, n + 1) <= f) {
                    X(j) = SIM(j, n + 1);
                } else {
                    SIM(j, n + 1) = X(j);
                    for (int k = 1; k <= m + 2; ++k) {
                        VAL(k, j) = VAL(k, n + 1);
                        VAL(k, n + 1) = CON(k);
                    }
                    for (int k = 1; k <= j; ++k) {
                        SIM(j, k) = -rho;
                        double s = 0.0;
                        for (int i = k; i <= j; ++i) s = s + SIMI(i, k);
                        SIMI(j, k) = -s;
                    }
                }
            }
            if (nfvals <= n) {
                drop_index = nfvals;
                X(drop_index) = X(drop_index) + rho;
                next = solver_step::evaluation;
            } else {
                trial_pending = true;
                next = solver_step::optimal_vertex;
            }
            break;
        }

        case solver_step::optimal_vertex: {
            // 1. Best vertex.
            int best = n + 1;
            double best_merit = parmu * VAL(m + 2, n + 1) + VAL(m + 1, n + 1);
            for (int j = 1; j <= n; ++j) {
                double merit = parmu * VAL(m + 2, j) + VAL(m + 1, j);
                if (merit < best_merit) {
                    best = j;
                    best_merit = merit;
                } else if (merit == best_merit && parmu == 0.0 &&
                           VAL(m + 2, best) > VAL(m + 2, j)) {
                    best = j;
                }
            }
            // 2. Switch into pole position.
            if (best <= n) {
                for (int k = 1; k <= m + 2; ++k) {
                    double held = VAL(k, best);
                    VAL(k, best) = VAL(k, n + 1);
                    VAL(k, n + 1) = held;
                }
                for (int i = 1; i <= n; ++i) {
                    double t = SIM(i, best);
                    SIM(i, best) = 0.0;
                    SIM(i, n + 1) = SIM(i, n + 1) + t;
                    double s = 0.0;
                    for (int k = 1; k <= n; ++k) {
                        SIM(i, k) = SIM(i, k) - t;
                        s = s + SIMI(k, i);
                    }
                    SIMI(best, i) = -s;
                }
            }
            // 3. Accuracy of simplex_inv.
            double inv_error = 0.0;
            for (int i = 1; i <= n; ++i) {
                for (int j = 1; j <= n; ++j) {
                    double t = (i == j) ? -1.0 : 0.0;
                    for (int k = 1; k <= n; ++k) t = t + SIMI(i, k) * SIM(k, j);
                    if (!(t >= 0.0)) t = -t;
                    if (!(inv_error >= t)) inv_error = t;
                }
            }
            if (inv_error > 0.1) {
                result = COBYLA_ROUNDING_DAMAGE;
                next = solver_step::exit_sequence;
                break;
            }
            // 4. Linear models.
            for (int k = 1; k <= m + 1; ++k) {
                CON(k) = -VAL(k, n + 1);
                for (int j = 1; j <= n; ++j) W(j) = VAL(k, j) + CON(k);
                for (int i = 1; i <= n; ++i) {
                    double t = 0.0;
                    for (int j = 1; j <= n; ++j) t = t + W(j) * SIMI(j, i);
                    A(i, k) = (k <= m) ? t : -t;
                }
            }
            // 5. Acceptability.
            min_face_dist = rho * 0.25;
            max_edge_len = rho * 2.1;
            simplex_ok = true;
            for (int j = 1; j <= n; ++j) {
                double s = 0.0;
                for (int k = 1; k <= n; ++k) s = s + SIMI(j, k) * SIMI(j, k);
                FACE(j) = 1.0 / std::sqrt(s);
                s = 0.0;
                for (int k = 1; k <= n; ++k) s = s + SIM(k, j) * SIM(k, j);
                EDGE(j) = std::sqrt(s);
                if (min_face_dist > FACE(j)) {
                    simplex_ok = false;
                } else if (EDGE(j) > max_edge_len) {
                    simplex_ok = false;
                }
            }
            // 6.
            next = (trial_pending || simplex_ok) ? solver_step::trust_region
                                                 : solver_step::geometry;
            break;
        }

        case solver_step::geometry: {
            drop_index = 0;
            double t = max_edge_len;
            for (int j = 1; j <= n; ++j) {
                if (EDGE(j) > t) {
                    drop_index = j;
                    t = EDGE(j);
                }
            }
            if (drop_index == 0) {
                for (int j = 1; j <= n; ++j) {
                    if (t > FACE(j)) {
                        drop_index = j;
                        t = FACE(j);
                    }
                }
            }
            double len = (rho * 0.5) * FACE(drop_index);
            for (int i = 1; i <= n; ++i) DX(i) = len * SIMI(drop_index, i);
            double cv_plus = 0.0;
            double cv_minus = 0.0;
            double s = 0.0;
            for (int k = 1; k <= m + 1; ++k) {
                s = 0.0;
                for (int i = 1; i <= n; ++i) s = s + A(i, k) * DX(i);
                if (k <= m) {
                    double tt = -s - VAL(k, n + 1);
                    if (!(cv_plus >= tt)) cv_plus = tt;
                    tt = s - VAL(k, n + 1);
                    if (!(cv_minus >= tt)) cv_minus = tt;
                }
            }
            double step_sign = (parmu * (cv_plus - cv_minus) > s + s) ? -1.0 : 1.0;
            for (int i = 1; i <= n; ++i) DX(i) = step_sign * DX(i);
            replace_vertex(drop_index, step);
            for (int j = 1; j <= n; ++j) X(j) = SIM(j, n + 1) + DX(j);
            next = solver_step::evaluation;
            break;
        }

        case solver_step::trust_region: {
            {
                double *ortho_basis = lp_work;
                double *basis_dot = ortho_basis + n * n;
                double *mult = basis_dot + n;
                double *search_dir = mult + (m + 1);
                double *trial_step = search_dir + n;
                double *trial_mult = trial_step + n;
                lp_trust_step(&n, &m, lin_grad, cur_values, &rho, step,
                              &full_step, active_set, ortho_basis, basis_dot,
                              mult, search_dir, trial_step, trial_mult);
            }
            if (full_step == 0) {
                double s = 0.0;
                for (int i = 1; i <= n; ++i) s = s + DX(i) * DX(i);
                if (s < 0.25 * rho * rho) {
                    trial_pending = true;
                    next = solver_step::radius_reduction;
                    break;
                }
            }
            CON(m + 1) = 0.0;
            double pred_maxcv = 0.0;
            double pred_obj_change = 0.0;
            for (int k = 1; k <= m + 1; ++k) {
                double s = CON(k);
                for (int i = 1; i <= n; ++i) s = s - A(i, k) * DX(i);
                if (k <= m) {
                    if (s > pred_maxcv) pred_maxcv = s;
                } else {
                    pred_obj_change = s;
                }
            }
            pred_cv_reduction = VAL(m + 2, n + 1) - pred_maxcv;
            double parmu_min = 0.0;
            if (pred_cv_reduction > 0.0)
                parmu_min = pred_obj_change / pred_cv_reduction;
            if (parmu < 1.5 * parmu_min) {
                parmu = 2.0 * parmu_min;
                if (verbosity >= 2)
                    sciprint("cobyla: increase in PARMU to %12.6E\n", parmu);
                double pole_merit = parmu * VAL(m + 2, n + 1) + VAL(m + 1, n + 1);
                bool better_vertex = false;
                for (int j = 1; j <= n; ++j) {
                    double merit = parmu * VAL(m + 2, j) + VAL(m + 1, j);
                    if (merit < pole_merit) {
                        better_vertex = true;
                        break;
                    }
                }
                if (better_vertex) {
                    next = solver_step::optimal_vertex;
                    break;
                }
            }
            pred_merit_reduction = parmu * pred_cv_reduction - pred_obj_change;
            for (int i = 1; i <= n; ++i) X(i) = SIM(i, n + 1) + DX(i);
            trial_pending = true;
            next = solver_step::evaluation;
            break;
        }

        case solver_step::trial_acceptance: {
            double merit_old = VAL(m + 1, n + 1) + parmu * VAL(m + 2, n + 1);
            double merit_new = f + parmu * maxcv;
            double actual_reduction = merit_old - merit_new;
            if (parmu == 0.0 && f == VAL(m + 1, n + 1)) {
                pred_merit_reduction = pred_cv_reduction;
                actual_reduction = VAL(m + 2, n + 1) - maxcv;
            }
            // Projection criterion.
            double proj_max = (actual_reduction <= 0.0) ? 1.0 : 0.0;
            drop_index = 0;
            for (int j = 1; j <= n; ++j) {
                double s = 0.0;
                for (int i = 1; i <= n; ++i) s = s + SIMI(j, i) * DX(i);
                double t = std::fabs(s);
                if (t > proj_max) {
                    drop_index = j;
                    proj_max = t;
                }
                PROJ(j) = t * FACE(j);
            }
            // Distance criterion.
            double dist_max = 1.1 * rho;
            int far_index = 0;
            for (int j = 1; j <= n; ++j) {
                if (PROJ(j) >= min_face_dist || PROJ(j) >= FACE(j)) {
                    double d;
                    if (actual_reduction > 0.0) {
                        double s = 0.0;
                        for (int i = 1; i <= n; ++i) {
                            double diff = DX(i) - SIM(i, j);
                            s = s + diff * diff;
                        }
                        d = std::sqrt(s);
                    } else {
                        d = EDGE(j);
                    }
                    if (d > dist_max) {
                        far_index = j;
                        dist_max = d;
                    }
                }
            }
            if (far_index > 0) drop_index = far_index;
            if (drop_index == 0) {
                next = solver_step::radius_reduction;
                break;
            }
            replace_vertex(drop_index, step);
            for (int k = 1; k <= m + 2; ++k) VAL(k, drop_index) = CON(k);
            if (actual_reduction > 0.0 &&
                actual_reduction >= 0.1 * pred_merit_reduction) {
                next = solver_step::optimal_vertex;
            } else {
                next = solver_step::radius_reduction;
            }
            break;
        }

        case solver_step::radius_reduction: {
            if (!simplex_ok) {
                trial_pending = false;
                next = solver_step::optimal_vertex;
                break;
            }
            if (!(rho > rho_final)) {
                next = solver_step::exit_sequence;
                break;
            }
            rho = 0.5 * rho;
            if (rho <= 1.5 * rho_final) rho = rho_final;
            if (parmu > 0.0) {
                double constraint_spread = 0.0;
                double row_min = 0.0;
                double row_max = 0.0;
                for (int k = 1; k <= m + 1; ++k) {
                    row_min = VAL(k, n + 1);
                    row_max = row_min;
                    for (int j = 1; j <= n; ++j) {
                        if (VAL(k, j) < row_min) row_min = VAL(k, j);
                        if (VAL(k, j) > row_max) row_max = VAL(k, j);
                    }
                    if (k <= m && row_min < 0.5 * row_max) {
                        double t = (row_max >= 0.0) ? row_max - row_min : -row_min;
                        if (constraint_spread <= 0.0 || t < constraint_spread)
                            constraint_spread = t;
                    }
                }
                if (constraint_spread == 0.0) {
                    parmu = 0.0;
                } else if (row_max - row_min < parmu * constraint_spread) {
                    parmu = (row_max - row_min) / constraint_spread;
                }
            }
            if (verbosity >= 2) {
                sciprint("cobyla: reduction in RHO to %12.6E and PARMU =%13.6E\n",
                         rho, parmu);
                if (verbosity == 2) {
                    // The pole's coordinates are column n+1 of simplex.
                    print_point_report(nfvals, VAL(m + 1, n + 1),
                                       VAL(m + 2, n + 1), n, &SIM(1, n + 1));
                }
            }
            next = solver_step::optimal_vertex;
            break;
        }

        case solver_step::exit_sequence:
            if (!(result == COBYLA_NORMAL_RETURN && full_step == 1)) {
                for (int i = 1; i <= n; ++i) X(i) = SIM(i, n + 1);
                f = VAL(m + 1, n + 1);
                maxcv = VAL(m + 2, n + 1);
            }
            // A point without finite values is no answer, whatever ended
            // the run there.
            if ((result == COBYLA_NORMAL_RETURN || result == COBYLA_ROUNDING_DAMAGE) &&
                !(std::isfinite(f) && std::isfinite(maxcv)))
                result = COBYLA_NONFINITE_RESULT;
            if (verbosity >= 1) {
                switch (result) {
                case COBYLA_NORMAL_RETURN:
                    sciprint("cobyla: normal return.\n");
                    break;
                case COBYLA_EVAL_LIMIT:
                    sciprint("cobyla: maximum number of function evaluations "
                             "reach.\n");
                    break;
                case COBYLA_ROUNDING_DAMAGE:
                    sciprint("cobyla: rounding errors are becoming damaging.\n");
                    break;
                case COBYLA_NONFINITE_RESULT:
                    sciprint("cobyla: the returned point's objective or violation is "
                             "not finite.\n");
                    break;
                case COBYLA_USER_STOP:
                    sciprint("cobyla: user requested end of minimization.\n");
                    break;
                }
            }
            if (verbosity >= 1) print_point_report(nfvals, f, maxcv, n, x);
            *max_evals = nfvals;
            next = solver_step::returned;
            break;

        case solver_step::returned:
            break;
        }
    }

#undef X
#undef CON
#undef SIM
#undef SIMI
#undef VAL
#undef A
#undef FACE
#undef EDGE
#undef PROJ
#undef DX
#undef W
    return result;
}

}  // namespace

int cobyla(int n, int m, double *x, double rho_initial, double rho_final,
           int verbosity, int *max_evals, cobyla_eval_fn eval_fn,
           void *user_data)
{
    if (n == 0) {
        if (verbosity >= 1) sciprint("cobyla: N==0.\n");
        *max_evals = 0;
        return COBYLA_NORMAL_RETURN;
    }
    if (n < 0 || m < 0) {
        if (verbosity >= 1) sciprint("cobyla: N<0 or M<0.\n");
        *max_evals = 0;
        return COBYLA_BAD_DIMENSIONS;
    }
    // The tests use small dimensions; refuse anything whose size in doubles
    // does not fit comfortably, as an allocation failure.
    const long long nn = n;
    const long long mm = m;
    const long long doubles = nn * (3 * nn + 2 * mm + 11) + 4 * mm + 6;
    double *block = nullptr;
    if (nn <= 100000 && mm <= 100000)
        block = static_cast<double *>(std::calloc(static_cast<size_t>(doubles),
                                                  sizeof(double)));
    if (block == nullptr) {
        if (verbosity >= 1) sciprint("cobyla: memory allocation error.\n");
        *max_evals = 0;
        return COBYLA_OUT_OF_MEMORY;
    }
    int *ints = static_cast<int *>(std::calloc(static_cast<size_t>(m + 1),
                                               sizeof(int)));
    if (ints == nullptr) {
        if (verbosity >= 1) sciprint("cobyla: memory allocation error.\n");
        std::free(block);
        *max_evals = 0;
        return COBYLA_OUT_OF_MEMORY;
    }
    double *cur_values = block;
    double *simplex = cur_values + (m + 2);
    double *simplex_inv = simplex + n * (n + 1);
    double *vertex_values = simplex_inv + n * n;
    double *lin_grad = vertex_values + (m + 2) * (n + 1);
    double *face_dist = lin_grad + n * (m + 1);
    double *edge_len = face_dist + n;
    double *proj_dist = edge_len + n;
    double *step = proj_dist + n;
    double *lp_work = step + n;
    // Until the first evaluation stores the pole's values, the pole's
    // objective and violation read as "not a number".
    vertex_values[m + n * (m + 2)] = std::numeric_limits<double>::quiet_NaN();
    vertex_values[m + 1 + n * (m + 2)] = std::numeric_limits<double>::quiet_NaN();

    // No radius below 1e-150 can be worked with (the models overflow
    // first): a smaller rho_final, 0 included, ends the run there instead.
    if (rho_final < 1e-150) rho_final = std::fmin(1e-150, rho_initial);
    int result = cobyla_iterate(n, m, m + 2, x, rho_initial, rho_final,
                                verbosity, max_evals, cur_values, simplex,
                                simplex_inv, vertex_values, lin_grad, face_dist,
                                edge_len, proj_dist, step, lp_work, ints,
                                eval_fn, user_data);
    std::free(block);
    std::free(ints);
    return result;
}

}  // namespace reference
