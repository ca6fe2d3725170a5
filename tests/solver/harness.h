// Small helpers for driving cobyla() from tests: a problem given as a plain
// function, a callback that records every evaluated point, and console
// capture around a run (cobyla() itself, with its messages sent to the
// console library).
#ifndef TAMRI_TEST_HARNESS_H
#define TAMRI_TEST_HARNESS_H

#include <string>
#include <vector>

#include "tamri/cobyla.h"
#include "console.h"

namespace harness {

using problem_fn = void (*)(const double *x, double *f, double *con);

struct recorder {
    problem_fn fn = nullptr;
    int stop_at = 0;  // evaluation number that asks to stop (0: never)
    int calls = 0;
    std::vector<std::vector<double>> points;
};

inline int record_eval(int n, int /*m*/, double *x, double *f, double *con, void *data)
{
    auto *r = static_cast<recorder *>(data);
    ++r->calls;
    r->points.emplace_back(x, x + n);
    r->fn(x, f, con);
    return (r->stop_at != 0 && r->calls == r->stop_at) ? 1 : 0;
}

struct run_result {
    int code = 0;
    int evals = 0;
    std::vector<double> x;
    std::string console;
};

inline run_result run(recorder &r, int n, int m, std::vector<double> x0, double rho_initial,
                      double rho_final, int verbosity, int limit)
{
    run_result out;
    out.x = std::move(x0);
    out.evals = limit;
    console::capture_begin();
    out.code = tamri_cobyla(n, m, out.x.data(), rho_initial, rho_final, verbosity, &out.evals,
                            record_eval, &r, console::print_text, nullptr);
    out.console = console::capture_end();
    return out;
}

}  // namespace harness

#endif
