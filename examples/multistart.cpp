// tamri::multistart: the six-hump camel function in a box, from 16 starts
// of a Latin hypercube, on four threads; the best run and how many ended
// in each of its minima. The runs are those made in turn, to the bit.
#include <cstdio>
#include <vector>

#include <tamri/cobyla.hpp>

int main()
{
    tamri::problem p;
    p.lower = {-3.0, -2.0};
    p.upper = {3.0, 2.0};
    // Called from four threads at once: it shares nothing.
    auto camel = [](const double *x, double &f, double *, double *) {
        const double a = x[0] * x[0], b = x[1] * x[1];
        f = (4.0 - 2.1 * a + a * a / 3.0) * a + x[0] * x[1] + (-4.0 + 4.0 * b) * b;
    };
    const std::vector<std::vector<double>> starts = tamri::start_points(p.lower, p.upper, 16, 1);
    tamri::solve_options opts;
    opts.rho_final = 1e-8;
    tamri::multistart_options ms;
    ms.threads = 4;
    const tamri::multistart_result r = tamri::multistart(p, starts, camel, opts, ms);

    const tamri::solution &best = r.runs[static_cast<std::size_t>(r.best)];
    std::printf("best of %zu runs: start %d, f = %.7f at (%.4f, %.4f)\n", r.runs.size(),
                r.best, best.f, best.x[0], best.x[1]);
    int at_least = 0;
    for (const tamri::solution &s : r.runs)
        at_least += s.f < -1.0316;
    std::printf("%d runs reached f = -1.0316\n", at_least);
    return best.f < -1.0316 && best.exitflag == tamri::EXIT_CONVERGED ? 0 : 1;
}
