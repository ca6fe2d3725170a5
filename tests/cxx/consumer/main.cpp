// Uses an installed tamrisol: minimises x1*x2 on the unit disc through
// tamri/cobyla.hpp, with the solver's final report on stdout, checks that
// an exception from the callable comes back out, and solves a problem with
// bounds and a linear equality through tamri::solve, once with a journal.
// Exits 0 when all is well.
#include <tamri/cobyla.hpp>

#include <cstdio>

// A name of its own that a POSIX header would also declare (link(2)):
// the library's headers must leave it free.
int link = 0;

// Functions a C++ program may well define, with the very signatures the
// library uses inside: linked statically, the program's must not stand in
// for the library's.
int kernels() { return 7; }
long long workspace_doubles(int, int) { return -1; }
void write_to_stdout(const char *, void *) {}

int main()
{
    int calls = 0;
    tamri::options opts;
    opts.verbosity = 1;
    const tamri::result r = tamri::minimize(
        {1.0, 1.0},
        [&calls](const double *x, double &f, double *con) {
            ++calls;
            f = x[0] * x[1];
            con[0] = 1.0 - x[0] * x[0] - x[1] * x[1];
        },
        1, opts);
    std::printf("consumer: %s, %d evaluations, x = (%.6f, %.6f)\n", r.text,
                r.evaluations, r.x[0], r.x[1]);
    if (r.code < 0 || r.evaluations != calls || r.evaluations < 3)
        return 1;

    try {
        tamri::minimize({0.0}, [](const double *, double &, double *) { throw 42; }, 0);
        std::printf("consumer: the exception was lost\n");
        return 1;
    } catch (int e) {
        if (e != 42)
            return 1;
    }
    // min (x1 - 2)^2 + (x2 - 2)^2 with x1 + x2 = 1 and 0 <= x <= 0.75:
    // optimum at (0.5, 0.5).
    tamri::problem p;
    p.lower = {0.0, 0.0};
    p.upper = {0.75, 0.75};
    p.a_eq = {1.0, 1.0};
    p.b_eq = {1.0};
    const tamri::solution s = tamri::solve(
        p, {0.0, 0.0}, [](const double *x, double &f, double *, double *) {
            f = (x[0] - 2) * (x[0] - 2) + (x[1] - 2) * (x[1] - 2);
        });
    std::printf("consumer: solve: exitflag %d, %d evaluations, x = (%.6f, %.6f), f = %.6f\n",
                tamri::to_int(s.exitflag), s.evaluations, s.x[0], s.x[1], s.f);
    if (s.exitflag != tamri::EXIT_CONVERGED || !s.feasible || s.x[0] < 0.4999 || s.x[0] > 0.5001)
        return 1;
    // The same problem through a journal in the working directory: the
    // second run computes the start again (to check the function) and
    // serves every other evaluation from it.
    tamri::solve_options journaled;
    journaled.journal = "consumer.journal";
    std::remove(journaled.journal.c_str());
    auto objective = [](const double *x, double &f, double *, double *) {
        f = (x[0] - 2) * (x[0] - 2) + (x[1] - 2) * (x[1] - 2);
    };
    const tamri::solution first = tamri::solve(p, {0.0, 0.0}, objective, journaled);
    const tamri::solution again = tamri::solve(p, {0.0, 0.0}, objective, journaled);
    std::remove(journaled.journal.c_str());
    if (first.computed != s.evaluations || again.from_journal != s.evaluations - 1 ||
        again.computed != 1 || again.x != s.x)
        return 1;
    link = again.from_journal;
    std::printf("consumer: ok\n");
    return 0;
}
