// The pieces of tamri::solve() that its tests, the journal and the
// fuzzers reach directly. Not installed.
#ifndef TAMRI_PROBLEM_LAYER_H
#define TAMRI_PROBLEM_LAYER_H

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "method/final_models.h"
#include "tamri/cobyla.hpp"

TAMRI_NAMESPACE_BEGIN

/* Where each constraint of a problem goes among cobyla()'s m constraints
 * c_k(x) >= 0, in this order: x_i - lower_i for each finite lower bound,
 * upper_i - x_i for each finite upper bound, b - A x, then b_eq - A_eq x
 * and A_eq x - b_eq for each equality row, -c(x), then -c_eq(x) and
 * c_eq(x). Made by describe(). */
struct constraint_layout {
    int n = 0;
    std::vector<int> lower;   // variables with a finite lower bound
    std::vector<int> upper;   // variables with a finite upper bound
    int rows = 0;             // of A
    int rows_eq = 0;          // of A_eq
    int nonlinear = 0;
    int nonlinear_eq = 0;
    int m = 0;                // cobyla()'s constraints in all
};

/* Checks a problem of n variables and lays out its constraints. Throws
 * std::invalid_argument naming what is wrong: n < 1 or too large; bounds
 * of another size than n, NaN, a lower bound of +inf, an upper bound of
 * -inf, or lower > upper; A or A_eq not b.size() (b_eq.size()) rows of n;
 * a non-finite entry of A, b, A_eq or b_eq; a negative count of nonlinear
 * constraints; more constraints in all than an int counts. */
constraint_layout describe(const problem &p, std::size_t n);

/* cobyla()'s m constraint values con (feasible when >= 0) at x, from the
 * nonlinear values c and c_eq there (layout from describe(p, n)). Every
 * sum over a row runs in ascending column order. */
void constraint_values(const problem &p, const constraint_layout &layout, const double *x,
                       const double *c, const double *c_eq, double *con) noexcept;

/* The largest violation max(0, -con_k) of m constraint values; NaN when
 * any value is NaN. */
double largest_violation(const double *con, int m) noexcept;

/* The exit flag of a run that cobyla() ended with code, at a point of
 * objective f and largest violation `violation`. Codes that mean the
 * settings were refused, or that memory ran out, are not outcomes of a
 * run: solve() throws for them before asking (they give EXIT_STOPPED
 * here, never a success). */
exit_flag exit_flag_for(int code, double f, double violation, double tol_con) noexcept;

namespace detail {

/* A setting's value as the refusals show it ("%g"). */
std::string setting_text(double v);

/* Throws std::invalid_argument("cobyla: " + what): the one form of a
 * refused setting in both entries. */
[[noreturn]] void refuse_setting(const std::string &what);

/* The C entry's settings for opts (messages through opts.messages). The
 * result points into opts: it lives no longer. */
::tamri_settings method_settings(const options &opts);

/* The settings of solve() that are the method's, as minimize() takes
 * them, for n variables: the radii, the limit (max_evals 0 made
 * default_solve_max_evals(n)), the messages, target_f and max_seconds. */
options method_options(const solve_options &opts, std::size_t n);

/* The seconds since start on a steady clock. */
double seconds_since(const std::chrono::steady_clock::time_point &start) noexcept;

/* The exception for a refusal code of the C entry that the checks before
 * it did not catch: std::bad_alloc for memory, else
 * std::invalid_argument with the code's text. */
[[noreturn]] void throw_refusal(int code);

/* out[i] = x[i] held within p's bounds, i < n (each bound list empty or
 * of n values, as check_problem accepts them); out may be x. */
void project_on_bounds(const problem &p, std::size_t n, const double *x, double *out) noexcept;

/* check_problem(), returning the layout it made; with honor_bounds
 * start becomes its projection on the bounds, the point the method
 * starts from. */
constraint_layout checked_layout(const problem &p, std::vector<double> &start,
                                 const solve_options &opts);

/* The power of two nearest |v| (v finite, nonzero), by exponent, kept
 * within 2^-512 .. 2^512 so that scaled values stay far from overflow. */
double nearest_power_of_two(double v) noexcept;

/* The scale factor of each variable for a run from start: 1 unless
 * typical_x or the bounds give one, a power of two otherwise. */
std::vector<double> scale_factors(const problem &p, const solve_options &opts,
                                  const std::vector<double> &start);

/* Whether any factor is not 1 (the method then works on u = x / s). */
bool scaled(const std::vector<double> &scale) noexcept;

/* A point a is better than b: only points whose objective and violation
 * are finite qualify; then feasible (violation <= tol) before infeasible,
 * the lower objective among feasible points, the lower violation (then
 * objective) among the others. The rule of solve()'s best point and of
 * multistart()'s best run. */
bool better_point(double f_a, double v_a, double f_b, double v_b, double tol) noexcept;

/* How the method's values relate to the user's in a run: x = scale.x u
 * (empty: 1), the objective the method sees is f / scale.f, constraint
 * k's con_k / scale.con[k] (empty: 1). */
struct multiplier_scales {
    std::vector<double> x;
    double f = 1.0;
    std::vector<double> con;
};

/* The multipliers' estimates and the infinity norm of the Lagrangian's
 * gradient with them (see solution::first_order_optimality). */
struct multiplier_estimate {
    multipliers lambda;
    double first_order_optimality = 0.0;
};

/* Room for the method's last models as estimate_multipliers() reads
 * them: the rows that the models alone know (the nonlinear constraints
 * and the objective), and the vertices when a variable is fixed by
 * honored bounds (the slope across it is unknown, see solution::lambda). */
struct model_room {
    std::unique_ptr<double[]> store;
    final_models models;
};
void make_model_room(const problem &p, const constraint_layout &layout, bool honor_bounds,
                     model_room &room);

/* The multipliers' estimates at x (the user's coordinates) from the
 * method's last models (made in room from make_model_room()), its last
 * radius rho (in its variables) and tol_con; with honor_bounds the
 * vertices are taken at their projections on the bounds, where they were
 * evaluated. See solution::lambda. All NaN when models is not filled. */
multiplier_estimate estimate_multipliers(const problem &p, const constraint_layout &layout,
                                         const final_models &models,
                                         const multiplier_scales &scales, bool honor_bounds,
                                         const double *x, double rho, double tol_con);

/* solve() without a journal (opts.journal is ignored). */
solution solve_plain(const problem &p, std::vector<double> start, problem_evaluate_ref evaluate,
                     progress_ref progress, const solve_options &opts);

/* solve() for a run with opts.journal set: the same run, through the
 * journal. */
solution solve_with_journal(const problem &p, std::vector<double> start,
                            problem_evaluate_ref evaluate, progress_ref progress,
                            const solve_options &opts);

}  // namespace detail
TAMRI_NAMESPACE_END

#endif
