// Display "iter" lines and the calls of output and plot functions.
#include "progress_output.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "user_functions.h"

namespace {

// Shows a run's progress: table lines go to the Scilab console, and the user's output and plot
// functions are called with the best point. after() keeps the report's radius, prints, then hands
// over to call_all(); done() does the same at the end with the radius of the last report.
// call_all() builds the three Scilab arguments, calls the functions one by one through call_user()
// and has asks_to_stop() judge what they return. One true answer makes after() ask the run to
// stop.
void write(const std::string &text)
{
    if (!text.empty())
        scilabForcedWrite(text.c_str());
}

types::Double *scalar(double v)
{
    return new types::Double(v);
}

// optimValues of fminsearch's protocol, with the constraint violation, the
// step length and the method's trust-region radius besides.
types::Struct *optim_values(int evaluations, int iteration, double f, double violation, double step,
                            double radius)
{
    types::Struct *values = new types::Struct(1, 1);
    const wchar_t *names[] = {L"funccount", L"fval", L"iteration", L"constrviolation",
                              L"stepsize", L"trustregionradius"};
    for (const wchar_t *name : names)
        values->addField(name);
    types::SingleStruct *s = values->get(0);
    s->set(L"funccount", scalar(evaluations));
    s->set(L"fval", scalar(f));
    s->set(L"iteration", scalar(iteration));
    s->set(L"constrviolation", scalar(violation));
    s->set(L"stepsize", scalar(step));
    s->set(L"trustregionradius", scalar(radius));
    return values;
}

// The stop value of fminsearch's protocol: a boolean or a real scalar,
// true or nonzero to stop. Throws run_failure naming the function, the
// state and what it returned otherwise.
bool asks_to_stop(types::InternalType *v, const char *kind, types::Callable *fn,
                  const char *state, int evaluations)
{
    // Any nonzero double stops, so 1, 2.5 and NaN (unequal to 0) do, while [] fails the size test
    // and ends in the throw below.
    if (v != nullptr && v->isBool() && v->getAs<types::Bool>()->getSize() == 1)
        return v->getAs<types::Bool>()->get(0) != 0;
    if (v != nullptr && v->isDouble() && v->getAs<types::Double>()->getSize() == 1 &&
        v->getAs<types::Double>()->getDims() == 2 && !v->getAs<types::Double>()->isComplex())
        return v->getAs<types::Double>()->get(0) != 0;
    const std::string name = scilab_host::narrow(fn->getName());
    throw run_failure{std::string(kind) + " " + name + " returned " +
                      (v == nullptr ? std::string("nothing") : described(v)) + " at state \"" +
                      state + "\" (evaluation " + std::to_string(evaluations) +
                      "): a boolean or a real scalar expected, as in stop = " + name +
                      "(x, optimValues, state)."};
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
        write(table_.after(r));
    if (request_.output_fcns.empty() && request_.plot_fcns.empty())
        return false;
    return call_all(r.evaluations == 1 ? "init" : "iter", r.best_x, r.evaluations, r.best_f,
                    r.best_violation, r.step);
}

void progress_output::done(const double *x, double f, double violation, int evaluations,
                           int iterations)
{
    if (request_.display == display_level::iter)
        write(table_.done(f, violation, evaluations, iterations));
    iteration_ = iterations;
    if (!request_.output_fcns.empty() || !request_.plot_fcns.empty())
        call_all("done", x, evaluations, f, violation, 0.0);
}

bool progress_output::call_all(const char *state, const double *x, int evaluations, double f,
                               double violation, double step)
{
    // The three arguments, held for the calls and released on every way out.
    struct held {
        types::InternalType *values[3];
        ~held()
        {
            for (types::InternalType *v : values) {
                v->DecreaseRef();
                v->killMe();
            }
        }
    } args{{make_point(request_.rows, request_.cols, x),
            optim_values(evaluations, iteration_, f, violation, step, radius_),
            new types::String(scilab_host::widen(state).c_str())}};
    for (types::InternalType *v : args.values)
        v->IncreaseRef();

    scilab_function fn;
    fn.extra = {args.values[1], args.values[2]};
    bool stop = false;
    for (int kind = 0; kind < 2; ++kind) {
        const std::vector<types::Callable *> &list =
            kind == 0 ? request_.output_fcns : request_.plot_fcns;
        for (types::Callable *callable : list) {
            fn.callable = callable;
            const char *what = kind == 0 ? "OutputFcn" : "PlotFcns";
            // A plot function may have no output (as Scilab's own have);
            // an output function returns its stop value (as fminsearch
            // requires).
            const bool returns = callable->getNbOutputArgument() != 0;
            if (kind == 0 && !returns)
                asks_to_stop(nullptr, what, callable, state, evaluations);  // throws
            types::typed_list out;
            call_user(fn, args.values[0], returns ? 1 : 0, out, what, evaluations);
            struct released {
                types::typed_list &out;
                ~released()
                {
                    for (types::InternalType *v : out)
                        v->killMe();
                }
            } release_out{out};
            if (returns && asks_to_stop(out.empty() ? nullptr : out[0], what, callable, state,
                                        evaluations))
                stop = true;
        }
    }
    return stop;
}
