// The extension behind tamri.minimize (tamri/__init__.py), which hands it
// the call with the user's conventions already read into the front end's
// arguments:
//
//   _tamri.run(fun, x0, args, A, b, Aeq, beq, lb, ub, nonlcon, options)
//       -> dict(x, fun, status, success, message, nfev, nit, maxcv,
//               output, multipliers)
//   _tamri.defaults() -> dict of the options and their defaults
//   _tamri.ms_* -> tamri.multistart's rules and records (multistart_records.cpp)
//
// Everything else is the front-end library's: the checks, the run, the
// texts. A refusal is the exception the Python dialect names for it; an
// exception raised in the user's functions comes out as raised, after the
// layer has ended the run (and, with a journal, left it ready to resume).
#include <exception>
#include <string>
#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "nonfinite_value.h"
#include "python_binding.h"
#include "python_views.h"
#include "tamrimin_request.h"
#include "tamrimin_run.h"
#include "tamrimin_texts.h"

namespace py = pybind11;
namespace fe = tamri_frontend;

namespace {

const fe::dialect &words = fe::python_dialect();

[[noreturn]] void fail(const fe::refusal &r)
{
    const std::string id = r.identifier(words);
    PyObject *type = id == "RuntimeError" ? PyExc_RuntimeError : PyExc_ValueError;
    PyErr_SetString(type, (std::string(words.command) + ": " + r.text()).c_str());
    throw py::error_already_set();
}

py::dict defaults()
{
    py::dict d;
    for (const fe::option_default &o : fe::option_defaults(false)) {
        switch (o.kind) {
        case fe::default_kind::empty:
            d[o.name] = py::none();
            break;
        case fe::default_kind::number:
            d[o.name] = o.number;
            break;
        case fe::default_kind::text:
            d[o.name] = o.text;
            break;
        case fe::default_kind::truth:
            d[o.name] = o.number != 0.0;
            break;
        }
    }
    return d;
}

py::dict run(py::object fun, py::object x0, py::tuple args, py::object a, py::object b,
             py::object a_eq, py::object b_eq, py::object lb, py::object ub, py::object nonlcon,
             py::object options)
{
    python_views views;
    fe::tamrimin_arguments call;
    call.given = 10;
    const py::object given[10] = {fun, x0, a, b, a_eq, b_eq, lb, ub, nonlcon, options};
    for (int k = 0; k < 10; ++k)
        call.values[k] = views.view(given[k]);

    fe::request r;
    fe::run_progress seen;
    try {
        r = fe::read_tamrimin(call, words, true);
        // x keeps x0's shape; a number or a list is a 1-d array.
        std::vector<py::ssize_t> shape = shape_of(x0);
        if (shape.empty() || r.x0.size() != static_cast<std::size_t>(py::array(x0).size()))
            shape = {static_cast<py::ssize_t>(r.x0.size())};
        python_binding binding(r, shape, args);
        const tamri::solution s = fe::run_tamrimin(r, binding, words, seen);
        py::dict out;
        out["x"] = binding.point(s.x.data());
        out["fun"] = s.f;
        out["status"] = tamri::to_int(s.exitflag);
        out["success"] = fe::ended_well(s);
        out["message"] = fe::verdict(r, s);
        out["nfev"] = s.evaluations;
        out["nit"] = s.iterations;
        out["maxcv"] = s.violation;
        out["output"] = dict_of(fe::output_fields(r, s), binding.shape());
        out["multipliers"] = dict_of(fe::lambda_fields(s));
        return out;
    } catch (py::error_already_set &e) {
        // Back in Python the user learns how far an interrupted run had
        // come; with a journal, the same call resumes it.
        if (e.matches(PyExc_KeyboardInterrupt) && py::hasattr(e.value(), "add_note"))
            e.value().attr("add_note")(std::string(words.command) + ": " +
                                       fe::interrupted(r, seen, words));
        throw;
    } catch (...) {
        const std::exception_ptr e = std::current_exception();
        fe::refusal said("the run failed for an unknown reason", fe::refusal_kind::run);
        try {
            said = fe::run_refusal(e, r, words);
        } catch (...) {
        }
        fail(said);
    }
}

}  // namespace

// tamri.multistart's part (multistart_records.cpp).
void add_multistart(py::module_ &m);

PYBIND11_MODULE(_tamri, m)
{
    m.doc() = "The compiled part of tamri: tamri.minimize and tamri.multistart call it.";
    m.def("run", &run, py::arg("fun"), py::arg("x0"), py::arg("args"), py::arg("A"),
          py::arg("b"), py::arg("Aeq"), py::arg("beq"), py::arg("lb"), py::arg("ub"),
          py::arg("nonlcon"), py::arg("options"),
          "Runs tamrimin's method on the problem as tamri.minimize hands it over.");
    m.def("defaults", &defaults, "The options tamri.minimize honours, with their defaults.");
    add_multistart(m);
}
