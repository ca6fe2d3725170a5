// The evaluations of the quadratic method: every call of the callback,
// with its progress report, and the bounds the points are held in.
#include <cmath>

#include "method/messages.h"
#include "quadratic/driver.h"
#include "quadratic/step.h"

namespace tamri {
namespace quadratic {

double distance(const double *a, const double *b, int n)
{
    double d = 0.0;
    for (int i = 0; i < n; ++i)
        d = std::fmax(d, std::fabs(a[i] - b[i]));
    return d;
}

bool bounded(const run_state &s, int i)
{
    return s.lower != nullptr && s.lower[i] < s.upper[i];
}

// Keeps z inside the bounds; a variable with lower == upper moves freely
// (the caller evaluates it at its bound).
void hold_in_bounds(const run_state &s, double *z)
{
    for (int i = 0; i < s.n; ++i)
        if (bounded(s, i))
            z[i] = std::fmin(std::fmax(z[i], s.lower[i]), s.upper[i]);
}

// One call of the callback at z; c receives the m values. ended sets code.
evaluated evaluate(run_state &s, const double *z, tamri_step_kind kind, double &f, double *c,
                   int &code)
{
    const int n = s.n, m = s.m;
    if (s.evaluations >= s.limit) {
        code = COBYLA_EVAL_LIMIT;
        return evaluated::ended;
    }
    for (int i = 0; i < n; ++i)
        s.x[i] = z[i];
    f = 0.0;
    for (int k = 0; k < m; ++k)
        c[k] = 0.0;
    ++s.evaluations;
    if (kind != TAMRI_STEP_INITIAL)
        ++s.iterations;
    if (s.eval_fn(n, m, s.x, &f, c, s.eval_data) != 0) {
        code = COBYLA_USER_STOP;
        return evaluated::ended;
    }
    bool finite = std::isfinite(f);
    for (int k = 0; k < m && finite; ++k)
        finite = std::isfinite(c[k]);
    const double v = violation_of(c, m);
    if (s.verbosity >= 3)
        say(s.sink, "quadratic: evaluation %d, f = %.10g, violation %.3g, rho %.3g\n",
            s.evaluations, f, v, s.rho);
    if (s.progress_fn != nullptr) {
        tamri_progress p;
        p.n = n;
        p.x = s.x;
        p.evaluations = s.evaluations;
        p.f = f;
        p.maxcv = v;
        p.rho = s.rho;
        p.parmu = s.mu;
        p.iteration = s.iterations;
        p.step_kind = kind;
        if (s.progress_fn(&p, s.progress_data) != 0) {
            code = COBYLA_USER_STOP;
            return evaluated::ended;
        }
    }
    if (!finite)
        s.failure_history |= 1u;
    return finite ? evaluated::ok : evaluated::failed;
}

void store_values(run_state &s, int k, double f, const double *c)
{
    s.f[k] = f;
    for (int i = 0; i < s.m; ++i)
        s.c[k * s.m + i] = c[i];
    s.violation[k] = violation_of(c, s.m);
}

}  // namespace quadratic
}  // namespace tamri
