// Python's values seen by the front-end library: a float64 array through
// a pointer to its data (a column-major copy when it has more than one
// dimension and is not stored that way), other numbers converted exactly,
// a 1-d array as a column, str as a string, dict as a struct (its keys in
// order), a list or tuple of anything but numbers as a cell, a callable
// as a function whose handle is the object itself. The views hold on to
// what they show for as long as this object lives.
#ifndef TAMRI_PYTHON_VIEWS_H
#define TAMRI_PYTHON_VIEWS_H

#include <deque>
#include <vector>

#include <pybind11/pybind11.h>

#include "value_view.h"

class python_views {
public:
    tamri_frontend::value_view view(pybind11::handle v);

    // The object behind a view's handle.
    static pybind11::handle value(const void *handle)
    {
        return pybind11::handle(static_cast<PyObject *>(const_cast<void *>(handle)));
    }

private:
    std::deque<pybind11::object> kept_;
};

// The view of a value a user's function returned: numbers only are read;
// keep holds what the view points into, and must outlive it.
tamri_frontend::value_view returned_view(pybind11::handle v, pybind11::object &keep);

// x0's dimensions when it is a numpy array, for the points handed back in
// its shape; empty otherwise (a list or a number: a 1-d result).
std::vector<pybind11::ssize_t> shape_of(pybind11::handle x0);

#endif
