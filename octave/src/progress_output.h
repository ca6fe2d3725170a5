// What a run shows while it goes: Display "iter" lines, and the output
// and plot functions called as fminsearch calls them,
//     stop = f(x, optimValues, state)    state "init", "iter" or "done"
// with x the best point so far (shaped like x0) and optimValues holding
// funccount, fval, iteration, constrviolation, stepsize and
// trustregionradius (the method's radius when it ordered the latest point).
#ifndef TAMRI_OCTAVE_PROGRESS_OUTPUT_H
#define TAMRI_OCTAVE_PROGRESS_OUTPUT_H

#include <octave/interpreter.h>

#include "iter_table.h"
#include "run_request.h"

class progress_output {
public:
    progress_output(octave::interpreter &interp, const run_request &request)
        : interp_(interp), request_(request)
    {
    }

    // Whether anything is shown at all (else the run skips it).
    bool active() const;

    // After evaluation report.evaluations; true when an output or plot
    // function asked to stop. Throws run_failure for a stop value that is
    // not one.
    bool after(const tamri::progress_report &report);

    // Once the run has ended at x with its objective and violation.
    void done(const double *x, double f, double violation, int evaluations, int iterations);

private:
    bool call_all(const char *state, const double *x, int evaluations, double f, double violation,
                  double step);

    octave::interpreter &interp_;
    const run_request &request_;
    double radius_ = 0.0;  // of the latest report
    int iteration_ = 0;    // likewise
    // NaN as Octave writes it.
    tamri_command::iter_table table_{"NaN"};
};

#endif
