// The user's objective and nonlinear constraints, evaluated in Scilab.
#ifndef TAMRI_TAMRIMIN_USER_FUNCTIONS_H
#define TAMRI_TAMRIMIN_USER_FUNCTIONS_H

#include <string>
#include <vector>

#include "run_request.h"

// Why a run must end in a Scilab error: the user's function failed, or
// gave what cannot be used. message is the whole sentence after
// "tamrimin: ".
struct run_failure {
    std::string message;
    bool aborted = false;
};

// "a 2x3 matrix", "a value of type string", ... for messages.
std::string described(types::InternalType *v);

// Makes a Scilab matrix shaped rows x cols holding values.
types::Double *make_point(int rows, int cols, const double *values);

// Calls fn(x, extra...) for lhs outputs into out (released by the
// caller); throws run_failure naming `what` and the evaluation, or
// run_interrupted when it failed after SIGINT.
void call_user(const scilab_function &fn, types::InternalType *x, int lhs, types::typed_list &out,
               const char *what, int evaluation);

// Evaluates fun and nonlcon at points shaped like x0: fun first, then
// nonlcon at the same point, each called once; throws run_interrupted
// instead once SIGINT came (interrupt_watch). The point's Scilab
// variable is reused while nobody else holds it.
class user_functions {
public:
    explicit user_functions(const run_request &request);
    ~user_functions();
    user_functions(const user_functions &) = delete;
    user_functions &operator=(const user_functions &) = delete;

    // The first evaluation, which also sets how many values c and ceq
    // have from now on.
    void first(const double *x, double &f, std::vector<double> &c, std::vector<double> &ceq);
    // A later one: c and ceq have the sizes of the first.
    void at(const double *x, int evaluation, double &f, double *c, double *ceq);

    int nonlinear() const { return nonlinear_; }
    int nonlinear_eq() const { return nonlinear_eq_; }

private:
    types::Double *point(const double *x);
    double objective(int evaluation);
    // Values of output k of nonlcon: count them (count < 0) or check them.
    void constraints(int evaluation, double *c, double *ceq, std::vector<double> *c_first,
                     std::vector<double> *ceq_first);

    const run_request &request_;
    types::Double *x_ = nullptr;  // held with one reference
    types::typed_list out_;
    int nonlinear_ = 0;
    int nonlinear_eq_ = 0;
};

#endif
