// Cost of the solver's own work per evaluation, against the arithmetic that
// the iteration cannot avoid.
//
// Every evaluation after the initial simplex is followed by an optimal-vertex
// step, which checks the inverse of the simplex (an n x n by n x n product,
// n^3 multiply-adds) and rebuilds the m+1 linear models ((m+1) n^2
// multiply-adds). The reference loop below does exactly these multiply-adds,
// each entry summed in ascending order as the iteration must, over
// contiguous memory; the solver's time per evaluation, over a whole run
// with a callback that costs next to nothing, is divided by it. The figures
// reported at the end are that ratio at n = 100 (solver-flops-ratio) and
// the seconds of one whole run at n = 200 (solver-seconds-n200).
//
// The three benchmarks of one n run one after another, each repeated, and
// the fastest repetition of each is used, so that the ratio compares
// timings taken under much the same load of the (shared) machine.
//
// The whole runs also time every call of the optimal-vertex step and of
// the linear program (the build wraps both functions, see CMakeLists.txt),
// so the table shows how a run's time splits between them and the rest.
// At the smallest n the runs are repeated on the plain kernels, for the
// vector path's gain or loss where the products are short.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "tamri/cobyla.h"
#include "method/kernels.h"
#include "method/lp_trust_step.h"
#include "method/state.h"

// The library's internals under test.
using namespace tamri;

