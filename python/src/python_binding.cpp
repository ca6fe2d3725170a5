#include "python_binding.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "python_views.h"
#include "tamrimin_texts.h"

namespace py = pybind11;
namespace fe = tamri_frontend;

namespace {

const fe::dialect &words = fe::python_dialect();

// An exception raised in the user's function stays the user's (type,
// message, traceback); a note says where the run was when it came.
[[noreturn]] void rethrow_user_error(py::error_already_set &e, bool nonlcon, int evaluation)
{
    const py::object value = e.value();
    if (value && py::hasattr(value, "add_note")) {
        try {
            value.attr("add_note")(std::string(words.command) + ": " +
                                   fe::user_error(words, nonlcon, evaluation, ""));
        } catch (const py::error_already_set &) {
            // An exception that refuses notes is raised without one.
        }
    }
    throw;
}

py::object field_value(const fe::out_field &f, const std::vector<py::ssize_t> &point_shape)
{
    switch (f.kind) {
    case fe::field_kind::number:
        if (f.whole)
            return py::int_(static_cast<long long>(f.number));
        return py::float_(f.number);
    case fe::field_kind::text:
        return py::str(f.text);
    case fe::field_kind::column: {
        // A point (a column with a shape) comes in x0's shape, as x does.
        if (!f.shape.empty() && !point_shape.empty() && !f.column->empty()) {
            py::array_t<double, py::array::f_style> point(point_shape);
            std::copy(f.column->begin(), f.column->end(), point.mutable_data());
            return std::move(point);
        }
        py::array_t<double> column(static_cast<py::ssize_t>(f.column->size()));
        std::copy(f.column->begin(), f.column->end(), column.mutable_data());
        return std::move(column);
    }
    case fe::field_kind::empty:
        return py::none();
    case fe::field_kind::structure:
        return dict_of(f.fields, point_shape);
    }
    return py::none();
}

}  // namespace

py::dict dict_of(const std::vector<fe::out_field> &fields,
                 const std::vector<py::ssize_t> &point_shape)
{
    py::dict d;
    for (const fe::out_field &f : fields)
        d[py::str(f.name)] = field_value(f, point_shape);
    return d;
}

python_binding::python_binding(const fe::request &r, std::vector<py::ssize_t> shape,
                               py::tuple args)
    : r_(r), shape_(std::move(shape)), args_(std::move(args))
{
    fun_ = py::reinterpret_borrow<py::object>(python_views::value(r.fun.handle));
    if (r.nonlcon.given())
        nonlcon_ = py::reinterpret_borrow<py::object>(python_views::value(r.nonlcon.handle));
}

py::array_t<double> python_binding::point(const double *values) const
{
    // Column after column, as the front end holds it.
    py::array_t<double, py::array::f_style> x(shape_);
    std::memcpy(x.mutable_data(), values, sizeof(double) * r_.x0.size());
    return std::move(x);
}

double python_binding::objective(const py::object &x, int evaluation)
{
    py::object out;
    try {
        out = fun_(x, *args_);
    } catch (py::error_already_set &e) {
        rethrow_user_error(e, false, evaluation);
    }
    // The common case needs no view (numpy's float64 is a float).
    if (PyFloat_Check(out.ptr()))
        return PyFloat_AS_DOUBLE(out.ptr());
    py::object keep;
    return fe::objective_value(returned_view(out, keep), r_, words, evaluation);
}

void python_binding::constraints(const py::object &x, int evaluation, int expected_c,
                                 int expected_ceq)
{
    py::object out;
    try {
        out = nonlcon_(x);
    } catch (py::error_already_set &e) {
        rethrow_user_error(e, true, evaluation);
    }
    // (c, ceq), or c alone.
    py::object c = out, ceq = py::none();
    if (PyTuple_Check(out.ptr()) && py::len(out) == 2) {
        c = out[py::int_(0)];
        ceq = out[py::int_(1)];
    }
    py::object keep_c, keep_ceq;
    const fe::value_view none = fe::real_view(nullptr, 0, 0);
    fe::constraint_values(c.is_none() ? none : returned_view(c, keep_c), false, expected_c, r_,
                          words, evaluation, c_);
    fe::constraint_values(ceq.is_none() ? none : returned_view(ceq, keep_ceq), true, expected_ceq,
                          r_, words, evaluation, ceq_);
}

void python_binding::first(const double *x, double &f, std::vector<double> &c,
                           std::vector<double> &ceq)
{
    if (PyErr_CheckSignals() != 0)
        throw py::error_already_set();
    const py::object p = point(x);
    f = objective(p, 1);
    c.clear();
    ceq.clear();
    if (nonlcon_) {
        constraints(p, 1, -1, -1);
        c = c_;
        ceq = ceq_;
    }
}

void python_binding::at(const double *x, int evaluation, double &f, double *c, double *ceq)
{
    // Ctrl-C between the user's calls ends the run here, as one inside
    // them does (KeyboardInterrupt raised there).
    if (PyErr_CheckSignals() != 0)
        throw py::error_already_set();
    const py::object p = point(x);
    f = objective(p, evaluation);
    if (!nonlcon_)
        return;
    constraints(p, evaluation, r_.problem.nonlinear, r_.problem.nonlinear_eq);
    std::copy(c_.begin(), c_.end(), c);
    std::copy(ceq_.begin(), ceq_.end(), ceq);
}

bool python_binding::monitors(const char *state, const double *x,
                              const fe::progress_values &values)
{
    const py::object p = point(x);
    const py::dict v = dict_of(fe::optim_values(values));
    bool stop = false;
    for (int kind = 0; kind < 2; ++kind) {
        const bool plot = kind == 1;
        for (const fe::function_ref &f : plot ? r_.plot_fcns : r_.output_fcns) {
            const py::handle fn = python_views::value(f.handle);
            const py::object out = fn(p, v, state);
            py::object keep;
            std::string name = py::hasattr(fn, "__qualname__")
                                   ? py::str(fn.attr("__qualname__")).cast<std::string>()
                                   : std::string(py::str(fn));
            if (fe::stop_value(returned_view(out, keep), plot, name, state, values.evaluations,
                               words))
                stop = true;
        }
    }
    return stop;
}

void python_binding::print(const std::string &text)
{
    const py::object out = py::module_::import("sys").attr("stdout");
    out.attr("write")(text);
    out.attr("flush")();
}
