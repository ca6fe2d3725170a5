/* Uses an installed tamrisol from C: minimises x1*x2 on the unit disc,
 * with the solver's final report on stdout, then runs that cobyla() must
 * never report as a success. Exits 0 when all is well. */
#include <tamri/cobyla.h>

#include <math.h>
#include <stdio.h>

/* A name of its own that a POSIX header would also declare (link(2)). */
int link = 0;

/* Names a C program may well define, which the library also uses inside:
 * linked statically, the program's must not stand in for the library's. */
int plain_kernels = 42;
int avx2_kernels = 42;

static int disc(int n, int m, double *x, double *f, double *con, void *user_data)
{
    (void)n;
    (void)m;
    ++*(int *)user_data;
    *f = x[0] * x[1];
    con[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
    return 0;
}

/* Runs ending at a point without finite values: every value NaN, only
 * the constraint NaN, and a NaN region that the method walks into. */
static int all_nan(int n, int m, double *x, double *f, double *con, void *user_data)
{
    (void)n;
    (void)m;
    (void)x;
    (void)user_data;
    *f = NAN;
    con[0] = NAN;
    return 0;
}

static int nan_constraint(int n, int m, double *x, double *f, double *con, void *user_data)
{
    (void)n;
    (void)m;
    (void)user_data;
    *f = x[0] * x[1];
    con[0] = NAN;
    return 0;
}

/* f is NaN beyond x1 = 1.2: from (1, 1) the first vertex lands there. */
static int nan_region(int n, int m, double *x, double *f, double *con, void *user_data)
{
    (void)n;
    (void)m;
    (void)user_data;
    *f = x[0] > 1.2 ? NAN : (x[0] - 3.0) * (x[0] - 3.0) + x[1] * x[1];
    con[0] = 4.0 - x[1];
    return 0;
}

static int no_success_at_nan(void)
{
    static const struct {
        const char *what;
        cobyla_eval_fn fn;
    } cases[] = {
        {"every value NaN", all_nan},
        {"the constraint NaN", nan_constraint},
        {"a NaN region", nan_region},
    };
    int failed = 0;
    for (size_t k = 0; k < sizeof cases / sizeof cases[0]; ++k) {
        double x[2] = {1.0, 1.0};
        int evals = 2000;
        const int rc = cobyla(2, 1, x, 0.5, 1e-6, 0, &evals, cases[k].fn, NULL);
        if (rc != COBYLA_NONFINITE_RESULT || !isfinite(x[0]) || !isfinite(x[1])) {
            printf("consumer: %s ends with %d (%s)\n", cases[k].what, rc, cobyla_result_text(rc));
            failed = 1;
        }
    }
    return failed;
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
    if (plain_kernels != 42 || avx2_kernels != 42)
        return 1;

    /* A final radius of 0 cannot be reached: the run ends normally at the
     * smallest radius the method can use, at the optimum. */
    double y[2] = {1.0, 1.0};
    calls = 0;
    evals = 2000;
    const int zero_rc = cobyla(2, 1, y, 0.5, 0.0, 0, &evals, disc, &calls);
    const double off = y[0] * y[1] + 0.5;
    if (zero_rc != COBYLA_NORMAL_RETURN || off > 1e-12 || off < -1e-12) {
        printf("consumer: rho_final 0 ends with %d (%s), f = %g\n", zero_rc,
               cobyla_result_text(zero_rc), y[0] * y[1]);
        return 1;
    }
    if (no_success_at_nan())
        return 1;
    printf("consumer: ok\n");
    return 0;
}