// Seconds spent in the two wrapped steps since the last reset.
namespace {
double g_vertex_seconds = 0.0;
double g_lp_seconds = 0.0;

double now_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

// The linker sends the solver's calls of these two functions here
// (--wrap), and the __real_ names to the functions themselves.
extern "C" {
next_step __real__ZN5tamri19optimal_vertex_stepERNS_12solver_stateE(solver_state &s);
int __real__ZN5tamri13lp_trust_stepEPKiS1_PKdS3_S3_PdPiS5_S4_S4_S4_S4_S4_S4_(
    const int *, const int *, const double *, const double *, const double *, double *, int *,
    int *, double *, double *, double *, double *, double *, double *);

next_step __wrap__ZN5tamri19optimal_vertex_stepERNS_12solver_stateE(solver_state &s)
{
    const double start = now_seconds();
    const next_step next = __real__ZN5tamri19optimal_vertex_stepERNS_12solver_stateE(s);
    g_vertex_seconds += now_seconds() - start;
    return next;
}

int __wrap__ZN5tamri13lp_trust_stepEPKiS1_PKdS3_S3_PdPiS5_S4_S4_S4_S4_S4_S4_(
    const int *n, const int *m, const double *lin_grad, const double *cur_values,
    const double *rho, double *step, int *full_step, int *active_set, double *ortho_basis,
    double *basis_dot, double *mult, double *search_dir, double *trial_step,
    double *trial_mult)
{
    const double start = now_seconds();
    const int code = __real__ZN5tamri13lp_trust_stepEPKiS1_PKdS3_S3_PdPiS5_S4_S4_S4_S4_S4_S4_(
        n, m, lin_grad, cur_values, rho, step, full_step, active_set, ortho_basis, basis_dot,
        mult, search_dir, trial_step, trial_mult);
    g_lp_seconds += now_seconds() - start;
    return code;
}
}

namespace {

const int kSizes[] = {10, 30, 100, 200, 400};
const int kPlainSizes[] = {10};
const double kRhoInitial = 0.5;
const double kRhoFinal = 1e-3;
const int kEvalLimit = 1000000;

// Linear objective, one disc constraint per pair of variables: the optimum
// is x = -1/sqrt(2) everywhere, f = -n/sqrt(2). Costs O(n) per call.
int cheap_eval(int n, int m, double *x, double *f, double *con, void *)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += x[i];
    *f = sum;
    for (int k = 0; k < m; ++k) {
        const double a = x[2 * k], b = x[2 * k + 1];
        con[k] = 1.0 - a * a - b * b;
    }
    return 0;
}

// One whole run from the origin; returns the evaluations it made.
int solve_once(int n, int limit, int *result)
{
    std::vector<double> x(n, 0.0);
    int evals = limit;
    *result = cobyla(n, n / 2, x.data(), kRhoInitial, kRhoFinal, 0, &evals,
                     cheap_eval, nullptr);
    benchmark::DoNotOptimize(x.data());
    return evals;
}

void BM_solver_run(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    long long evals = 0;
    int runs = 0, result = 0;
    g_vertex_seconds = 0.0;
    g_lp_seconds = 0.0;
    const double start = now_seconds();
    for (auto _ : state) {
        evals += solve_once(n, kEvalLimit, &result);
        ++runs;
    }
    const double total = now_seconds() - start;
    state.counters["evals"] = benchmark::Counter(double(evals) / runs);
    state.counters["result"] = result;
    state.counters["t_eval"] = benchmark::Counter(
        double(evals), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["vertex_share"] = g_vertex_seconds / total;
    state.counters["lp_share"] = g_lp_seconds / total;
}

// The same runs on the plain kernels.
void BM_solver_run_plain(benchmark::State &state)
{
    const kernel_path saved = current_kernel_path();
    use_kernel_path(kernel_path::plain);
    BM_solver_run(state);
    use_kernel_path(saved);
}

// The initial simplex (n+1 evaluations) and the first iteration only, so
// that the cost of the iteration proper can be told apart from the build.
void BM_initial_build(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    long long evals = 0;
    int runs = 0, result = 0;
    for (auto _ : state) {
        evals += solve_once(n, n + 1, &result);
        ++runs;
    }
    state.counters["evals"] = benchmark::Counter(double(evals) / runs);
}

// The mandated multiply-adds of one evaluation: product = inv * offsets
// (n^3), then grad(:, k) = inv' * diff(:, k) for k = 1..m+1 ((m+1) n^2).
struct reference_data {
    int n, m;
    std::vector<double> inv, offsets, product, diff, grad;
    reference_data(int n_, int m_)
        : n(n_), m(m_), inv(size_t(n_) * n_), offsets(size_t(n_) * n_),
          product(size_t(n_) * n_), diff(size_t(n_) * (m_ + 1)),
          grad(size_t(n_) * (m_ + 1))
    {
        // Well-scaled values, no denormals.
        for (size_t i = 0; i < inv.size(); ++i) {
            inv[i] = 0.5 + std::sin(double(i)) * 0.25;
            offsets[i] = 0.5 + std::cos(double(i)) * 0.25;
        }
        for (size_t i = 0; i < diff.size(); ++i)
            diff[i] = 1.0 + std::sin(0.5 * double(i));
    }
};

void reference_work(reference_data &d)
{
    const int n = d.n;
    const std::ptrdiff_t nn = n;
    for (int j = 0; j < n; ++j) {
        double *p = d.product.data() + j * nn;
        for (int i = 0; i < n; ++i)
            p[i] = (i == j) ? -1.0 : 0.0;
        const double *offset = d.offsets.data() + j * nn;
        for (int k = 0; k < n; ++k) {
            const double *inv_col = d.inv.data() + k * nn;
            const double ok = offset[k];
            for (int i = 0; i < n; ++i)
                p[i] += inv_col[i] * ok;
        }
    }
    for (int k = 0; k <= d.m; ++k) {
        const double *dk = d.diff.data() + k * nn;
        double *g = d.grad.data() + k * nn;
        for (int i = 0; i < n; ++i) {
            const double *inv_col = d.inv.data() + i * nn;
            double t = 0.0;
            for (int j = 0; j < n; ++j)
                t += dk[j] * inv_col[j];
            g[i] = t;
        }
    }
}

void BM_reference(benchmark::State &state)
{
    const int n = static_cast<int>(state.range(0));
    reference_data d(n, n / 2);
    for (auto _ : state) {
        reference_work(d);
        benchmark::DoNotOptimize(d.product.data());
        benchmark::DoNotOptimize(d.grad.data());
        benchmark::ClobberMemory();
    }
    const double madds = double(n) * n * n + double(n / 2 + 1) * n * n;
    state.counters["madds"] = madds;
}

// Keeps the fastest repetition of every benchmark (the least disturbed by
// other load) and prints the ratios once all have run.
class ratio_reporter : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal (a reporter of one's own does not get
    // the --benchmark_color setting).
    ratio_reporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular)
    {
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const std::string name = run.run_name.function_name;
            const int n = std::stoi(run.run_name.args);
            const double seconds = run.real_accumulated_time / double(run.iterations);
            double evals = 1.0;
            auto it = run.counters.find("evals");
            if (it != run.counters.end())
                evals = it->second.value;
            auto &slot = best_[name][n];
            if (slot.seconds == 0.0 || seconds < slot.seconds) {
                slot = {seconds, evals, NAN, NAN};
                auto v = run.counters.find("vertex_share");
                auto l = run.counters.find("lp_share");
                if (v != run.counters.end() && l != run.counters.end()) {
                    slot.vertex_share = v->second.value;
                    slot.lp_share = l->second.value;
                }
            }
        }
    }

