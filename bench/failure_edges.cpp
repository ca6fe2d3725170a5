// The verdicts of tamri::solve's two methods where the functions fail:
// problems whose optimum lies on the edge of a region of NaN values (a
// half-plane, a disc, an axis, a 5-variable ball), the NaN given by the
// objective or, with a finite objective, by a constraint function, from
// several starts (some inside the failing region). Prints one line per
// run (exit flag, |f - f*|, evaluations, failed evaluations) and per
// method the summary
//   edge-table-METHOD: N of M within 1e-4 (others: flag -6 K, flag 1 off J, other flags L; flag -6 though within P)
// A run is within when its f is finite and |f - f*| <= 1e-4 (absolute:
// every f* here is of order one). Flag 1 off the optimum by more than
// that is a wrong verdict, counted apart from the honest -6.
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "tamri/cobyla.hpp"

namespace {

const double failed_value = std::numeric_limits<double>::quiet_NaN();

double sq(double v) { return v * v; }

// Where the functions succeed: true inside the region.
using region_fn = bool (*)(const double *x, int n);

bool half_plane(const double *x, int) { return x[0] + x[1] <= 2.0; }
bool disc(const double *x, int) { return x[0] * x[0] + x[1] * x[1] <= 4.0; }
bool axis(const double *x, int) { return x[0] <= 1.0; }
bool ball(const double *x, int n)
{
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += x[i] * x[i];
    return sum <= 4.0;
}

struct edge_problem {
    const char *name;
    int n;
    region_fn inside;
    bool nan_in_constraint;  // false: the objective fails; true: c[0] does
    double optimum;
};

// The objective: the squared distance to (3, 2) (and to (2, 2, 2, 2, 2)
// in 5 variables), whose minimum lies outside every region.
double objective(const double *x, int n)
{
    if (n == 2)
        return sq(x[0] - 3.0) + sq(x[1] - 2.0);
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += sq(x[i] - 2.0);
    return sum;
}

std::vector<edge_problem> problems()
{
    const double disc_optimum = sq(std::sqrt(13.0) - 2.0);
    const double ball_optimum = sq(2.0 * std::sqrt(5.0) - 2.0);
    return {
        {"half-plane f", 2, half_plane, false, 4.5},
        {"disc f", 2, disc, false, disc_optimum},
        {"axis f", 2, axis, false, 4.0},
        {"half-plane c", 2, half_plane, true, 4.5},
        {"disc c", 2, disc, true, disc_optimum},
        {"axis c", 2, axis, true, 4.0},
        {"5-ball f", 5, ball, false, ball_optimum},
        {"5-ball c", 5, ball, true, ball_optimum},
    };
}

// The starts in the plane; in 5 variables the same padded with zeros.
const double starts[][2] = {{0, 0}, {1.9, 0}, {-1, -1}, {0.5, 0.3}, {-3, 2}};

const char *name_of(tamri::solver_algorithm a)
{
    return a == tamri::solver_algorithm::linear ? "cobyla" : "quadratic";
}

struct tally {
    int runs = 0;
    int within = 0;
    int edge_flag = 0;         // not within, flag -6
    int converged_off = 0;     // not within, flag 1: a wrong verdict
    int other = 0;             // not within, any other flag
    int edge_flag_within = 0;  // within, yet flag -6
};

}  // namespace

int main()
{
    const tamri::solver_algorithm methods[] = {tamri::solver_algorithm::linear,
                                               tamri::solver_algorithm::quadratic};
    tally tallies[2];
    std::printf("%-13s %-9s %-10s %5s %10s %6s %7s\n", "problem", "method", "start", "flag",
                "|f - f*|", "evals", "failed");
    for (const edge_problem &e : problems()) {
        for (int a = 0; a < 2; ++a) {
            for (const auto &s2 : starts) {
                std::vector<double> start(static_cast<std::size_t>(e.n), 0.0);
                start[0] = s2[0];
                start[1] = s2[1];
                tamri::problem p;
                // An inactive constraint (x1 <= 10) that fails where the
                // region ends.
                p.nonlinear = e.nan_in_constraint ? 1 : 0;
                tamri::solve_options o;
                o.algorithm = methods[a];
                const int n = e.n;
                const region_fn inside = e.inside;
                const bool in_c = e.nan_in_constraint;
                const tamri::solution s = tamri::solve(
                    p, start, [n, inside, in_c](const double *x, double &f, double *c, double *) {
                        const bool ok = inside(x, n);
                        f = (ok || in_c) ? objective(x, n) : failed_value;
                        if (in_c)
                            c[0] = ok ? x[0] - 10.0 : failed_value;
                    },
                    o);
                const int flag = tamri::to_int(s.exitflag);
                const double gap = std::fabs(s.f - e.optimum);
                tally &t = tallies[a];
                ++t.runs;
                if (gap <= 1e-4) {  // false for NaN
                    ++t.within;
                    t.edge_flag_within += flag == -6;
                } else if (flag == -6) {
                    ++t.edge_flag;
                } else if (flag == 1) {
                    ++t.converged_off;
                } else {
                    ++t.other;
                }
                char start_text[32];
                std::snprintf(start_text, sizeof start_text, "(%g,%g)", s2[0], s2[1]);
                std::printf("%-13s %-9s %-10s %5d %10.2e %6d %7d\n", e.name, name_of(methods[a]),
                            start_text, flag, gap, s.evaluations, s.nonfinite);
            }
        }
    }
    std::printf("\n");
    for (int a = 0; a < 2; ++a) {
        const tally &t = tallies[a];
        std::printf("edge-table-%s: %d of %d within 1e-4 (others: flag -6 %d, flag 1 off %d, "
                    "other flags %d; flag -6 though within %d)\n",
                    name_of(methods[a]), t.within, t.runs, t.edge_flag, t.converged_off, t.other,
                    t.edge_flag_within);
    }
    return 0;
}
