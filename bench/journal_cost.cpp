// Cost of the evaluation journal of tamri::solve per evaluation: whole
// runs with a cheap callable, without a journal, recording into a new
// journal, and replayed from a complete one, side by side; the fastest
// sample of each kind is kept.
//
//     bench_journal_cost <disk directory> [<in-memory directory>]
//
// Nearly all of the cost of recording is the fdatasync() that makes each
// record durable, i.e. the disk's cache flush; in a directory of an
// in-memory file system (/dev/shm) the flush costs nothing and what is left
// is the journal's own work (encoding, checksum, write). Prints one line
// per problem and directory, then "journal-cost-per-eval-us: X" (the disk)
// and "journal-cost-in-memory-per-eval-us: Y", each the largest extra
// time per evaluation of a recording run.
#include "tamri/cobyla.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

struct bench_problem {
    const char *name;
    tamri::problem p;
    std::vector<double> start;
    void (*fn)(const double *x, double &f, double *c, double *c_eq);
};

// Hock-Schittkowski 71: bounds, one inequality, one equality (n = 4).
void hs71(const double *x, double &f, double *c, double *c_eq)
{
    f = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
    c[0] = 25.0 - x[0] * x[1] * x[2] * x[3];
    c_eq[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40.0;
}

// A linear objective on discs, one per pair of 20 variables (records of
// 20 coordinates and 11 values).
void discs(const double *x, double &f, double *c, double *)
{
    double sum = 0.0;
    for (int i = 0; i < 20; ++i)
        sum += x[i];
    f = sum;
    for (int k = 0; k < 10; ++k)
        c[k] = x[2 * k] * x[2 * k] + x[2 * k + 1] * x[2 * k + 1] - 1.0;
}

double seconds(clock_type::duration d)
{
    return std::chrono::duration<double>(d).count();
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s <disk directory> [<in-memory directory>]\n", argv[0]);
        return 2;
    }

    std::vector<bench_problem> problems;
    {
        bench_problem b{"HS71 (n = 4)", {}, {1.0, 5.0, 5.0, 1.0}, hs71};
        b.p.lower = {1.0, 1.0, 1.0, 1.0};
        b.p.upper = {5.0, 5.0, 5.0, 5.0};
        b.p.nonlinear = 1;
        b.p.nonlinear_eq = 1;
        problems.push_back(b);
    }
    {
        bench_problem b{"discs (n = 20)", {}, std::vector<double>(20, 0.0), discs};
        b.p.nonlinear = 10;
        problems.push_back(b);
    }

    const int samples = 5, runs = 5;
    double worst[2] = {0.0, 0.0};
    for (int where = 0; where + 1 < argc; ++where) {
        for (const bench_problem &b : problems) {
            const std::string path = std::string(argv[where + 1]) + "/bench.journal";
            tamri::solve_options plain;
            plain.rho_final = 1e-8;
            plain.max_evals = 100000;
            tamri::solve_options journaled = plain;
            journaled.journal = path;

            double t_plain = 1e300, t_record = 1e300, t_replay = 1e300;
            int evaluations = 0;
            bool same = true;
            for (int s = 0; s < samples; ++s) {
                clock_type::duration d{};
                tamri::solution reference;
                for (int r = 0; r < runs; ++r) {
                    const auto t0 = clock_type::now();
                    reference = tamri::solve(b.p, b.start, b.fn, plain);
                    d += clock_type::now() - t0;
                }
                t_plain = std::min(t_plain, seconds(d) / runs);
                evaluations = reference.evaluations;

                d = {};
                for (int r = 0; r < runs; ++r) {
                    std::remove(path.c_str());
                    const auto t0 = clock_type::now();
                    const tamri::solution s1 = tamri::solve(b.p, b.start, b.fn, journaled);
                    d += clock_type::now() - t0;
                    same = same && s1.x == reference.x && s1.computed == evaluations;
                }
                t_record = std::min(t_record, seconds(d) / runs);

                d = {};
                for (int r = 0; r < runs; ++r) {
                    const auto t0 = clock_type::now();
                    const tamri::solution s2 = tamri::solve(b.p, b.start, b.fn, journaled);
                    d += clock_type::now() - t0;
                    // The first point is computed again, to check the callable.
                    same = same && s2.x == reference.x && s2.from_journal == evaluations - 1;
                }
                t_replay = std::min(t_replay, seconds(d) / runs);
            }
            std::remove(path.c_str());
            if (!same) {
                std::printf("%s: the runs with a journal differ from the run without\n", b.name);
                return 1;
            }
            const double per = 1e6 / evaluations;
            const double record = (t_record - t_plain) * per;
            std::printf("%s, journal in %s: %d evaluations; run %.2f us/eval; recording %+.2f "
                        "us/eval; replaying %+.2f us/eval\n",
                        b.name, argv[where + 1], evaluations, t_plain * per, record,
                        (t_replay - t_plain) * per);
            worst[where] = std::max(worst[where], record);
        }
    }
    std::printf("journal-cost-per-eval-us: %.1f\n", worst[0]);
    if (argc == 3)
        std::printf("journal-cost-in-memory-per-eval-us: %.1f\n", worst[1]);
    return 0;
}
