// Cost of the multipliers' estimates of tamri::solve against the run's
// own: whole runs of a problem with every variable bounded, a few linear
// rows and one nonlinear inequality, ended by the evaluation limit a few
// iterations after the first simplex (the estimate is then as costly as
// it gets relative to the run: its models are as large as the run's,
// and the run has done little else). The build wraps the two parts of the
// estimate (see CMakeLists.txt): the method's gradients at its end, and
// the problem layer's fit; their time is summed and divided by the whole
// call's. The fastest of three runs at each n is kept.
//
//     bench_multipliers_cost [n ...]     (default: 200 500 1000)
//
// Prints one line per n, then "multipliers-cost-ratio-n1000: R".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "method/final_models.h"
#include "problem/problem_layer.h"

using clock_type = std::chrono::steady_clock;

namespace {
double estimate_seconds = 0.0;
}

// The wrapped functions (--wrap routes the library's calls to __wrap_,
// and __real_ to the functions themselves).
extern "C" {
void TAMRI_REAL_KEEP(tamri::solver_state &s, tamri::final_models &models);
void TAMRI_WRAP_KEEP(tamri::solver_state &s, tamri::final_models &models)
{
    const auto t0 = clock_type::now();
    TAMRI_REAL_KEEP(s, models);
    estimate_seconds += std::chrono::duration<double>(clock_type::now() - t0).count();
}

tamri::detail::multiplier_estimate
TAMRI_REAL_ESTIMATE(const tamri::problem &p, const tamri::constraint_layout &layout,
                    const tamri::final_models &models,
                    const tamri::detail::multiplier_scales &scales, bool honor_bounds,
                    const double *x, double rho, double tol_con);
tamri::detail::multiplier_estimate
TAMRI_WRAP_ESTIMATE(const tamri::problem &p, const tamri::constraint_layout &layout,
                    const tamri::final_models &models,
                    const tamri::detail::multiplier_scales &scales, bool honor_bounds,
                    const double *x, double rho, double tol_con)
{
    const auto t0 = clock_type::now();
    tamri::detail::multiplier_estimate e =
        TAMRI_REAL_ESTIMATE(p, layout, models, scales, honor_bounds, x, rho, tol_con);
    estimate_seconds += std::chrono::duration<double>(clock_type::now() - t0).count();
    return e;
}
}

namespace {

struct timing {
    double run = 0.0, estimate = 0.0;
    int evaluations = 0;
    double first_order_optimality = 0.0;
};

timing one_run(int n)
{
    const std::size_t nz = static_cast<std::size_t>(n);
    tamri::problem p;
    p.lower.assign(nz, -1.0);
    p.upper.assign(nz, 2.0);
    const int rows = 3;
    p.a.assign(static_cast<std::size_t>(rows) * nz, 0.0);
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < n; ++i)
            p.a[static_cast<std::size_t>(r) * nz + static_cast<std::size_t>(i)] =
                i % (r + 2) == 0 ? 1.0 : 0.0;
    p.b.assign(static_cast<std::size_t>(rows), 1.0);
    p.nonlinear = 1;
    tamri::solve_options o;
    o.max_evals = n + 5;
    auto fn = [n](const double *x, double &f, double *c, double *) {
        double sum = 0.0, sq = 0.0;
        for (int i = 0; i < n; ++i) {
            sum += (x[i] - 1.0) * (x[i] - 1.0);
            sq += x[i] * x[i];
        }
        f = sum;
        c[0] = sq - 4.0 * n;
    };
    estimate_seconds = 0.0;
    const tamri::solution s = tamri::solve(p, std::vector<double>(nz, 0.0), fn, o);
    timing t;
    t.run = s.seconds;
    t.estimate = estimate_seconds;
    t.evaluations = s.evaluations;
    t.first_order_optimality = s.first_order_optimality;
    return t;
}

}  // namespace

int main(int argc, char **argv)
{
    std::vector<int> sizes;
    for (int a = 1; a < argc; ++a)
        sizes.push_back(std::atoi(argv[a]));
    if (sizes.empty())
        sizes = {200, 500, 1000};
    double ratio_n1000 = -1.0;
    for (int n : sizes) {
        if (n < 1) {
            std::fprintf(stderr, "bench_multipliers_cost: n must be >= 1\n");
            return 2;
        }
        timing best;
        for (int repeat = 0; repeat < 3; ++repeat) {
            const timing t = one_run(n);
            if (repeat == 0 || t.run < best.run)
                best = t;
        }
        const double ratio = best.estimate / best.run;
        std::printf("n %5d: %d evaluations, run %.3f s, estimate %.4f s, ratio %.4f, "
                    "first-order optimality %.3g\n",
                    n, best.evaluations, best.run, best.estimate, ratio,
                    best.first_order_optimality);
        if (n == 1000)
            ratio_n1000 = ratio;
    }
    if (ratio_n1000 >= 0.0)
        std::printf("multipliers-cost-ratio-n1000: %.4f\n", ratio_n1000);
    else
        std::printf("multipliers-cost-ratio-n1000: n/a\n");
    return 0;
}
