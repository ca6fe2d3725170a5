// What a tamri.minimize run needs of Python: fun called as fun(x, *args)
// and the constraints as nonlcon(x) -> (c, ceq) (tamri/__init__.py
// gathers the user's constraints into it) at points shaped like x0, the
// output functions as f(x, optimValues, state), the console (sys.stdout).
// What they return is read by the front-end library. An exception raised
// in them is Python's error_already_set: it goes through the layer, which
// ends the run and frees what it holds, and out of the module as the
// user's own.
#ifndef TAMRI_PYTHON_BINDING_H
#define TAMRI_PYTHON_BINDING_H

#include <vector>

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include "tamrimin_run.h"

class python_binding : public tamri_frontend::tamrimin_binding {
public:
    // shape: x0's, which every point keeps; args: fun's extra arguments.
    python_binding(const tamri_frontend::request &r, std::vector<pybind11::ssize_t> shape,
                   pybind11::tuple args);

    void first(const double *x, double &f, std::vector<double> &c,
               std::vector<double> &ceq) override;
    void at(const double *x, int evaluation, double &f, double *c, double *ceq) override;
    bool monitors(const char *state, const double *x,
                  const tamri_frontend::progress_values &values) override;
    void print(const std::string &text) override;

    // A new array shaped like x0 holding values.
    pybind11::array_t<double> point(const double *values) const;
    const std::vector<pybind11::ssize_t> &shape() const { return shape_; }

private:
    double objective(const pybind11::object &x, int evaluation);
    // c and ceq into c_ and ceq_, as many as the first evaluation gave
    // (expected < 0: as many as they are).
    void constraints(const pybind11::object &x, int evaluation, int expected_c, int expected_ceq);

    const tamri_frontend::request &r_;
    std::vector<pybind11::ssize_t> shape_;
    pybind11::tuple args_;
    pybind11::object fun_, nonlcon_;
    std::vector<double> c_, ceq_;
};

// A list of the front end's output fields as a dict: numbers as float,
// columns as 1-d arrays (a point in point_shape, x0's), [] as None,
// structures as dicts.
pybind11::dict dict_of(const std::vector<tamri_frontend::out_field> &fields,
                       const std::vector<pybind11::ssize_t> &point_shape = {});

#endif
