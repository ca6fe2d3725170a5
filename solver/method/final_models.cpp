// The last simplex and its values, copied at the end of a run.
#include "final_models.h"

#include <cstddef>

#include "state.h"

namespace tamri {

void keep_final_models(const solver_state &s, final_models &models)
{
    models.filled = false;
    // Before the first build the simplex is not whole. A run that ends
    // in the evaluation step without a trial pending was evaluating a
    // vertex the geometry step had already moved: its column of the
    // simplex no longer matches its values.
    if (s.iterations < 1)
        return;
    const bool ended_evaluating = s.result == COBYLA_EVAL_LIMIT ||
                                  s.result == COBYLA_USER_STOP ||
                                  s.result == COBYLA_NONFINITE_VALUES;
    if (ended_evaluating && !s.trial_pending)
        return;
    const int n = s.n, m = s.m;
    for (int j = 0; j <= n; ++j) {
        double *vertex = models.vertices + static_cast<std::ptrdiff_t>(j) * n;
        double *values = models.values + static_cast<std::ptrdiff_t>(j) * (m + 1);
        // The simplex holds the pole and the other vertices' offsets
        // from it.
        for (int i = 0; i < n; ++i)
            vertex[i] = j == n ? simplex_at(s, i, n) : simplex_at(s, i, n) + simplex_at(s, i, j);
        for (int k = 0; k <= m; ++k)
            values[k] = vertex_value(s, k, j);
    }
    models.filled = true;
}

}  // namespace tamri
