/*
 * The C interface directly: minimise x1*x2 on the unit disc, whose
 * minimum -1/2 lies at (1/sqrt(2), -1/sqrt(2)) and at its mirror image.
 * Exits 0 when one of them is reached.
 */
#include <math.h>
#include <stdio.h>

#include <tamri/cobyla.h>

struct disc {
    double radius;
    int calls;
};

static int disc_product(int n, int m, double *x, double *f, double *con,
                        void *user_data)
{
    struct disc *d = user_data;
    (void)n;
    (void)m;
    ++d->calls;
    *f = x[0] * x[1];
    con[0] = d->radius * d->radius - x[0] * x[0] - x[1] * x[1];
    return 0; /* nonzero would stop the run */
}

int main(void)
{
    struct disc d = {1.0, 0};
    double x[2] = {1.0, 1.0};
    int evals = 2000; /* in: the limit; out: evaluations made */
    int rc = cobyla(2, 1, x, 0.5, 1e-7, 0, &evals, disc_product, &d);
    double half = 0.5 * sqrt(2.0);

    printf("result %d (%s) after %d evaluations: x = (%.7f, %.7f), f = %.7f\n", rc,
           cobyla_result_text(rc), evals, x[0], x[1], x[0] * x[1]);
    return rc == COBYLA_NORMAL_RETURN && fabs(fabs(x[0]) - half) < 1e-5 &&
                   fabs(x[0] + x[1]) < 1e-5
               ? 0
               : 1;
}
