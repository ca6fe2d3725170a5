// What a run shows while it goes: Display "iter" lines, and the output
// and plot functions called as fminsearch calls them,
//     stop = f(x, optimValues, state)    state "init", "iter" or "done"
// with x the best point so far (shaped like x0) and optimValues holding
// funccount, fval, iteration, constrviolation, stepsize and
// trustregionradius (the method's radius when it ordered the latest point).
#ifndef TAMRI_TAMRIMIN_PROGRESS_OUTPUT_H
#define TAMRI_TAMRIMIN_PROGRESS_OUTPUT_H

#include "iter_table.h"
#include "run_request.h"

class progress_output {
public:
    explicit progress_output(const run_request &request) : request_(request) {}

    // Whether anything is shown at all (else the run skips it).
    bool active() const;

    // After evaluation report.evaluations; true when an output or plot
    // function asked to stop. Throws run_failure when one of them fails.
    bool after(const tamri::progress_report &report);

    // Once the run has ended at x with its objective and violation.
    void done(const double *x, double f, double violation, int evaluations, int iterations);

private:
    bool call_all(const char *state, const double *x, int evaluations, double f, double violation,
                  double step);

    const run_request &request_;
    double radius_ = 0.0;  // of the latest report
    int iteration_ = 0;    // likewise
    // NaN as Scilab writes it (Nan), as in the summary.
    tamri_command::iter_table table_{"Nan"};
};

#endif
