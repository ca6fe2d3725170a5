// The evaluation loop that tamrimin shares in every interpreter (Scilab's
// builtin tamrimin_run, Octave's oct-file __tamrimin_run__): a journal's
// header is checked against the problem before anything is evaluated;
// the method's first point (the start, or its projection on the bounds
// when they are honored) is evaluated once, which tells how many values c
// and ceq have (a journal's must be the same) and gives the values that
// the method's first evaluation reuses, and that the layer compares with
// a journal's first record. Each interpreter supplies only how its
// functions are called:
//
//   functions.first(x, f, c, ceq)         the first evaluation (vectors c
//                                         and ceq take the values)
//   functions.at(x, evaluation, f, c, ceq) a later evaluation
//   functions.nonlinear(), nonlinear_eq() the counts, once known
//
// and report(progress_report) after every evaluation when `watch` is set
// (true from it stops the run). Errors: whatever the layer and the
// callables throw, and tamri::journal_error for a journal of another
// problem or function.
#ifndef TAMRI_FRONTEND_COMMAND_RUN_H
#define TAMRI_FRONTEND_COMMAND_RUN_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <tamri/cobyla.hpp>

namespace tamri_frontend {

template <class Functions, class Report>
tamri::solution run_command(tamri::problem &problem, const std::vector<double> &x0,
                             const tamri::solve_options &opts, bool has_nonlcon,
                             Functions &functions, Report &&report, bool watch)
{
    // Everything that can be checked before an evaluation is.
    tamri::check_problem(problem, x0, opts);

    const bool journaled = !opts.journal.empty();
    tamri::journal_size known;
    if (journaled && !has_nonlcon) {
        known.known = true;  // no c, no ceq
    } else if (journaled) {
        known = tamri::journal_problem_size(opts.journal);
    }
    if (known.known) {
        // A journal of another problem is refused before any evaluation;
        // its counts of c and ceq are checked once nonlcon has said its own.
        tamri::problem as_journaled = problem;
        as_journaled.nonlinear = known.nonlinear;
        as_journaled.nonlinear_eq = known.nonlinear_eq;
        tamri::check_journal(opts.journal, as_journaled, x0, opts);
    }
    // The method's first point: the start, or its projection on the
    // bounds when they are honored.
    const std::vector<double> start = tamri::first_point(problem, opts, x0);
    double f0 = 0.0;
    std::vector<double> c0, ceq0;
    functions.first(start.data(), f0, c0, ceq0);
    if (known.known) {
        const int counts[2][2] = {{known.nonlinear, functions.nonlinear()},
                                  {known.nonlinear_eq, functions.nonlinear_eq()}};
        for (int k = 0; k < 2; ++k) {
            if (counts[k][0] == counts[k][1])
                continue;
            tamri::journal_difference d;
            d.field = k == 0 ? tamri::journal_field::nonlinear : tamri::journal_field::nonlinear_eq;
            d.there = counts[k][0];
            d.here = counts[k][1];
            throw tamri::journal_error(opts.journal,
                                       std::string("it holds another problem: ") +
                                           (k == 0 ? "nonlinear" : "nonlinear_eq") + " is " +
                                           std::to_string(counts[k][0]) + " there, " +
                                           std::to_string(counts[k][1]) + " here",
                                       d);
        }
    }
    problem.nonlinear = functions.nonlinear();
    problem.nonlinear_eq = functions.nonlinear_eq();

    // The method's first point is that start, to the bit (scaling is by
    // powers of two): its values are those just computed, so the start
    // costs one call of each function.
    bool first = true;
    int evaluation = 1;
    // With a journal, the evaluations served from it are counted here.
    int completed = 0;
    const std::size_t bytes = sizeof(double) * x0.size();
    auto evaluate = [&](const double *x, double &f, double *c, double *ceq) {
        if (first) {
            first = false;
            if (std::memcmp(x, start.data(), bytes) == 0) {
                f = f0;
                std::copy(c0.begin(), c0.end(), c);
                std::copy(ceq0.begin(), ceq0.end(), ceq);
                return;
            }
        }
        functions.at(x, journaled ? completed + 1 : ++evaluation, f, c, ceq);
    };
    if (!watch && !journaled)
        return tamri::solve(problem, x0, evaluate, opts);
    return tamri::solve(problem, x0, evaluate,
                         [&](const tamri::progress_report &r) {
                             completed = r.evaluations;
                             return watch && report(r);
                         },
                         opts);
}

}  // namespace tamri_frontend

namespace tamri_command = tamri_frontend;

#endif
