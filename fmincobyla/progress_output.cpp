// Display "iter" lines and the calls of output and plot functions.
#include "progress_output.h"

#include <cstdio>
#include <string>

#include "user_functions.h"

namespace {

void write(const char *text)
{
    scilabForcedWrite(text);
}

void iter_line(const cobyla::progress_report &r)
{
    char line[160];
    // The header goes out with evaluation 1 only, so it appears once, above the first row. The
    // rows show the values of the evaluation just made, whereas output and plot functions are
    // handed the best point so far.
    if (r.evaluations == 1)
        write("\n  Func-count          f(x)     Violation          Step\n");
    std::snprintf(line, sizeof line, "%12d  %12.7g  %12.4g  %12.4g\n", r.evaluations, r.f,
                  r.violation, r.step);
    write(line);
}

types::Double *scalar(double v)
{
    return new types::Double(v);
}

// optimValues of fminsearch's protocol, with the constraint violation and
// the step length besides.
types::Struct *optim_values(int evaluations, double f, double violation, double step)
{
    types::Struct *values = new types::Struct(1, 1);
    const wchar_t *names[] = {L"funccount", L"fval", L"iteration", L"constrviolation",
                              L"stepsize"};
    for (const wchar_t *name : names)
        values->addField(name);
    types::SingleStruct *s = values->get(0);
    s->set(L"funccount", scalar(evaluations));
    s->set(L"fval", scalar(f));
    // Counts from 0: the first evaluation has funccount 1 and iteration 0.
    s->set(L"iteration", scalar(evaluations - 1));
    s->set(L"constrviolation", scalar(violation));
    s->set(L"stepsize", scalar(step));
    return values;
}

// True when v, a function's output, asks to stop.
bool asks_to_stop(types::InternalType *v)
{
    if (v->isBool())
        return v->getAs<types::Bool>()->getSize() > 0 && v->getAs<types::Bool>()->get(0) != 0;
    if (v->isDouble())
        return v->getAs<types::Double>()->getSize() > 0 && v->getAs<types::Double>()->get(0) != 0;
    return false;
}

}  // namespace

bool progress_output::active() const
{
    return request_.display == display_level::iter || !request_.output_fcns.empty() ||
           !request_.plot_fcns.empty();
}

// True asks for the run to end. The table line is printed before the user's functions are called,
// and display alone never stops a run.
bool progress_output::after(const cobyla::progress_report &r)
{
    if (request_.display == display_level::iter)
        iter_line(r);
    if (request_.output_fcns.empty() && request_.plot_fcns.empty())
        return false;
    return call_all(r.evaluations == 1 ? "init" : "iter", r.best_x, r.evaluations, r.best_f,
                    r.best_violation, r.step);
}

void progress_output::done(const double *x, double f, double violation, int evaluations)
{
    // The run is already over, so what the functions answer to "done" is ignored, and the step is
    // given as 0.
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
            // killMe() frees only a value that nobody references, so the reference taken below has
            // to be given back first.
            for (types::InternalType *v : values) {
                v->DecreaseRef();
                v->killMe();
            }
        }
    } args{{make_point(request_.rows, request_.cols, x),
            optim_values(evaluations, f, violation, step),
            new types::String(scilab_host::widen(state).c_str())}};
    // Without a reference of our own, the first call's cleanup could free arguments that the next
    // function still needs, or the killMe() on a result could when a function returns one of its
    // arguments.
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
            // A function declared without outputs is called for none; out then stays empty and
            // cannot ask to stop.
            const int lhs = callable->getNbOutputArgument() == 0 ? 0 : 1;
            types::typed_list out;
            call_user(fn, args.values[0], lhs, out, kind == 0 ? "OutputFcn" : "PlotFcns",
                      evaluations);
            // No early exit: the remaining functions still see this state after one has asked to
            // stop.
            if (!out.empty() && asks_to_stop(out[0]))
                stop = true;
            for (types::InternalType *v : out)
                v->killMe();
        }
    }
    return stop;
}
