#include "parent.h"

#include <tamri/cobyla.hpp>

double smallest_square_sum()
{
    const tamri::result r = tamri::minimize(
        {1.0, 1.0},
        [](const double *x, double &f, double *g) {
            f = x[0] * x[0] + x[1] * x[1];
            g[0] = x[0] + x[1] - 1.0;  // x1 + x2 >= 1
        },
        1);
    return r.f;
}
