#include "scilab_binding.h"

#include <cstring>

#include "run_interrupt.h"
#include "scilab_outputs.h"
#include "scilab_view.h"
#include "tamrimin_texts.h"

namespace {

using tamri_frontend::refusal;
using tamri_frontend::refusal_kind;

void release(types::typed_list &out)
{
    for (types::InternalType *v : out)
        if (v != nullptr)
            v->killMe();
    out.clear();
}

// Releases a list of values on every way out.
struct released_list {
    types::typed_list &values;
    ~released_list() { release(values); }
};

}  // namespace

types::Double *make_point(std::size_t rows, std::size_t cols, const double *values)
{
    double *data = nullptr;
    types::Double *x = new types::Double(static_cast<int>(rows), static_cast<int>(cols), &data);
    std::memcpy(data, values, sizeof(double) * rows * cols);
    return x;
}

scilab_binding::~scilab_binding()
{
    release(out_);
    if (x_ != nullptr) {
        x_->DecreaseRef();
        x_->killMe();
    }
}

types::Double *scilab_binding::point(const double *x)
{
    // A function that kept its argument (in a global, say) holds a
    // reference: that variable must not change, so a new one is made.
    if (x_ != nullptr && x_->getRef() > 1) {
        x_->DecreaseRef();
        x_->killMe();
        x_ = nullptr;
    }
    if (x_ == nullptr) {
        x_ = make_point(r_.rows, r_.cols, x);
        x_->IncreaseRef();
    } else {
        std::memcpy(x_->getReal(), x, sizeof(double) * r_.x0.size());
    }
    return x_;
}

void scilab_binding::call(const tamri_frontend::function_ref &fn, types::InternalType *x, int lhs,
                          const std::string &who, int evaluation)
{
    types::typed_list in;
    in.reserve(1 + fn.extra.size());
    in.push_back(x);
    for (const void *v : fn.extra)
        in.push_back(value_of(v));
    // Held while the function runs: it may clear the variables that name
    // them.
    for (types::InternalType *v : in)
        v->IncreaseRef();
    const scilab_host::call_end end = scilab_host::call_function(callable_of(fn.handle), in, lhs, out_);
    for (types::InternalType *v : in)
        v->DecreaseRef();
    if (!end.ok) {
        release(out_);
        // It failed after SIGINT (a tamrimin inside it was interrupted):
        // this run is interrupted too.
        interrupt_watch::check();
        if (end.aborted)
            throw run_aborted{};
        throw refusal(tamri_frontend::say(d_, tamri_frontend::text_id::user_error,
                                          {who, std::to_string(evaluation), end.message}),
                      refusal_kind::run);
    }
    if (static_cast<int>(out_.size()) < lhs) {
        release(out_);
        throw refusal(who + " gave too few outputs at evaluation " + std::to_string(evaluation) +
                          ".",
                      refusal_kind::run);
    }
}

double scilab_binding::objective(int evaluation)
{
    call(r_.fun, x_, 1, d_.argument[0], evaluation);
    const released_list done{out_};
    return tamri_frontend::objective_value(scilab_view(out_[0]), r_, d_, evaluation);
}

void scilab_binding::constraints(int evaluation, int expected_c, int expected_ceq)
{
    const int lhs = r_.nonlcon.outputs == 1 ? 1 : 2;
    call(r_.nonlcon, x_, lhs, d_.argument[8], evaluation);
    const released_list done{out_};
    tamri_frontend::constraint_values(scilab_view(out_[0]), false, expected_c, r_, d_, evaluation,
                                      c_);
    if (lhs == 2)
        tamri_frontend::constraint_values(scilab_view(out_[1]), true, expected_ceq, r_, d_,
                                          evaluation, ceq_);
    else
        ceq_.clear();
}

void scilab_binding::first(const double *x, double &f, std::vector<double> &c,
                           std::vector<double> &ceq)
{
    interrupt_watch::check();
    point(x);
    f = objective(1);
    c.clear();
    ceq.clear();
    if (!r_.nonlcon.given())
        return;
    constraints(1, -1, -1);
    c = c_;
    ceq = ceq_;
}

void scilab_binding::at(const double *x, int evaluation, double &f, double *c, double *ceq)
{
    interrupt_watch::check();
    point(x);
    f = objective(evaluation);
    if (!r_.nonlcon.given())
        return;
    constraints(evaluation, r_.problem.nonlinear, r_.problem.nonlinear_eq);
    if (!c_.empty())
        std::memcpy(c, c_.data(), sizeof(double) * c_.size());
    if (!ceq_.empty())
        std::memcpy(ceq, ceq_.data(), sizeof(double) * ceq_.size());
}

bool scilab_binding::monitors(const char *state, const double *x,
                              const tamri_frontend::progress_values &values)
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
    } args{{make_point(r_.rows, r_.cols, x),
            make_struct(tamri_frontend::optim_values(values)),
            new types::String(scilab_host::widen(state).c_str())}};
    for (types::InternalType *v : args.values)
        v->IncreaseRef();

    bool stop = false;
    for (int kind = 0; kind < 2; ++kind) {
        const bool plot = kind == 1;
        for (const tamri_frontend::function_ref &ref : plot ? r_.plot_fcns : r_.output_fcns) {
            tamri_frontend::function_ref fn = ref;
            fn.extra = {args.values[1], args.values[2]};
            types::Callable *callable = callable_of(fn.handle);
            const std::string name = scilab_host::narrow(callable->getName());
            // A plot function may have no output (as Scilab's own have);
            // an output function returns its stop value (as fminsearch
            // requires).
            const bool returns = callable->getNbOutputArgument() != 0;
            if (!plot && !returns)
                tamri_frontend::stop_value(tamri_frontend::value_view(), false, name, state,
                                           values.evaluations, d_);  // throws
            call(fn, args.values[0], returns ? 1 : 0, plot ? "PlotFcns" : "OutputFcn",
                 values.evaluations);
            const released_list done{out_};
            if (returns &&
                tamri_frontend::stop_value(scilab_view(out_.empty() ? nullptr : out_[0]), plot,
                                           name, state, values.evaluations, d_))
                stop = true;
        }
    }
    return stop;
}

void scilab_binding::print(const std::string &text)
{
    if (!text.empty())
        scilabForcedWrite(text.c_str());
}
