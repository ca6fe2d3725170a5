// Does scaling the variables cut evaluations on badly scaled problems?
// Each published problem is rewritten in variables of very different
// magnitudes (x_i = s_i y_i) and solved by tamri::solve unscaled, with
// typical_x = s, and (where every variable is bounded) scaled by the
// bounds, and by the start's magnitudes. Prints one line per run: evaluations, exit flag, objective and
// its distance from the published optimum.
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "tamri/cobyla.hpp"

namespace {

struct scaled_problem {
    const char *name;
    tamri::problem p;
    std::vector<double> start;  // in x
    std::vector<double> scale;  // s
    double f_optimum;
    std::function<void(const double *y, double &f, double *c)> in_y;
};

std::vector<scaled_problem> problems()
{
    std::vector<scaled_problem> rows;
    {   // (y1 - 1)^2 + (y2 - 2)^2 subject to y1 + y2 <= 2: optimum 0.5
        scaled_problem r{"quadratic, linear constraint", {}, {300.0, 7e-4}, {1e3, 1e-3}, 0.5,
                         [](const double *y, double &f, double *) {
                             f = (y[0] - 1) * (y[0] - 1) + (y[1] - 2) * (y[1] - 2);
                         }};
        r.p.a = {1e-3, 1e3};
        r.p.b = {2.0};
        rows.push_back(r);
    }
    {   // y1 y2 on the unit disc: optimum -0.5
        scaled_problem r{"x1*x2 on the unit disc", {}, {1e4, 1e-2}, {1e4, 1e-2}, -0.5,
                         [](const double *y, double &f, double *c) {
                             f = y[0] * y[1];
                             c[0] = y[0] * y[0] + y[1] * y[1] - 1;
                         }};
        r.p.nonlinear = 1;
        rows.push_back(r);
    }
    {   // Hock-Schittkowski 43 (Rosen-Suzuki): optimum -44
        scaled_problem r{"HS43 (Rosen-Suzuki)", {}, {0, 0, 0, 0}, {1e2, 1, 1e-2, 1e3}, -44.0,
                         [](const double *y, double &f, double *c) {
                             f = y[0] * y[0] + y[1] * y[1] + 2 * y[2] * y[2] + y[3] * y[3] -
                                 5 * y[0] - 5 * y[1] - 21 * y[2] + 7 * y[3];
                             c[0] = -(8 - y[0] * y[0] - y[1] * y[1] - y[2] * y[2] - y[3] * y[3] -
                                      y[0] + y[1] - y[2] + y[3]);
                             c[1] = -(10 - y[0] * y[0] - 2 * y[1] * y[1] - y[2] * y[2] -
                                      2 * y[3] * y[3] + y[0] + y[3]);
                             c[2] = -(5 - 2 * y[0] * y[0] - y[1] * y[1] - y[2] * y[2] -
                                      2 * y[0] + y[1] + y[3]);
                         }};
        r.p.nonlinear = 3;
        rows.push_back(r);
    }
    {   // Hock-Schittkowski 21, bounded: optimum -99.96
        scaled_problem r{"HS21 (bounds, linear)", {}, {-1e3, -1e-3}, {1e3, 1e-3}, -99.96,
                         [](const double *y, double &f, double *) {
                             f = 0.01 * y[0] * y[0] + y[1] * y[1] - 100;
                         }};
        r.p.lower = {2e3, -5e-2};
        r.p.upper = {5e4, 5e-2};
        r.p.a = {-10 / 1e3, 1 / 1e-3};
        r.p.b = {-10.0};
        rows.push_back(r);
    }
    return rows;
}

}  // namespace

int main()
{
    std::printf("%-30s %-10s %8s %5s %14s %10s\n", "problem", "scaling", "evals", "flag", "f",
                "|f - f*|");
    for (const scaled_problem &r : problems()) {
        const char *modes[] = {"none", "TypicalX", "bounds", "start"};
        for (int mode = 0; mode < 4; ++mode) {
            if (mode == 2 && r.p.lower.empty())
                continue;
            tamri::solve_options opts;
            opts.max_evals = 100000;
            if (mode == 1)
                opts.typical_x = r.scale;
            opts.scale_by_bounds = mode == 2;
            opts.scale_by_start = mode == 3;
            const std::size_t n = r.scale.size();
            const tamri::solution s = tamri::solve(
                r.p, r.start,
                [&](const double *x, double &f, double *c, double *) {
                    std::vector<double> y(n);
                    for (std::size_t i = 0; i < n; ++i)
                        y[i] = x[i] / r.scale[i];
                    r.in_y(y.data(), f, c);
                },
                opts);
            std::printf("%-30s %-10s %8d %5d %14.8g %10.2g\n", r.name, modes[mode], s.evaluations,
                        tamri::to_int(s.exitflag), s.f, std::fabs(s.f - r.f_optimum));
        }
    }
    return 0;
}
