/* Uses an installed tamrisol from C: minimises x1*x2 on the unit disc,
 * with the solver's final report on stdout. Exits 0 when all is well. */
#include <tamri/cobyla.h>

#include <stdio.h>

/* A name of its own that a POSIX header would also declare (link(2)). */
int link = 0;

static int disc(int n, int m, double *x, double *f, double *con, void *user_data)
{
    (void)n;
    (void)m;
    ++*(int *)user_data;
    *f = x[0] * x[1];
    con[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
    return 0;
}

int main(void)
{
    double x[2] = {1.0, 1.0};
    int calls = 0;
    int evals = 2000;
    const int rc = cobyla(2, 1, x, 0.5, 1e-7, 1, &evals, disc, &calls);
    printf("consumer: %s, %d evaluations, x = (%.6f, %.6f)\n", cobyla_result_text(rc), evals,
           x[0], x[1]);
    if (rc != COBYLA_NORMAL_RETURN || evals != calls || x[0] * x[1] > -0.4999)
        return 1;
    link = evals;
    printf("consumer: ok\n");
    return 0;
}
