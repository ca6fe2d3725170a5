// A tamrimin run for every interpreter: the checks the layer cannot word
// for the user, the journal's checks before any evaluation, the first
// evaluation (which sets nonlcon's counts), the solver, Display "iter"'s
// table and the output and plot functions. The binding supplies only
// what needs its interpreter: calling the user's functions and printing.
#ifndef TAMRI_FRONTEND_TAMRIMIN_RUN_H
#define TAMRI_FRONTEND_TAMRIMIN_RUN_H

#include <string>
#include <vector>

#include <tamri/cobyla.hpp>

#include "dialect.h"
#include "tamrimin_request.h"
#include "tamrimin_texts.h"

namespace tamri_frontend {

class tamrimin_binding {
public:
    virtual ~tamrimin_binding() = default;
    // The first evaluation at x: f, and c and ceq as many as nonlcon
    // returned (none without one).
    virtual void first(const double *x, double &f, std::vector<double> &c,
                       std::vector<double> &ceq) = 0;
    // A later one: c and ceq have the first one's sizes.
    virtual void at(const double *x, int evaluation, double &f, double *c, double *ceq) = 0;
    // Calls the output functions (then the plot functions) with the
    // point, its values and the state ("init", "iter", "done"); true when
    // one asked to stop. Called only when the request has some.
    virtual bool monitors(const char *state, const double *x, const progress_values &values) = 0;
    // Prints text on the interpreter's console.
    virtual void print(const std::string &text) = 0;
};

// Runs the request; seen tells how far it came (for an interrupt's
// message). Throws what the layer, the binding and the checks throw:
// run_refusal() words them.
tamri::solution run_tamrimin(request &r, tamrimin_binding &binding, const dialect &d,
                             run_progress &seen);

}  // namespace tamri_frontend

#endif
