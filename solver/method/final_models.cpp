// The last simplex and its values, copied at the end of a run.
#include "final_models.h"

#include <cstddef>

#include "state.h"

namespace tamri {

void keep_final_models(const solver_state &s, final_models &models)
{
    models.filled = false;
    // The first simplex is whole once its last vertex has values; later
    // steps replace a vertex only together with its values (a geometry
    // point's, or a trial's, once evaluated), so every later end has
    // whole models.
    if (s.initial_phase && !s.first_simplex_stored)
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
    if (models.inverse != nullptr)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                models.inverse[i + static_cast<std::ptrdiff_t>(j) * n] = simplex_inv_at(s, i, j);
    models.filled = true;
}

}  // namespace tamri
