/*
 * The entry for bindings and front ends, tamri_minimize(): settings in a
 * struct, a progress callback that sees the method's trust-region radius,
 * and the values of the returned point. Minimises x1*x2 on the unit disc
 * to the accuracy 1e-8, printing a line each time the radius comes down.
 * Exits 0 when the optimum -1/2 is reached.
 */
#include <math.h>
#include <stdio.h>

#include "tamri/cobyla.h"

static int disc_product(int n, int m, double *x, double *f, double *con,
                        void *user_data)
{
    (void)n;
    (void)m;
    (void)user_data;
    *f = x[0] * x[1];
    con[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
    return 0;
}

static int show_radius(const tamri_progress *p, void *last_rho)
{
    double *last = last_rho;
    if (p->rho != *last)
        printf("%4d evaluations, iteration %3d: radius %.1e, f %.9f\n",
               p->evaluations, p->iteration, p->rho, p->f);
    *last = p->rho;
    return 0; /* nonzero would stop the run */
}

int main(void)
{
    double x[2] = {1.0, 1.0};
    double last_rho = 0.0;
    tamri_settings settings;
    tamri_outcome out;
    int rc;

    tamri_default_settings(&settings);
    settings.rho_final = 1e-8;
    settings.progress_fn = show_radius;
    settings.progress_data = &last_rho;
    rc = tamri_minimize(2, 1, x, disc_product, NULL, &settings, &out);
    printf("%s: x = (%.7f, %.7f), f = %.9f, violation %.1e, %d evaluations\n",
           tamri_result_text(rc), x[0], x[1], out.f, out.maxcv, out.evaluations);
    return rc == COBYLA_NORMAL_RETURN && fabs(out.f + 0.5) < 1e-9 ? 0 : 1;
}
