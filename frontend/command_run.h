// The evaluation loop that tamrimin shares in every interpreter (Scilab's
// builtin tamrimin_run, Octave's oct-file __tamrimin_run__): the start is
// evaluated once to learn how many values c and ceq have, a journal that
// already knows them is checked against the user's nonlcon before any of
// its records is served, and the method's first point (the start, or its
// projection on the bounds when they are honored) reuses the values just
// computed. Each interpreter supplies only how its
// functions are called:
//
//   functions.first(x, f, c, ceq)         the first evaluation (vectors c
//                                         and ceq take the values)
//   functions.count_constraints(x)        nonlcon alone at x
//   functions.at(x, evaluation, f, c, ceq) a later evaluation
//   functions.nonlinear(), nonlinear_eq() the counts, once known
//
// and report(progress_report) after every evaluation when `watch` is set
// (true from it stops the run). Errors: whatever the layer and the
// callables throw, and tamri::journal_error for a journal written with a
// nonlcon of other counts.
#ifndef TAMRI_FRONTEND_COMMAND_RUN_H
#define TAMRI_FRONTEND_COMMAND_RUN_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <tamri/cobyla.hpp>

namespace tamri_command {

template <class Functions, class Report>
tamri::solution run_command(tamri::problem &problem, const std::vector<double> &x0,
                             const tamri::solve_options &opts, bool has_nonlcon,
                             Functions &functions, Report &&report, bool watch)
{
    // Everything that can be checked before an evaluation is.
    tamri::check_problem(problem, x0, opts);

    double f0 = 0.0;
    std::vector<double> c0, ceq0;
    // With a journal that knows how many values c and ceq have (none
    // without nonlcon), the start is not evaluated here: it may be in the
    // journal.
    const bool journaled = !opts.journal.empty();
    tamri::journal_size known;
    if (journaled && !has_nonlcon)
        known.known = true;
    else if (journaled)
        known = tamri::journal_problem_size(opts.journal);
    // The method's first point: the start, or its projection on the
    // bounds when they are honored.
    const std::vector<double> start = tamri::first_point(problem, opts, x0);
    if (!known.known) {
        functions.first(start.data(), f0, c0, ceq0);
    } else if (has_nonlcon) {
        // The journal's counts are those of the nonlcon it was written
        // with: this one is asked at the start, the journal's first point,
        // before any record is served (fun is not called).
        functions.count_constraints(start.data());
        if (functions.nonlinear() != known.nonlinear ||
            functions.nonlinear_eq() != known.nonlinear_eq)
            throw tamri::journal_error(
                opts.journal, "it was written for a nonlcon that returns " +
                                  std::to_string(known.nonlinear) + " values of c and " +
                                  std::to_string(known.nonlinear_eq) + " of ceq; nonlcon returns " +
                                  std::to_string(functions.nonlinear()) + " and " +
                                  std::to_string(functions.nonlinear_eq()) +
                                  " at x0: remove the journal, or name another one, for this problem");
    }
    problem.nonlinear = functions.nonlinear();
    problem.nonlinear_eq = functions.nonlinear_eq();

    // The method's first point is that start, to the bit (scaling is by
    // powers of two): its values are those just computed, so the start
    // costs one call of each function.
    bool first = !known.known;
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

}  // namespace tamri_command

#endif
