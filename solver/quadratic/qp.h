// A small dense convex QP: minimise 0.5 z'Qz + q'z subject to C z >= b,
// Q positive definite, by the dual active-set method of Goldfarb and
// Idnani: it starts from the unconstrained minimiser and adds the most
// violated constraint in turn, so it needs no feasible start and ends in
// finitely many steps.
#ifndef TAMRI_QUADRATIC_QP_H
#define TAMRI_QUADRATIC_QP_H

namespace tamri {
namespace quadratic {

// The arrays a solve works in, given by the caller (no allocation).
struct qp_workspace {
    double *j = nullptr;       // nv x nv
    double *r = nullptr;       // nv x nv, upper triangular
    double *d = nullptr;       // nv
    double *dir = nullptr;     // nv
    double *rv = nullptr;      // nv
    double *u = nullptr;       // nv + 1: multipliers of the active rows
    int *active = nullptr;     // nv: their indices
    int *is_active = nullptr;  // rows
};

// Doubles and ints a problem of nv variables and `rows` rows needs.
long long qp_doubles(int nv);
long long qp_ints(int nv, int rows);
void carve_qp(qp_workspace &w, int nv, int rows, double *doubles, int *ints);

enum class qp_status { solved, infeasible, stalled };

// l: Q's Cholesky factor (lower, row-major nv x nv); c: rows x nv; z:
// out, the minimiser; lambda: out, a multiplier per row (0 when
// inactive).
qp_status solve_qp(int nv, const double *l, const double *q, int rows, const double *c,
                   const double *b, double *z, double *lambda, qp_workspace &w);

}  // namespace quadratic
}  // namespace tamri

#endif
