// Hock and Schittkowski's problem 43 (Rosen and Suzuki, 1965) through the
// C++ interface: four variables, three quadratic constraints, a minimum
// of -44 at (0, 1, 2, -1). Exits 0 when that optimum is reached.
#include <tamri/cobyla.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>

int main()
{
    // The objective's linear part, captured by the lambda.
    const double linear[4] = {-5.0, -5.0, -21.0, 7.0};
    auto rosen_suzuki = [&linear](const double *x, double &f, double *con) {
        f = x[0] * x[0] + x[1] * x[1] + 2.0 * x[2] * x[2] + x[3] * x[3] +
            linear[0] * x[0] + linear[1] * x[1] + linear[2] * x[2] + linear[3] * x[3];
        con[0] = 8.0 - x[0] * x[0] - x[1] * x[1] - x[2] * x[2] - x[3] * x[3] - x[0] +
                 x[1] - x[2] + x[3];
        con[1] = 10.0 - x[0] * x[0] - 2.0 * x[1] * x[1] - x[2] * x[2] -
                 2.0 * x[3] * x[3] + x[0] + x[3];
        con[2] = 5.0 - 2.0 * x[0] * x[0] - x[1] * x[1] - x[2] * x[2] - 2.0 * x[0] +
                 x[1] + x[3];
    };

    tamri::options opts;
    opts.rho_initial = 0.5;
    opts.rho_final = 1e-6;
    opts.verbosity = 1;  // the solver's final report
    const tamri::result r = tamri::minimize({0.0, 0.0, 0.0, 0.0}, rosen_suzuki, 3, opts);

    double f, con[3];
    rosen_suzuki(r.x.data(), f, con);
    const double violation = std::max({0.0, -con[0], -con[1], -con[2]});
    std::printf("%s after %d evaluations\n", r.text, r.evaluations);
    std::printf("x = (%.6f, %.6f, %.6f, %.6f), f = %.6f, violation = %.1e\n", r.x[0],
                r.x[1], r.x[2], r.x[3], f, violation);
    std::printf("published: f = -44 at (0, 1, 2, -1)\n");

    const bool solved = r.code == tamri::COBYLA_NORMAL_RETURN &&
                        std::fabs(f + 44.0) < 1e-4 && violation < 1e-4;
    return solved ? 0 : 1;
}
