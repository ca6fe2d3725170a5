// Evaluations of the two methods of tamri::solve side by side on
// published problems (Hock-Schittkowski and others), and the method's own
// time per evaluation on cheap functions of 10, 50 and 100 variables.
// Prints one line per problem and method: evaluations, exit flag, f and
// its distance from the published optimum.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include "tamri/cobyla.hpp"

namespace {

using evaluate_fn = std::function<void(const double *x, double &f, double *c, double *c_eq)>;

struct bench_problem {
    const char *name;
    tamri::problem p;
    std::vector<double> start;
    double optimum;
    evaluate_fn evaluate;
};

double sq(double v) { return v * v; }

std::vector<bench_problem> problems()
{
    std::vector<bench_problem> rows;
    {   // HS71: bounds, a product >= 25 and a sphere; f* = 17.0140173
        bench_problem b{"HS71", {}, {1, 5, 5, 1}, 17.0140172891,
                        [](const double *x, double &f, double *c, double *c_eq) {
                            f = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
                            c[0] = 25.0 - x[0] * x[1] * x[2] * x[3];
                            c_eq[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40;
                        }};
        b.p.lower.assign(4, 1.0);
        b.p.upper.assign(4, 5.0);
        b.p.nonlinear = 1;
        b.p.nonlinear_eq = 1;
        rows.push_back(b);
    }
    {   // HS100: four nonlinear inequalities in 7 variables
        bench_problem b{"HS100", {}, {1, 2, 0, 4, 0, 1, 1}, 680.6300573,
                        [](const double *x, double &f, double *c, double *) {
                            f = sq(x[0] - 10) + 5 * sq(x[1] - 12) + std::pow(x[2], 4) +
                                3 * sq(x[3] - 11) + 10 * std::pow(x[4], 6) + 7 * x[5] * x[5] +
                                std::pow(x[6], 4) - 4 * x[5] * x[6] - 10 * x[5] - 8 * x[6];
                            c[0] = -(127 - 2 * x[0] * x[0] - 3 * std::pow(x[1], 4) - x[2] -
                                     4 * x[3] * x[3] - 5 * x[4]);
                            c[1] = -(282 - 7 * x[0] - 3 * x[1] - 10 * x[2] * x[2] - x[3] + x[4]);
                            c[2] = -(196 - 23 * x[0] - x[1] * x[1] - 6 * x[5] * x[5] + 8 * x[6]);
                            c[3] = -(-4 * x[0] * x[0] - x[1] * x[1] + 3 * x[0] * x[1] -
                                     2 * x[2] * x[2] - 5 * x[5] + 11 * x[6]);
                        }};
        b.p.nonlinear = 4;
        rows.push_back(b);
    }
    {   // HS26: a curved equality; f* = 0
        bench_problem b{"HS26", {}, {-2.6, 2, 2}, 0.0,
                        [](const double *x, double &f, double *, double *c_eq) {
                            f = sq(x[0] - x[1]) + std::pow(x[1] - x[2], 4);
                            c_eq[0] = (1 + x[1] * x[1]) * x[0] + std::pow(x[2], 4) - 3;
                        }};
        b.p.nonlinear_eq = 1;
        rows.push_back(b);
    }
    {   // HS43 (Rosen-Suzuki): f* = -44
        bench_problem b{"HS43", {}, {0, 0, 0, 0}, -44.0,
                        [](const double *y, double &f, double *c, double *) {
                            f = y[0] * y[0] + y[1] * y[1] + 2 * y[2] * y[2] + y[3] * y[3] -
                                5 * y[0] - 5 * y[1] - 21 * y[2] + 7 * y[3];
                            c[0] = -(8 - y[0] * y[0] - y[1] * y[1] - y[2] * y[2] - y[3] * y[3] -
                                     y[0] + y[1] - y[2] + y[3]);
                            c[1] = -(10 - y[0] * y[0] - 2 * y[1] * y[1] - y[2] * y[2] -
                                     2 * y[3] * y[3] + y[0] + y[3]);
                            c[2] = -(5 - 2 * y[0] * y[0] - y[1] * y[1] - y[2] * y[2] -
                                     2 * y[0] + y[1] + y[3]);
                        }};
        b.p.nonlinear = 3;
        rows.push_back(b);
    }
    {   // Rosenbrock's valley from (-1, 2) and from (-1.2, 1); f* = 0
        evaluate_fn rosen = [](const double *x, double &f, double *, double *) {
            f = 100 * sq(x[1] - x[0] * x[0]) + sq(1 - x[0]);
        };
        rows.push_back({"Rosenbrock (-1, 2)", {}, {-1, 2}, 0.0, rosen});
        rows.push_back({"Rosenbrock (-1.2, 1)", {}, {-1.2, 1}, 0.0, rosen});
    }
    {   // x1 x2 on the unit disc: f* = -0.5
        bench_problem b{"x1*x2 on the disc", {}, {1, 1}, -0.5,
                        [](const double *x, double &f, double *c, double *) {
                            f = x[0] * x[1];
                            c[0] = x[0] * x[0] + x[1] * x[1] - 1;
                        }};
        b.p.nonlinear = 1;
        rows.push_back(b);
    }
    {   // x1 x2 x3 on the ellipsoid x1^2 + 2 x2^2 + 3 x3^2 <= 1
        bench_problem b{"x1*x2*x3 on an ellipsoid", {}, {1, 1, 1}, -1.0 / std::sqrt(162.0),
                        [](const double *x, double &f, double *c, double *) {
                            f = x[0] * x[1] * x[2];
                            c[0] = x[0] * x[0] + 2 * x[1] * x[1] + 3 * x[2] * x[2] - 1;
                        }};
        b.p.nonlinear = 1;
        rows.push_back(b);
    }
    {   // x1 + x2 over the half-disc x2 >= 0, |x| <= 1: f* = -1
        bench_problem b{"x1+x2 on a half-disc", {}, {1, 1}, -1.0,
                        [](const double *x, double &f, double *c, double *) {
                            f = x[0] + x[1];
                            c[0] = -x[1];
                            c[1] = x[0] * x[0] + x[1] * x[1] - 1;
                        }};
        b.p.nonlinear = 2;
        rows.push_back(b);
    }
    rows.push_back({"shifted quadratic", {}, {1, 1}, 0.0,
                    [](const double *x, double &f, double *, double *) {
                        f = 10 * sq(x[0] + 1) + x[1] * x[1];
                    }});
    {   // A linear program: max x1 + 2 x2 + 3 x3 over a cut box; f* = -10.5
        bench_problem b{"linear program", {}, {0, 0, 0}, -10.5,
                        [](const double *x, double &f, double *, double *) {
                            f = -(x[0] + 2 * x[1] + 3 * x[2]);
                        }};
        b.p.lower.assign(3, 0.0);
        b.p.a = {1, 1, 1, 0, 0, 2};
        b.p.b = {4, 5};
        rows.push_back(b);
    }
    {   // A 3-parameter fit of an ODE's solution (logistic growth, RK4):
        // y' = r y (1 - y / K), y(0) = y0, data from r = 0.8, K = 10,
        // y0 = 0.5; f* = 0.
        bench_problem b{"ODE fit (3 parameters)", {}, {0.3, 5, 1}, 0.0,
                        [](const double *x, double &f, double *, double *) {
                            auto solve = [](double r, double k, double y0, double *out) {
                                double y = y0;
                                const double h = 0.05;
                                for (int step = 0, sample = 0; sample < 20; ++step) {
                                    if (step % 10 == 0)
                                        out[sample++] = y;
                                    auto g = [&](double v) { return r * v * (1 - v / k); };
                                    const double k1 = g(y), k2 = g(y + 0.5 * h * k1),
                                                 k3 = g(y + 0.5 * h * k2), k4 = g(y + h * k3);
                                    y += h / 6 * (k1 + 2 * k2 + 2 * k3 + k4);
                                }
                            };
                            double data[20], model[20];
                            solve(0.8, 10.0, 0.5, data);
                            solve(x[0], x[1], x[2], model);
                            double sum = 0.0;
                            for (int i = 0; i < 20; ++i)
                                sum += sq(model[i] - data[i]);
                            f = sum;
                        }};
        b.p.lower = {0.01, 0.1, 0.01};
        rows.push_back(b);
    }
    return rows;
}

const char *name_of(tamri::solver_algorithm a)
{
    return a == tamri::solver_algorithm::linear ? "linear" : "quadratic";
}

void compare()
{
    std::printf("%-24s %-9s %7s %5s %16s %10s\n", "problem", "method", "evals", "flag", "f",
                "|f - f*|");
    for (const bench_problem &b : problems()) {
        for (auto a : {tamri::solver_algorithm::linear, tamri::solver_algorithm::quadratic}) {
            tamri::solve_options o;
            o.algorithm = a;
            o.max_evals = 50000;
            tamri::problem p = b.p;
            const evaluate_fn &fn = b.evaluate;
            const tamri::solution s = tamri::solve(
                p, b.start, [&](const double *x, double &f, double *c, double *c_eq) {
                    fn(x, f, c, c_eq);
                }, o);
            std::printf("%-24s %-9s %7d %5d %16.10g %10.2e\n", b.name, name_of(a), s.evaluations,
                        tamri::to_int(s.exitflag), s.f, std::fabs(s.f - b.optimum));
        }
    }
}

// The method's own time per evaluation: runs on a chained Rosenbrock
// function (cheap, curved, coupled: the models keep changing), limited
// to a number of evaluations, the callable's time negligible.
void cost_per_evaluation()
{
    std::printf("\n%-9s %5s %7s %14s\n", "method", "n", "evals", "us/evaluation");
    for (int n : {10, 50, 100}) {
        for (auto a : {tamri::solver_algorithm::linear, tamri::solver_algorithm::quadratic}) {
            tamri::solve_options o;
            o.algorithm = a;
            o.max_evals = 10 * n + 200;
            tamri::problem p;
            std::vector<double> start(static_cast<std::size_t>(n), -0.5);
            const auto t0 = std::chrono::steady_clock::now();
            const tamri::solution s = tamri::solve(
                p, start, [n](const double *x, double &f, double *, double *) {
                    double sum = 0.0;
                    for (int i = 0; i + 1 < n; ++i)
                        sum += sq(1.0 - x[i]) + 10.0 * sq(x[i + 1] - x[i] * x[i]);
                    f = sum;
                }, o);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            std::printf("%-9s %5d %7d %14.1f\n", name_of(a), n, s.evaluations,
                        1e6 * seconds / s.evaluations);
        }
    }
}

}  // namespace

int main()
{
    compare();
    cost_per_evaluation();
    return 0;
}
