// Display "iter" lines and the calls of output and plot functions.
#include "progress_output.h"

#include <cmath>
#include <cstdio>
#include <string>

#include <octave/ov-struct.h>

#include "user_functions.h"

namespace {

// optimValues of fminsearch's protocol, with the constraint violation, the
// step length and the method's trust-region radius besides.
octave_scalar_map optim_values(int evaluations, int iteration, double f, double violation, double step,
                               double radius)
{
    octave_scalar_map values;
    values.assign("funccount", evaluations);
    values.assign("fval", f);
    values.assign("iteration", iteration);
    values.assign("constrviolation", violation);
    values.assign("stepsize", step);
    values.assign("trustregionradius", radius);
    return values;
}

// The stop value of fminsearch's protocol: a logical or real scalar,
// true or nonzero to stop; nothing from a plot function means go on.
bool asks_to_stop(const octave_value_list &out, bool optional, const char *kind,
                  const char *state, int evaluations)
{
    if (out.length() == 0 || !out(0).is_defined()) {
        if (optional)
            return false;
    } else {
        const octave_value &v = out(0);
        if ((v.islogical() || (v.isnumeric() && v.isreal())) && v.numel() == 1 &&
            !v.issparse())
            return v.double_value() != 0.0;
    }
    throw run_failure{std::string(kind) + " returned " +
                      described(out.length() > 0 ? out(0) : octave_value()) + " at state \"" +
                      state + "\" (evaluation " + std::to_string(evaluations) +
                      "): a logical or real scalar expected, as in stop = " + kind +
                      " (x, optimValues, state)."};
}

}  // namespace

bool progress_output::active() const
{
    return request_.display == display_level::iter || !request_.output_fcns.empty() ||
           !request_.plot_fcns.empty();
}

bool progress_output::after(const tamri::progress_report &r)
{
    radius_ = r.rho;
    iteration_ = r.iteration;
    if (request_.display == display_level::iter)
        octave_stdout << table_.after(r);
    if (request_.output_fcns.empty() && request_.plot_fcns.empty())
        return false;
    return call_all(r.evaluations == 1 ? "init" : "iter", r.best_x, r.evaluations, r.best_f,
                    r.best_violation, r.step);
}

void progress_output::done(const double *x, double f, double violation, int evaluations,
                           int iterations)
{
    if (request_.display == display_level::iter)
        octave_stdout << table_.done(f, violation, evaluations, iterations);
    iteration_ = iterations;
    if (!request_.output_fcns.empty() || !request_.plot_fcns.empty())
        call_all("done", x, evaluations, f, violation, 0.0);
}

bool progress_output::call_all(const char *state, const double *x, int evaluations, double f,
                               double violation, double step)
{
    octave_value_list args(3);
    args(0) = make_point(request_, x);
    args(1) = optim_values(evaluations, iteration_, f, violation, step, radius_);
    args(2) = state;
    bool stop = false;
    for (int kind = 0; kind < 2; ++kind) {
        const bool plot = kind == 1;
        for (const octave_value &fn : plot ? request_.plot_fcns : request_.output_fcns) {
            // A plot function need not return anything; an output function
            // returns its stop value.
            const octave_value_list out = interp_.feval(fn, args, plot ? 0 : 1);
            if (asks_to_stop(out, plot, plot ? "PlotFcns" : "OutputFcn", state, evaluations))
                stop = true;
        }
    }
    return stop;
}
