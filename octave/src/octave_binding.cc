#include "octave_binding.h"

#include <algorithm>

#include <octave/ov-fcn-handle.h>
#include <octave/ov-struct.h>
#include <octave/ov-usr-fcn.h>
#include <octave/pt-misc.h>
#include <octave/quit.h>

#include "octave_views.h"

namespace {

namespace fe = tamri_frontend;

const fe::dialect &words = fe::octave_dialect();

// A function given by name, as a handle; refused when it names none.
octave_value found(octave::interpreter &interp, const fe::function_ref &f, const char *where)
{
    if (f.by_name.empty())
        return f.handle == nullptr ? octave_value() : octave_views::value(f.handle);
    const octave_value h = interp.feval("str2func", octave_value(f.by_name), 1)(0);
    if (h.fcn_handle_value()->function_value() == nullptr)
        throw fe::missing_function(words, where, f.by_name);
    return h;
}

// An error raised in the user's function says where it came from; its
// identifier and stack stay the user's, so that try/catch finds them.
[[noreturn]] void rethrow_user_error(octave::interpreter &interp,
                                     octave::execution_exception &e, bool nonlcon,
                                     int evaluation)
{
    e.set_message(std::string(words.command) + ": " +
                  fe::user_error(words, nonlcon, evaluation, e.message()));
    interp.get_error_system().save_exception(e);
    throw;
}

// Whether e is the error of a function of outputs [c, ceq] that did not
// set ceq: such a function returns c only, as one declaring c alone does.
bool ceq_not_set(const octave_value &fn, const octave::execution_exception &e)
{
    octave_fcn_handle *fh = fn.fcn_handle_value();
    octave_user_function *u = fh == nullptr ? nullptr : fh->user_function_value();
    octave::tree_parameter_list *outputs = u == nullptr ? nullptr : u->return_list();
    if (outputs == nullptr)
        return false;
    const std::list<std::string> names = outputs->variable_names();
    if (names.size() != 2)
        return false;
    const std::string undefined = "'" + names.back() + "' undefined";
    return e.message().compare(0, undefined.size(), undefined) == 0;
}

octave_value fields_value(const std::vector<fe::out_field> &fields);

octave_value field_value(const fe::out_field &f)
{
    switch (f.kind) {
    case fe::field_kind::number:
        return octave_value(f.number);
    case fe::field_kind::text:
        return octave_value(f.text);
    case fe::field_kind::column: {
        const octave_idx_type rows = static_cast<octave_idx_type>(f.column->size());
        if (rows == 0)
            return octave_value(Matrix(0, 1));
        if (!f.shape.empty()) {
            dim_vector shape;
            shape.resize(static_cast<int>(f.shape.size()));
            for (std::size_t k = 0; k < f.shape.size(); ++k)
                shape(static_cast<int>(k)) = static_cast<octave_idx_type>(f.shape[k]);
            NDArray point(shape);
            std::copy(f.column->begin(), f.column->end(), point.fortran_vec());
            return octave_value(point);
        }
        ColumnVector column(rows);
        std::copy(f.column->begin(), f.column->end(), column.fortran_vec());
        return octave_value(column);
    }
    case fe::field_kind::empty:
        return octave_value(Matrix());
    case fe::field_kind::structure:
        return fields_value(f.fields);
    }
    return octave_value();
}

octave_value fields_value(const std::vector<fe::out_field> &fields)
{
    octave_scalar_map m;
    for (const fe::out_field &f : fields)
        m.assign(f.name, field_value(f));
    return octave_value(m);
}

}  // namespace

octave_value struct_of(const std::vector<fe::out_field> &fields)
{
    return fields_value(fields);
}

octave_binding::octave_binding(octave::interpreter &interp, const fe::request &r)
    : interp_(interp), r_(r)
{
    if (r.dims.empty())
        shape_ = dim_vector(static_cast<octave_idx_type>(r.rows),
                            static_cast<octave_idx_type>(r.cols));
    else {
        shape_.resize(static_cast<int>(r.dims.size()));
        for (std::size_t k = 0; k < r.dims.size(); ++k)
            shape_(static_cast<int>(k)) = static_cast<octave_idx_type>(r.dims[k]);
    }
    fun_ = found(interp, r.fun, words.argument[0]);
    nonlcon_ = found(interp, r.nonlcon, words.argument[8]);
    nonlcon_outputs_ = r.nonlcon.outputs;
    for (const fe::function_ref &f : r.output_fcns)
        output_fcns_.push_back(octave_views::value(f.handle));
    for (const fe::function_ref &f : r.plot_fcns)
        plot_fcns_.push_back(octave_views::value(f.handle));
}

