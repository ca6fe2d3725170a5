// What a run of tamri::solve() is measured by: the constraint values
// the method sees, the largest violation, and how a run's end is told.
#include "problem_layer.h"

#include <cmath>

TAMRI_NAMESPACE_BEGIN

void constraint_values(const problem &p, const constraint_layout &layout, const double *x,
                       const double *c, const double *c_eq, double *con) noexcept
{
    const std::size_t n = static_cast<std::size_t>(layout.n);
    double *out = con;
    for (int i : layout.lower)
        *out++ = x[i] - p.lower[static_cast<std::size_t>(i)];
    for (int i : layout.upper)
        *out++ = p.upper[static_cast<std::size_t>(i)] - x[i];
    for (int r = 0; r < layout.rows; ++r) {
        const double *row = p.a.data() + static_cast<std::size_t>(r) * n;
        double sum = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            sum += row[j] * x[j];
        *out++ = p.b[static_cast<std::size_t>(r)] - sum;
    }
    for (int r = 0; r < layout.rows_eq; ++r) {
        const double *row = p.a_eq.data() + static_cast<std::size_t>(r) * n;
        double sum = 0.0;
        for (std::size_t j = 0; j < n; ++j)
            sum += row[j] * x[j];
        const double gap = p.b_eq[static_cast<std::size_t>(r)] - sum;
        *out++ = gap;
        *out++ = -gap;
    }
    for (int k = 0; k < layout.nonlinear; ++k)
        *out++ = -c[k];
    for (int k = 0; k < layout.nonlinear_eq; ++k) {
        *out++ = -c_eq[k];
        *out++ = c_eq[k];
    }
}

double largest_violation(const double *con, int m) noexcept
{
    double worst = 0.0;
    for (int k = 0; k < m; ++k) {
        const double t = -con[k];
        if (std::isnan(t))
            return t;
        if (t > worst)
            worst = t;
    }
    return worst;
}

exit_flag exit_flag_for(int code, double f, double violation, double tol_con) noexcept
{
    switch (code) {
    case COBYLA_EVAL_LIMIT:
    case COBYLA_ITERATION_LIMIT:
        return EXIT_EVAL_LIMIT;
    case COBYLA_TIME_LIMIT:
        return EXIT_TIME_LIMIT;
    case COBYLA_TARGET_REACHED:
        return EXIT_TARGET_REACHED;
    case COBYLA_USER_STOP:
        return EXIT_STOPPED;
    case COBYLA_NONFINITE_VALUES:
    case COBYLA_NONFINITE_RESULT:
        return EXIT_NONFINITE;
    case COBYLA_EDGE_UNRESOLVED:
    case COBYLA_SCALE_UNRESOLVED:
    case COBYLA_NOISE_LEVEL:
    case COBYLA_NORMAL_RETURN:
    case COBYLA_ROUNDING_DAMAGE:
        if (!std::isfinite(f) || !std::isfinite(violation))
            return EXIT_NONFINITE;
        if (!(violation <= tol_con))
            return EXIT_INFEASIBLE;
        if (code == COBYLA_EDGE_UNRESOLVED)
            return EXIT_EDGE_UNRESOLVED;
        if (code == COBYLA_SCALE_UNRESOLVED)
            return EXIT_SCALE_UNRESOLVED;
        if (code == COBYLA_NOISE_LEVEL)
            return EXIT_NOISE_LEVEL;
        return code == COBYLA_NORMAL_RETURN ? EXIT_CONVERGED : EXIT_ROUNDING_FEASIBLE;
    }
    return EXIT_STOPPED;
}

const char *exit_message(int exitflag) noexcept
{
    switch (static_cast<exit_flag>(exitflag)) {
    case EXIT_CONVERGED:
        return "The trust-region radius reached its final value and the point satisfies every constraint within the tolerance.";
    case EXIT_ROUNDING_FEASIBLE:
        return "Rounding errors ended the run and the point satisfies every constraint within the tolerance.";
    case EXIT_TARGET_REACHED:
        return "A point that satisfies every constraint within the tolerance reached the target value of the objective.";
    case EXIT_EVAL_LIMIT:
        return "The limit on the number of evaluations was reached.";
    case EXIT_TIME_LIMIT:
        return "The time limit was reached.";
    case EXIT_STOPPED:
        return "The run was stopped at the user's request.";
    case EXIT_INFEASIBLE:
        return "No feasible point was found: the run ended at a point that violates a constraint by more than the tolerance.";
    case EXIT_NOISE_LEVEL:
        return "Progress came down to the noise in the values: the changes the models predict within the radius are below the scatter of the values, and the point satisfies every constraint within the tolerance.";
    case EXIT_EDGE_UNRESOLVED:
        return "The point is held at the edge of the region where the functions fail (NaN or Inf), and is not known to be a minimum there: failed evaluations, not the models, ended the run's progress.";
    case EXIT_SCALE_UNRESOLVED:
        return "The trust-region radius ended far below a variable's scale while the models still show descent: the point is not known to be a minimum; give the variables' typical magnitudes (TypicalX).";
    case EXIT_NONFINITE:
        return "The function returned values that are not finite (NaN or Inf), or they overflowed; the run ended at the best point evaluated.";
    }
    return "Unknown exit flag.";
}

const char *no_finite_point_message() noexcept
{
    return "The function returned values that are not finite (NaN or Inf) at every point evaluated: no point with finite values was found.";
}

const char *iteration_limit_message() noexcept
{
    return "The limit on the number of iterations was reached.";
}

TAMRI_NAMESPACE_END
