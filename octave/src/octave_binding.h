// What a tamrimin run needs of Octave: fun and nonlcon called at points
// shaped like x0, the output and plot functions called as fminsearch
// calls them, the console. What they return is read by the front-end
// library, which words every refusal.
#ifndef TAMRI_OCTAVE_BINDING_H
#define TAMRI_OCTAVE_BINDING_H

#include <vector>

#include <octave/oct.h>
#include <octave/interpreter.h>

#include "tamrimin_run.h"

class octave_binding : public tamri_frontend::tamrimin_binding {
public:
    // fun and nonlcon as the request names them, found (a name made a
    // handle); throws refusal for a name that names no function.
    octave_binding(octave::interpreter &interp, const tamri_frontend::request &r);

    void first(const double *x, double &f, std::vector<double> &c,
               std::vector<double> &ceq) override;
    void at(const double *x, int evaluation, double &f, double *c, double *ceq) override;
    bool monitors(const char *state, const double *x,
                  const tamri_frontend::progress_values &values) override;
    void print(const std::string &text) override;

    // An array shaped like x0 holding values.
    NDArray point(const double *values) const;

private:
    double objective(const octave_value &x, int evaluation);
    // c and ceq into the vectors, as many as the first evaluation gave
    // (expected < 0: as many as they are).
    void constraints(const octave_value &x, int evaluation, int expected_c, int expected_ceq);

    octave::interpreter &interp_;
    const tamri_frontend::request &r_;
    dim_vector shape_;
    octave_value fun_, nonlcon_;
    std::vector<octave_value> output_fcns_, plot_fcns_;
    std::vector<double> c_, ceq_;
    int nonlcon_outputs_ = 2;
};

#endif
