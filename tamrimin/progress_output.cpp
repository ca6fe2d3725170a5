// Display "iter" lines and the calls of output and plot functions.
#include "progress_output.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "user_functions.h"

namespace {

void write(const char *text)
{
    scilabForcedWrite(text);
}

// v in a column of 12 with `digits` significant digits; NaN and
// infinities as Scilab writes them (Nan, Inf, -Inf), as in the summary.
std::string column(double v, int digits)
{
    char text[40];
    if (std::isnan(v))
        std::snprintf(text, sizeof text, "%12s", "Nan");
    else if (std::isinf(v))
        std::snprintf(text, sizeof text, "%12s", v > 0 ? "Inf" : "-Inf");
    else
        std::snprintf(text, sizeof text, "%12.*g", digits, v);
    return text;
}

// A line of the "iter" table: the method's iteration (builds of its
// linear models), the evaluations so far, the best point's objective and
// violation, and the trust-region radius.
void iter_line(int iteration, int evaluations, double f, double violation, double radius)
{
    char numbers[32];
    std::snprintf(numbers, sizeof numbers, "%11d %11d", iteration, evaluations);
    const std::string line = std::string(numbers) + "  " + column(f, 7) + "  " +
                             column(violation, 4) + "  " + column(radius, 4) + "\n";
    write(line.c_str());
}

types::Double *scalar(double v)
{
    return new types::Double(v);
}

// optimValues of fminsearch's protocol, with the constraint violation, the
// step length and the method's trust-region radius besides.
types::Struct *optim_values(int evaluations, double f, double violation, double step,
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
    s->set(L"iteration", scalar(evaluations - 1));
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

bool progress_output::after(const cobyla::progress_report &r)
{
    radius_ = r.rho;
    if (request_.display == display_level::iter)
        table_line(r);
    if (request_.output_fcns.empty() && request_.plot_fcns.empty())
        return false;
    return call_all(r.evaluations == 1 ? "init" : "iter", r.best_x, r.evaluations, r.best_f,
                    r.best_violation, r.step);
}

// The "iter" table stays short on a long run: a line at the start, at
// each new radius (the run's stages, some ten to twenty), and every
// `every` evaluations within a long stage, then the last evaluation's.
void progress_output::table_line(const cobyla::progress_report &r)
{
    constexpr int every = 100;
    if (r.evaluations == 1)
        write("\n  Iteration  Func-count     Best f(x)     Violation        Radius\n");
    last_ = {r.iteration, r.evaluations, r.best_f, r.best_violation, r.rho};
    if (r.evaluations == 1 || r.rho != shown_radius_ || r.evaluations - shown_at_ >= every) {
        iter_line(r.iteration, r.evaluations, r.best_f, r.best_violation, r.rho);
        shown_radius_ = r.rho;
        shown_at_ = r.evaluations;
    }
}

void progress_output::done(const double *x, double f, double violation, int evaluations)
{
    if (request_.display == display_level::iter && last_.evaluations > shown_at_)
        iter_line(last_.iteration, last_.evaluations, last_.f, last_.violation, last_.radius);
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
            optim_values(evaluations, f, violation, step, radius_),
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
