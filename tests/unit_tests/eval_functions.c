/*
 * Compiled evaluation functions that the interpreter-level tests link
 * into Scilab with link() and name by string. Each has the signature of
 * the solver's callback: n, m, the point, the objective, the m constraint
 * values (feasible when >= 0), user_data; nonzero asks to stop.
 */
#define EXPORT __attribute__((visibility("default")))

/* x1*x2 subject to 1 - x1^2 - x2^2 >= 0: optimum -0.5 at
 * (1/sqrt(2), -1/sqrt(2)) from the start (1, 1). */
EXPORT int tamri_test_circle(int n, int m, double *x, double *f, double *con,
                             void *user_data)
{
    (void)n;
    (void)m;
    (void)user_data;
    *f = x[0] * x[1];
    con[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
    return 0;
}

/* Hock-Schittkowski 43 (Rosen-Suzuki): optimum -44 at (0, 1, 2, -1). */
EXPORT int tamri_test_rosen_suzuki(int n, int m, double *x, double *f, double *con,
                                   void *user_data)
{
    (void)n;
    (void)m;
    (void)user_data;
    const double x1 = x[0], x2 = x[1], x3 = x[2], x4 = x[3];
    *f = x1 * x1 + x2 * x2 + 2.0 * x3 * x3 + x4 * x4 - 5.0 * x1 - 5.0 * x2 - 21.0 * x3 + 7.0 * x4;
    con[0] = 8.0 - x1 * x1 - x2 * x2 - x3 * x3 - x4 * x4 - x1 + x2 - x3 + x4;
    con[1] = 10.0 - x1 * x1 - 2.0 * x2 * x2 - x3 * x3 - 2.0 * x4 * x4 + x1 + x4;
    con[2] = 5.0 - 2.0 * x1 * x1 - x2 * x2 - x3 * x3 - 2.0 * x1 + x2 + x4;
    return 0;
}

/* Asks to stop at its first call. */
EXPORT int tamri_test_stop(int n, int m, double *x, double *f, double *con, void *user_data)
{
    (void)n;
    (void)x;
    (void)user_data;
    *f = 0.0;
    for (int k = 0; k < m; ++k)
        con[k] = 0.0;
    return 1;
}

/* Minimises (x1 - stack_pos)^2 with no constraint, stack_pos being the
 * fourth int of user_data (the gateway's bridge context): the optimum
 * shows what a compiled function receives. */
EXPORT int tamri_test_context(int n, int m, double *x, double *f, double *con,
                              void *user_data)
{
    (void)n;
    (void)m;
    (void)con;
    const int *context = (const int *)user_data;
    const double d = x[0] - (double)context[3];
    *f = d * d;
    return 0;
}
