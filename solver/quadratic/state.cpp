#include "quadratic/state.h"

#include <climits>
#include <cstddef>
#include <cstdint>

namespace tamri {
namespace quadratic {

namespace {

struct layout {
    long long n, m, npt, size, nv, rows, model;
};

layout layout_for(int n, int m)
{
    layout l;
    l.n = n;
    l.m = m;
    l.npt = 2 * l.n + 1;
    l.size = l.npt + l.n + 1;
    l.nv = l.n + (m > 0 ? 1 : 0);
    l.rows = l.m + (m > 0 ? 1 : 0) + 2 * l.n;
    l.model = 1 + l.n + l.n * l.n;
    return l;
}

}  // namespace

bool workspace_size(int n, int m, long long &doubles, long long &ints)
{
    if (n < 1 || m < 0 || n > (1 << 20) || m > INT_MAX / 4)
        return false;
    const layout l = layout_for(n, m);
    doubles = l.npt * l.n + l.n + l.npt * l.n + 3 * l.size * l.size + 4 * l.size + l.npt * l.npt + l.npt  // set
              + l.npt * (l.m + 2)                                                    // values
              + (l.m + 1) * l.model                                                  // models
              + l.m + l.n * l.n + l.nv * l.nv + l.nv + l.rows * l.nv + l.rows + l.nv +
              l.rows + qp_doubles(static_cast<int>(l.nv))  // subproblem
              + 5 * l.n + l.m + l.size + l.npt + l.m + 1;   // steps
    ints = l.size + qp_ints(static_cast<int>(l.nv), static_cast<int>(l.rows));
    const long long most = static_cast<long long>(PTRDIFF_MAX / sizeof(double));
    return doubles > 0 && doubles < most && ints < INT_MAX;
}

void allocate(run_state &s, int n, int m)
{
    long long doubles = 0, ints = 0;
    workspace_size(n, m, doubles, ints);
    const layout l = layout_for(n, m);
    s.n = n;
    s.m = m;
    s.npt = static_cast<int>(l.npt);
    s.nv = static_cast<int>(l.nv);
    s.rows = static_cast<int>(l.rows);
    s.doubles.assign(static_cast<std::size_t>(doubles), 0.0);
    s.ints.assign(static_cast<std::size_t>(ints), 0);
    double *p = s.doubles.data();
    auto take = [&p](long long count) {
        double *q = p;
        p += count;
        return q;
    };
    interpolation_set &set = s.set;
    set.n = n;
    set.npt = s.npt;
    set.size = static_cast<int>(l.size);
    set.points = take(l.npt * l.n);
    set.base = take(l.n);
    set.offsets = take(l.npt * l.n);
    set.w = take(l.size * l.size);
    set.inverse = take(l.size * l.size);
    set.lu = take(l.size * l.size);
    set.column = take(l.size);
    set.product = take(l.size);
    set.spare = take(2 * l.size);
    set.inner = take(l.npt);
    set.gram = take(l.npt * l.npt);
    set.pivots = s.ints.data();
    s.f = take(l.npt);
    s.c = take(l.npt * l.m);
    s.violation = take(l.npt);
    s.model_store = take((l.m + 1) * l.model);
    s.lambda = take(l.m);
    s.hessian = take(l.n * l.n);
    s.qp_l = take(l.nv * l.nv);
    s.qp_q = take(l.nv);
    s.qp_c = take(l.rows * l.nv);
    s.qp_b = take(l.rows);
    s.qp_z = take(l.nv);
    s.qp_lambda = take(l.rows);
    carve_qp(s.qp, s.nv, s.rows, take(qp_doubles(s.nv)), s.ints.data() + l.size);
    s.step = take(l.n);
    s.trial = take(l.n);
    s.trial_c = take(l.m);
    s.grad = take(l.n);
    s.scratch = take(l.n);
    s.scratch2 = take(l.n);
    s.coefficients = take(l.size);
    s.residuals = take(l.npt);
    s.changes = take(l.m + 1);
}

quadratic_model model(const run_state &s, int k)
{
    const long long n = s.n;
    double *base = s.model_store + static_cast<long long>(k) * (1 + n + n * n);
    quadratic_model q;
    q.c = base;
    q.g = base + 1;
    q.h = base + 1 + n;
    return q;
}

}  // namespace quadratic
}  // namespace tamri
