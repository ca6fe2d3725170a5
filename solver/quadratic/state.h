// The record of one run of the quadratic method: its settings, counters,
// interpolation set, models and the scratch arrays of its steps, all cut
// from one workspace allocated before the first evaluation.
#ifndef TAMRI_QUADRATIC_STATE_H
#define TAMRI_QUADRATIC_STATE_H

#include <vector>

#include "method/messages.h"
#include "quadratic/interpolation.h"
#include "quadratic/qp.h"
#include "tamri/cobyla.h"

namespace tamri {
namespace quadratic {

struct run_state {
    int n = 0, m = 0, npt = 0;
    // The trust-region SQP subproblem's size: n step variables and, with
    // constraints, one for the violation left; its rows are the
    // constraints, that variable's sign and two per variable for the box.
    int nv = 0, rows = 0;

    // Bounds the method never steps beyond (null: none).
    const double *lower = nullptr, *upper = nullptr;

    double rho = 0.0, rho_final = 0.0;  // resolution, coming down
    double delta = 0.0;                 // trust-region radius, >= rho
    double mu = 0.0;                    // penalty of the merit function
    double last_ratio = 0.0;            // of the last trust-region step
    int evaluations = 0, limit = 0, iterations = 0, verbosity = 0;
    // Bit k: an evaluation failed at the resolution k reductions ago. This
    // method does not learn the edge of the region where the functions
    // fail, so an end after failures in its last resolutions is no proof
    // of a minimum there.
    unsigned failure_history = 0;

    cobyla_eval_fn eval_fn = nullptr;
    void *eval_data = nullptr;
    tamri_progress_fn progress_fn = nullptr;
    void *progress_data = nullptr;
    message_sink sink{};
    double *x = nullptr;  // the caller's array: the point being evaluated

    interpolation_set set;
    double *f = nullptr;         // npt objective values
    double *c = nullptr;         // npt x m constraint values (>= 0 feasible)
    double *violation = nullptr; // npt: max(0, -c_k)
    double *model_store = nullptr;  // (m + 1) models of 1 + n + n^2
    int kopt = 0;                // the best point by the merit function

    double *lambda = nullptr;    // m: multipliers of the last subproblem
    double *hessian = nullptr;   // n x n: the Lagrangian's model Hessian
    double *qp_l = nullptr;      // nv x nv
    double *qp_q = nullptr;      // nv
    double *qp_c = nullptr;      // rows x nv
    double *qp_b = nullptr;      // rows
    double *qp_z = nullptr;      // nv
    double *qp_lambda = nullptr; // rows
    qp_workspace qp;

    double *step = nullptr, *trial = nullptr, *trial_c = nullptr;  // n, n, m
    double *grad = nullptr, *scratch = nullptr, *scratch2 = nullptr;  // n each
    double *coefficients = nullptr;  // npt + n + 1
    double *residuals = nullptr;     // npt
    double *changes = nullptr;       // m + 1: residuals of a new point

    std::vector<double> doubles;
    std::vector<int> ints;
};

// Sizes the workspace for n and m: false when it cannot be represented.
bool workspace_size(int n, int m, long long &doubles, long long &ints);
// Allocates and cuts it (may throw std::bad_alloc).
void allocate(run_state &s, int n, int m);

// Model k: 0 the objective, 1 + i constraint i.
quadratic_model model(const run_state &s, int k);

inline const double *point(const run_state &s, int k) { return s.set.points + k * s.n; }
inline const double *best_point(const run_state &s) { return point(s, s.kopt); }

// The merit of objective f at violation v: f + mu v.
inline double merit(const run_state &s, double f, double v) { return f + s.mu * v; }

}  // namespace quadratic
}  // namespace tamri

#endif
