/*
 * Hock-Schittkowski problem 100 as a compiled evaluation function for
 * cobyla: it has the signature of the solver's callback (n, m, the point,
 * the objective, the m constraint values, user_data) and returns 0 to go
 * on. Linked into Scilab with link(), it is named by the string
 * "tamri_hs100".
 */
int tamri_hs100(int n, int m, double *x, double *f, double *con, void *user_data)
{
    double x1 = x[0], x2 = x[1], x3 = x[2], x4 = x[3], x5 = x[4], x6 = x[5], x7 = x[6];
    (void)n;
    (void)m;
    (void)user_data;
    *f = (x1 - 10.0) * (x1 - 10.0) + 5.0 * (x2 - 12.0) * (x2 - 12.0) + x3 * x3 * x3 * x3
         + 3.0 * (x4 - 11.0) * (x4 - 11.0) + 10.0 * x5 * x5 * x5 * x5 * x5 * x5
         + 7.0 * x6 * x6 + x7 * x7 * x7 * x7 - 4.0 * x6 * x7 - 10.0 * x6 - 8.0 * x7;
    con[0] = 127.0 - 2.0 * x1 * x1 - 3.0 * x2 * x2 * x2 * x2 - x3 - 4.0 * x4 * x4 - 5.0 * x5;
    con[1] = 282.0 - 7.0 * x1 - 3.0 * x2 - 10.0 * x3 * x3 - x4 + x5;
    con[2] = 196.0 - 23.0 * x1 - x2 * x2 - 6.0 * x6 * x6 + 8.0 * x7;
    con[3] = -4.0 * x1 * x1 - x2 * x2 + 3.0 * x1 * x2 - 2.0 * x3 * x3 - 5.0 * x6 + 11.0 * x7;
    return 0;
}
