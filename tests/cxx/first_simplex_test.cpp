// The first simplex of tamri::solve evaluates n + 1 distinct points
// (with failed points tried again elsewhere) under any scale: bounds far
// narrower than the typical magnitudes keep their width in the method's
// variables, and after a failed start the simplex never leads back to it.
#include "tamri/cobyla.hpp"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

struct first_simplex_case {
    const char *name;
    std::vector<double> lower, upper, start, typical_x;
    /* Points where the functions fail (NaN), besides none. */
    std::vector<std::vector<double>> failing;
};

TEST(FirstSimplex, DistinctPointsUnderAnyScale)
{
    const first_simplex_case cases[] = {
        // Widths 4.5e-120 and 2.8e-298 against factors of 2^512: the
        // second width used to vanish in the method's variables, which
        // then moved that variable freely while every point evaluated
        // was held at one of its two bounds: the tries after a failed
        // vertex there went back and forth between the pole and it.
        {"narrow boxes, huge typical magnitudes", {-1.0, 0.0, 0.0}, {1.0, 4.5e-120, 2.8e-298},
         {0.0, 0.0, 0.0}, {3.0, 1e300, 9e223}, {{0.0, 0.0, 2.8e-298}}},
        // The start fails and so does its move up: the moved start below
        // it must not offer the start again, nor, once that point fails,
        // a try back onto it.
        {"failed start, moved down", {}, {}, {0.0, 0.0}, {},
         {{0.0, 0.0}, {0.5, 0.0}, {-1.0, 0.0}}},
        // A start on a lower bound tiny beside the radius: the move up
        // rounds it away, and the offset back from there lands on the
        // bound, the start.
        {"failed start on a tiny bound", {1e-20, -1.0}, {0.75, 1.0}, {1e-20, 0.0}, {},
         {{1e-20, 0.0}}},
    };
    for (const first_simplex_case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t n = c.start.size();
        tamri::problem p;
        p.lower = c.lower;
        p.upper = c.upper;
        tamri::solve_options o;
        o.typical_x = c.typical_x;
        o.max_evals = 40;
        std::vector<std::vector<double>> initial;
        auto fn = [&](const double *x, double &f, double *, double *) {
            f = 0.0;
            for (std::size_t i = 0; i < n; ++i)
                f += (x[i] - 0.3) * (x[i] - 0.3);
            for (const std::vector<double> &bad : c.failing)
                if (std::memcmp(bad.data(), x, n * sizeof(double)) == 0)
                    f = std::nan("");
        };
        auto progress = [&](const tamri::progress_report &r) {
            if (r.kind == tamri::STEP_INITIAL) {
                for (const std::vector<double> &q : initial)
                    EXPECT_NE(std::memcmp(q.data(), r.x, n * sizeof(double)), 0)
                        << "evaluation " << r.evaluations << " repeats a point";
                initial.emplace_back(r.x, r.x + n);
            }
            return false;
        };
        const tamri::solution s = tamri::solve(p, c.start, fn, progress, o);
        EXPECT_GE(initial.size(), n + 1);
        EXPECT_TRUE(std::isfinite(s.f));
    }
}

}  // namespace
