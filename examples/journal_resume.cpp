// A run that survives a crash: Hock and Schittkowski's problem 71 solved
// with an evaluation journal, interrupted at its 40th evaluation (here
// the simulation throws; a killed process or a machine that stops leaves
// the same journal), then solved again with the same call. The second
// run computes the start again (its values must be the journal's: the same
// simulation), takes the next 38 evaluations from the journal, computes
// the rest, and ends exactly where a run that was never interrupted ends.
// Exits 0 when it does.
//
//     journal_resume [journal path]     (default: hs71.journal here)
#include <tamri/cobyla.hpp>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace {

int simulations = 0;   // calls of the simulation in this process
int crash_at = 40;     // the call that fails (0: none)

// Stands for an evaluation that takes minutes: f, c(x) <= 0, c_eq(x) = 0.
void simulation(const double *x, double &f, double *c, double *c_eq)
{
    if (++simulations == crash_at)
        throw std::runtime_error("the simulation crashed");
    f = x[0] * x[3] * (x[0] + x[1] + x[2]) + x[2];
    c[0] = 25.0 - x[0] * x[1] * x[2] * x[3];
    c_eq[0] = x[0] * x[0] + x[1] * x[1] + x[2] * x[2] + x[3] * x[3] - 40.0;
}

}  // namespace

int main(int argc, char **argv)
{
    tamri::problem p;
    p.lower = {1.0, 1.0, 1.0, 1.0};
    p.upper = {5.0, 5.0, 5.0, 5.0};
    p.nonlinear = 1;
    p.nonlinear_eq = 1;
    tamri::solve_options opts;
    opts.rho_final = 1e-8;
    opts.journal = argc > 1 ? argv[1] : "hs71.journal";
    std::remove(opts.journal.c_str());  // a new run

    try {
        tamri::solve(p, {1.0, 5.0, 5.0, 1.0}, simulation, opts);
    } catch (const std::runtime_error &e) {
        std::printf("first run: %s at evaluation %d\n", e.what(), simulations);
    }

    // The same call again: the journal holds the first 39 evaluations.
    simulations = 0;
    crash_at = 0;
    const tamri::solution s = tamri::solve(p, {1.0, 5.0, 5.0, 1.0}, simulation, opts);
    std::printf("second run: %d evaluations, %d from the journal, %d computed; f = %.10f\n",
                s.evaluations, s.from_journal, s.computed, s.f);

    // What a run without interruption (and without a journal) gives.
    tamri::solve_options plain = opts;
    plain.journal.clear();
    const tamri::solution u = tamri::solve(p, {1.0, 5.0, 5.0, 1.0}, simulation, plain);
    const bool same = s.x == u.x && s.f == u.f && s.exitflag == u.exitflag &&
                      s.evaluations == u.evaluations;
    std::printf("the same as the uninterrupted run: %s\n", same ? "yes" : "no");
    std::remove(opts.journal.c_str());
    return same && s.from_journal == 38 && s.computed == s.evaluations - 38 ? 0 : 1;
}
