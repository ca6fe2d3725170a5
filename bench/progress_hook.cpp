// What the entry for bindings costs beside cobyla(): whole runs of the
// same problem through cobyla() and through tamri_minimize() with a
// progress callback (which reads every field of its report), side by
// side, alternating, the fastest sample of each kept. The evaluations are
// cheap, so that the solver's own work per evaluation is what is
// measured. Prints the times and "progress-hook-ratio: X", the second
// time over the first.
#include "tamri/cobyla.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

const int n = 10, m = 5;

// A convex quadratic under m linear constraints: a few hundred
// evaluations at the radii below.
int quadratic(int n_, int m_, double *x, double *f, double *con, void *)
{
    double sum = 0.0;
    for (int i = 0; i < n_; ++i)
        sum += (i + 1) * (x[i] - 1.0) * (x[i] - 1.0);
    *f = sum;
    for (int k = 0; k < m_; ++k)
        con[k] = 1.0 + k - x[k] - x[k + 1];
    return 0;
}

struct seen {
    double total = 0.0;
};

int read_report(const tamri_progress *p, void *data)
{
    auto *s = static_cast<seen *>(data);
    s->total += p->f + p->maxcv + p->rho + p->parmu + p->iteration + p->step_kind +
                p->x[p->n - 1] + p->evaluations;
    return 0;
}

double classic_run(int *evaluations)
{
    std::vector<double> x(n, 0.0);
    int evals = 100000;
    const auto t0 = clock_type::now();
    cobyla(n, m, x.data(), 0.5, 1e-8, 0, &evals, quadratic, nullptr);
    const auto t1 = clock_type::now();
    *evaluations = evals;
    return std::chrono::duration<double>(t1 - t0).count();
}

double binding_run(int *evaluations, seen *s)
{
    std::vector<double> x(n, 0.0);
    tamri_settings settings;
    tamri_default_settings(&settings);
    settings.rho_initial = 0.5;
    settings.rho_final = 1e-8;
    settings.max_evals = 100000;
    settings.progress_fn = read_report;
    settings.progress_data = s;
    tamri_outcome out;
    const auto t0 = clock_type::now();
    tamri_minimize(n, m, x.data(), quadratic, nullptr, &settings, &out);
    const auto t1 = clock_type::now();
    *evaluations = out.evaluations;
    return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main()
{
    double best_classic = 1e300, best_binding = 1e300;
    int classic_evals = 0, binding_evals = 0;
    seen s;
    for (int round = 0; round < 200; ++round) {
        best_classic = std::min(best_classic, classic_run(&classic_evals));
        best_binding = std::min(best_binding, binding_run(&binding_evals, &s));
    }
    std::printf("cobyla():                      %d evaluations, %.1f us per run\n", classic_evals,
                1e6 * best_classic);
    std::printf("tamri_minimize() with progress: %d evaluations, %.1f us per run (checksum %g)\n",
                binding_evals, 1e6 * best_binding, s.total);
    if (classic_evals != binding_evals) {
        std::printf("the two runs differ\n");
        return 1;
    }
    std::printf("progress-hook-ratio: %.3f\n", best_binding / best_classic);
    return 0;
}
