// The user's objective and nonlinear constraints, evaluated in Octave.
#ifndef TAMRI_OCTAVE_USER_FUNCTIONS_H
#define TAMRI_OCTAVE_USER_FUNCTIONS_H

#include <string>
#include <vector>

#include <octave/interpreter.h>

#include "run_request.h"

// Why a run must end in an error that names tamrimin: a user's function
// gave what cannot be used. message is the whole sentence after
// "tamrimin: ". An error raised inside the user's function is not one of
// these: it reaches the user as Octave reports it.
struct run_failure {
    std::string message;
};

// "a 2x3 double array", "a 1x1 cell array", ... for messages.
std::string described(const octave_value &v);

// An array shaped like x0 holding values.
NDArray make_point(const run_request &request, const double *values);

// Evaluates fun and nonlcon at points shaped like x0: fun first, then
// nonlcon at the same point, each called once.
class user_functions {
public:
    user_functions(octave::interpreter &interp, const run_request &request)
        : interp_(interp), request_(request)
    {
    }

    // The first evaluation, which also sets how many values c and ceq
    // have from now on.
    void first(const double *x, double &f, std::vector<double> &c, std::vector<double> &ceq);
    // A later one: c and ceq have the sizes of the first.
    void at(const double *x, int evaluation, double &f, double *c, double *ceq);

    int nonlinear() const { return nonlinear_; }
    int nonlinear_eq() const { return nonlinear_eq_; }

private:
    double objective(const octave_value &x, int evaluation);
    // Fills c and ceq, or (first evaluation) the vectors that count them.
    void constraints(const octave_value &x, int evaluation, double *c, double *ceq,
                     std::vector<double> *c_first, std::vector<double> *ceq_first);

    octave::interpreter &interp_;
    const run_request &request_;
    int nonlinear_ = 0;
    int nonlinear_eq_ = 0;
};

#endif
