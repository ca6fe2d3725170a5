#include "iterate.h"
// Placeholder until the iteration lands.
int cobyla_iterate(int, int, int, double *, double, double, int, int *max_evals,
                   double *, double *, double *, double *, double *, double *,
                   double *, double *, double *, double *, int *, cobyla_eval_fn,
                   void *)
{
    *max_evals = 0;
    return 0;
}