NDArray octave_binding::point(const double *values) const
{
    NDArray x(shape_);
    std::copy(values, values + r_.x0.size(), x.fortran_vec());
    return x;
}

double octave_binding::objective(const octave_value &x, int evaluation)
{
    octave_value_list out;
    try {
        out = interp_.feval(fun_, octave_value_list(x), 1);
    } catch (octave::execution_exception &e) {
        rethrow_user_error(interp_, e, false, evaluation);
    }
    const octave_value v = out.length() > 0 ? out(0) : octave_value();
    // The common case needs no view.
    if (v.is_real_scalar() && v.is_double_type())
        return v.double_value();
    return fe::objective_value(returned_view(v), r_, words, evaluation);
}

void octave_binding::constraints(const octave_value &x, int evaluation, int expected_c,
                                 int expected_ceq)
{
    octave_value_list out;
    try {
        try {
            out = interp_.feval(nonlcon_, octave_value_list(x), nonlcon_outputs_);
        } catch (octave::execution_exception &e) {
            // Found at the first evaluation, and asked of it again.
            if (!(evaluation == 1 && nonlcon_outputs_ == 2 && ceq_not_set(nonlcon_, e)))
                throw;
            interp_.recover_from_exception();
            nonlcon_outputs_ = 1;
            out = interp_.feval(nonlcon_, octave_value_list(x), 1);
        }
    } catch (octave::execution_exception &e) {
        rethrow_user_error(interp_, e, true, evaluation);
    }
    // A function of one output, or one that returned only c, has no
    // equalities.
    const octave_value c = out.length() > 0 ? out(0) : octave_value();
    const octave_value ceq = out.length() > 1 && out(1).is_defined() ? out(1) : octave_value(Matrix());
    fe::constraint_values(returned_view(c), false, expected_c, r_, words, evaluation, c_);
    fe::constraint_values(returned_view(ceq), true, expected_ceq, r_, words, evaluation, ceq_);
}

void octave_binding::first(const double *x, double &f, std::vector<double> &c,
                           std::vector<double> &ceq)
{
    const octave_value p(point(x));
    f = objective(p, 1);
    c.clear();
    ceq.clear();
    if (nonlcon_.is_defined()) {
        constraints(p, 1, -1, -1);
        c = c_;
        ceq = ceq_;
    }
}

void octave_binding::at(const double *x, int evaluation, double &f, double *c, double *ceq)
{
    // Ctrl-C between the user's calls ends the run here, as one inside
    // them does.
    octave_quit();
    const octave_value p(point(x));
    f = objective(p, evaluation);
    if (!nonlcon_.is_defined())
        return;
    constraints(p, evaluation, static_cast<int>(r_.problem.nonlinear),
                static_cast<int>(r_.problem.nonlinear_eq));
    std::copy(c_.begin(), c_.end(), c);
    std::copy(ceq_.begin(), ceq_.end(), ceq);
}

bool octave_binding::monitors(const char *state, const double *x,
                              const fe::progress_values &values)
{
    octave_value_list args(3);
    args(0) = point(x);
    args(1) = fields_value(fe::optim_values(values));
    args(2) = state;
    bool stop = false;
    for (int kind = 0; kind < 2; ++kind) {
        const bool plot = kind == 1;
        for (const octave_value &fn : plot ? plot_fcns_ : output_fcns_) {
            // A plot function need not return anything; an output function
            // returns its stop value.
            const octave_value_list out = interp_.feval(fn, args, plot ? 0 : 1);
            const octave_value v = out.length() > 0 ? out(0) : octave_value();
            if (fe::stop_value(returned_view(v), plot, fn.fcn_handle_value()->fcn_name(), state,
                               values.evaluations, words))
                stop = true;
        }
    }
    return stop;
}

void octave_binding::print(const std::string &text)
{
    octave_stdout << text;
    octave_stdout.flush();
}
