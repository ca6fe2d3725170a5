// Hock and Schittkowski's problem 71 through the problem layer of
// tamri/cobyla.hpp: bounds, a nonlinear inequality and a nonlinear equality,
//     minimise   x1 x4 (x1 + x2 + x3) + x3
//     subject to x1 x2 x3 x4 >= 25, x1^2 + x2^2 + x3^2 + x4^2 = 40, 1 <= x <= 5
// from (1, 5, 5, 1); minimum 17.0140173 at (1, 4.7429994, 3.8211503,
// 1.3794082). Prints the progress every 25 evaluations and the verdict;
// exits 0 when that optimum is reached.
#include <tamri/cobyla.hpp>

#include <cmath>
#include <cstdio>

int main()
{
    tamri::problem p;
    p.lower = {1.0, 1.0, 1.0, 1.0};
    p.upper = {5.0, 5.0, 5.0, 5.0};
    p.nonlinear = 1;     // c(x) <= 0
    p.nonlinear_eq = 1;  // c_eq(x) = 0

    const tamri::solution s = tamri::solve(
        p, {1.0, 5.0, 5.0, 1.0},
        [](const double *x, double &f, double *c, double *c_eq) {
            f = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
            c[0] = 25.0 - x[0] * x[1] * x[2] * x[3];
            c_eq[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40.0;
        },
        [](const tamri::progress_report &r) {
            if (r.evaluations % 25 == 0)
                std::printf("%4d evaluations: best f %.8f, violation %.1e\n", r.evaluations,
                            r.best_f, r.best_violation);
        });

    std::printf("exitflag %d: %s\n", tamri::to_int(s.exitflag), s.message);
    std::printf("x = (%.7f, %.7f, %.7f, %.7f), f = %.8f, violation %.1e, %d evaluations\n",
                s.x[0], s.x[1], s.x[2], s.x[3], s.f, s.violation, s.evaluations);
    return s.exitflag == tamri::EXIT_CONVERGED && std::fabs(s.f - 17.0140173) < 1e-6 ? 0 : 1;
}