    // Prints the table and the figures; returns false when the ratio at
    // n = 100 is missing.
    bool print_summary() const
    {
        const auto runs = best_.find("BM_solver_run");
        const auto builds = best_.find("BM_initial_build");
        const auto refs = best_.find("BM_reference");
        if (runs == best_.end() || refs == best_.end())
            return false;
        std::printf("\nsolver overhead: time per evaluation of a whole run / time of the\n"
                    "n^3 + (m+1) n^2 multiply-adds of one evaluation (reference loop)\n\n");
        std::printf("%5s %5s %8s %13s %13s %13s %8s %10s %8s %7s %7s %7s\n", "n", "m",
                    "evals", "run us/eval", "iter us/eval", "ref us", "ratio", "iter ratio",
                    "growth", "vertex", "lp", "rest");
        double ratio_100 = -1.0, prev_n = 0.0, prev_t = 0.0, seconds_200 = -1.0;
        for (const auto &entry : runs->second) {
            const int n = entry.first;
            const auto ref = refs->second.find(n);
            if (ref == refs->second.end())
                continue;
            const double t_eval = entry.second.seconds / entry.second.evals;
            const double t_ref = ref->second.seconds;
            // The iteration alone: the whole run less the build and the first
            // iteration, per evaluation made after them.
            double t_iter = NAN;
            if (builds != best_.end()) {
                const auto b = builds->second.find(n);
                if (b != builds->second.end() && entry.second.evals > b->second.evals)
                    t_iter = (entry.second.seconds - b->second.seconds) /
                             (entry.second.evals - b->second.evals);
            }
            const double ratio = t_eval / t_ref;
            char growth[32] = "-";
            if (prev_n > 0.0)
                std::snprintf(growth, sizeof growth, "n^%.2f",
                              std::log(t_eval / prev_t) / std::log(n / prev_n));
            const double vertex = entry.second.vertex_share, lp = entry.second.lp_share;
            std::printf("%5d %5d %8.0f %13.3f %13.3f %13.3f %8.3f %10.3f %8s %6.1f%% %6.1f%% "
                        "%6.1f%%\n",
                        n, n / 2, entry.second.evals, t_eval * 1e6, t_iter * 1e6, t_ref * 1e6,
                        ratio, t_iter / t_ref, growth, 100.0 * vertex, 100.0 * lp,
                        100.0 * (1.0 - vertex - lp));
            if (n == 100)
                ratio_100 = ratio;
            if (n == 200)
                seconds_200 = entry.second.seconds;
            prev_n = n;
            prev_t = t_eval;
        }
        std::printf("\nvertex, lp, rest: shares of a whole run's time in the optimal-vertex\n"
                    "step, in the linear program and elsewhere\n");
        const auto plain = best_.find("BM_solver_run_plain");
        if (plain != best_.end()) {
            for (const auto &entry : plain->second) {
                const auto vec = runs->second.find(entry.first);
                if (vec == runs->second.end())
                    continue;
                std::printf("n = %d: a whole run on the %s kernels takes %.3f times as long as "
                            "on the plain kernels\n",
                            entry.first, current_kernel_path() == kernel_path::avx2 ? "AVX2"
                                                                                    : "plain",
                            vec->second.seconds / entry.second.seconds);
            }
        }
        if (ratio_100 < 0.0)
            return false;
        std::printf("\nsolver-flops-ratio: %.3f\n", ratio_100);
        if (seconds_200 >= 0.0)
            std::printf("solver-seconds-n200: %.2f\n", seconds_200);
        return true;
    }

private:
    struct timing {
        double seconds = 0.0;
        double evals = 1.0;
        double vertex_share = NAN;
        double lp_share = NAN;
    };
    std::map<std::string, std::map<int, timing>> best_;
};

}  // namespace

int main(int argc, char **argv)
{
    // Repetitions, of which the reporter keeps the fastest, take out most
    // of the noise of a shared machine; a run at n = 200 takes long enough
    // on its own.
    for (int n : kSizes) {
        const int reps = n >= 200 ? 1 : 3;
        bool plain_too = false;
        for (int plain_n : kPlainSizes)
            plain_too = plain_too || plain_n == n;
        if (!plain_too) {
            benchmark::RegisterBenchmark("BM_solver_run", BM_solver_run)
                ->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)
                ->Repetitions(reps);
        } else {
            // The two paths take turns, so that a change of the machine's
            // load does not fall on one of them only.
            for (int rep = 0; rep < reps; ++rep) {
                benchmark::RegisterBenchmark("BM_solver_run", BM_solver_run)
                    ->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
                benchmark::RegisterBenchmark("BM_solver_run_plain", BM_solver_run_plain)
                    ->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5);
            }
        }
        benchmark::RegisterBenchmark("BM_initial_build", BM_initial_build)
            ->Arg(n)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.2)
            ->Repetitions(3);
        benchmark::RegisterBenchmark("BM_reference", BM_reference)
            ->Arg(n)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(0.2)
            ->Repetitions(5);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    ratio_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_summary();
    benchmark::Shutdown();
    return 0;
}
