#include "python_views.h"

#include <complex>
#include <string>
#include <utility>
#include <vector>

#include <pybind11/numpy.h>

namespace py = pybind11;

namespace {

using tamri_frontend::value_kind;
using tamri_frontend::value_view;

std::string type_name_of(py::handle v)
{
    return Py_TYPE(v.ptr())->tp_name;
}

// An array's dimensions as the front end counts them: a 0-d array is
// 1x1, a 1-d one a column.
void shape(const py::array &a, value_view &out)
{
    const py::ssize_t ndim = a.ndim();
    out.rows = ndim == 0 ? 1 : static_cast<std::size_t>(a.shape(0));
    out.cols = ndim < 2 ? 1 : static_cast<std::size_t>(a.shape(1));
    out.numel = static_cast<std::size_t>(a.size());
    if (ndim > 2)
        for (py::ssize_t k = 0; k < ndim; ++k)
            out.dims.push_back(static_cast<std::size_t>(a.shape(k)));
}

// The numbers of an array, column after column: float64 in place when it
// is stored so (a contiguous 1-d array always is), the others converted
// exactly (integers beyond 2^53 excepted) into values the view holds.
// False for an array of anything but numbers.
bool read_numbers(const py::array &a, value_view &out, py::object &keep)
{
    const char kind = a.dtype().kind();
    out.type_name = py::str(a.dtype()).cast<std::string>();
    shape(a, out);
    if (kind == 'c') {
        const auto z =
            py::array_t<std::complex<double>, py::array::f_style | py::array::forcecast>::ensure(a);
        if (!z)
            return false;
        const std::size_t n = static_cast<std::size_t>(z.size());
        std::vector<double> values(2 * n);
        for (std::size_t k = 0; k < n; ++k) {
            values[k] = z.data()[k].real();
            values[n + k] = z.data()[k].imag();
        }
        out.kind = value_kind::complex;
        out.hold(std::move(values), true);
        return true;
    }
    if (kind != 'f' && kind != 'i' && kind != 'u' && kind != 'b')
        return false;
    const auto d = py::array_t<double, py::array::f_style | py::array::forcecast>::ensure(a);
    if (!d)
        return false;
    out.kind = kind == 'f'   ? value_kind::real
               : kind == 'b' ? value_kind::logical
                             : value_kind::integer;
    if (kind == 'f') {
        keep = d;
        out.data = d.data();
    } else {
        out.hold(std::vector<double>(d.data(), d.data() + d.size()));
    }
    return true;
}

value_view scalar(value_kind kind, double v, const char *type_name)
{
    value_view out;
    out.kind = kind;
    out.rows = out.cols = 1;
    out.hold({v});
    out.type_name = type_name;
    return out;
}

// Numbers: Python's own (bool, int, float, complex), numpy's arrays and
// scalars, and lists or tuples of numbers. False when v is none of them.
bool read_number_value(py::handle v, value_view &out, py::object &keep)
{
    PyObject *p = v.ptr();
    if (PyBool_Check(p)) {
        out = scalar(value_kind::logical, p == Py_True ? 1.0 : 0.0, "bool");
        return true;
    }
    if (PyFloat_Check(p)) {
        out = scalar(value_kind::real, PyFloat_AS_DOUBLE(p), "float");
        return true;
    }
    if (PyLong_Check(p)) {
        const double d = PyLong_AsDouble(p);
        if (d == -1.0 && PyErr_Occurred()) {
            PyErr_Clear();  // beyond a double: not a number here
            return false;
        }
        out = scalar(value_kind::real, d, "int");
        return true;
    }
    if (PyComplex_Check(p)) {
        value_view z;
        z.kind = value_kind::complex;
        z.rows = z.cols = 1;
        z.hold({PyComplex_RealAsDouble(p), PyComplex_ImagAsDouble(p)}, true);
        z.type_name = "complex";
        out = std::move(z);
        return true;
    }
    const bool listed = PyList_Check(p) || PyTuple_Check(p);
    if (!(py::isinstance<py::array>(v) || listed || py::hasattr(v, "dtype")))
        return false;
    py::array a;
    try {
        a = py::module_::import("numpy").attr("asarray")(v);
    } catch (const py::error_already_set &) {
        return false;  // ragged lists, objects numpy cannot read
    }
    value_view numbers;
    if (!read_numbers(a, numbers, keep))
        return false;
    out = std::move(numbers);
    return true;
}

}  // namespace

value_view returned_view(py::handle v, py::object &keep)
{
    value_view out;
    if (v.is_none())
        return out;  // nothing
    if (read_number_value(v, out, keep))
        return out;
    out.rows = out.cols = out.numel = 1;
    out.kind = PyUnicode_Check(v.ptr()) ? value_kind::string : value_kind::other;
    out.type_name = type_name_of(v);
    return out;
}

value_view python_views::view(py::handle given)
{
    kept_.push_back(py::reinterpret_borrow<py::object>(given));
    const py::handle v = kept_.back();
    value_view out;
    if (v.is_none()) {
        // None is Python's absent argument, as [] is the interpreters'.
        out = tamri_frontend::real_view(nullptr, 0, 0);
        out.handle = v.ptr();
        return out;
    }
    PyObject *p = v.ptr();
    if (PyUnicode_Check(p)) {
        out = tamri_frontend::string_view(v.cast<std::string>());
        out.type_name = "str";
    } else if (PyDict_Check(p)) {
        out.kind = value_kind::structure;
        out.rows = out.cols = out.numel = 1;
        out.type_name = "dict";
        for (const auto item : py::reinterpret_borrow<py::dict>(v))
            out.fields.emplace_back(py::str(item.first).cast<std::string>(), view(item.second));
    } else if ((PyList_Check(p) || PyTuple_Check(p)) && py::len(v) == 0) {
        out = tamri_frontend::real_view(nullptr, 0, 0);
        out.type_name = type_name_of(v);
    } else {
        py::object keep;
        if (read_number_value(v, out, keep)) {
            if (keep)
                kept_.push_back(keep);
        } else if (PyList_Check(p) || PyTuple_Check(p)) {
            out.kind = value_kind::cell;
            for (const py::handle e : v)
                out.elements.push_back(view(e));
            out.rows = 1;
            out.cols = out.numel = out.elements.size();
            out.type_name = type_name_of(v);
        } else if (PyCallable_Check(p)) {
            out.kind = value_kind::function;
            out.rows = out.cols = out.numel = 1;
            const char *names[] = {"__qualname__", "__name__"};
            for (const char *n : names)
                if (out.function_name.empty() && py::hasattr(v, n))
                    out.function_name = py::str(v.attr(n)).cast<std::string>();
            out.type_name = type_name_of(v);
        } else {
            out.kind = value_kind::other;
            out.rows = out.cols = out.numel = 1;
            out.type_name = type_name_of(v);
        }
    }
    out.handle = v.ptr();
    return out;
}

std::vector<pybind11::ssize_t> shape_of(pybind11::handle x0)
{
    std::vector<pybind11::ssize_t> shape;
    if (pybind11::isinstance<pybind11::array>(x0)) {
        const pybind11::array a = pybind11::reinterpret_borrow<pybind11::array>(x0);
        for (pybind11::ssize_t k = 0; k < a.ndim(); ++k)
            shape.push_back(a.shape(k));
    }
    return shape;
}
