// Calls of the user's fun and nonlcon, and what is read from them.
#include "user_functions.h"

#include <algorithm>
#include <limits>

#include <octave/quit.h>

namespace {

std::string at_evaluation(int evaluation)
{
    return " at evaluation " + std::to_string(evaluation);
}

// The real values of a numeric value. A complex one is refused under
// FunValCheck; otherwise each entry with an imaginary part is NaN: the
// point lies outside the function's real domain, a failed evaluation.
NDArray real_values(const octave_value &v, const run_request &request, const char *what,
                    int evaluation)
{
    if (v.iscomplex()) {
        if (request.opts.check_values)
            throw run_failure{std::string(what) + " returned a complex value" +
                              at_evaluation(evaluation) + " (FunValCheck is \"on\")."};
        const ComplexNDArray z = v.complex_array_value();
        NDArray values = ::real(z);
        for (octave_idx_type k = 0; k < z.numel(); ++k)
            if (z(k).imag() != 0.0)
                values(k) = std::numeric_limits<double>::quiet_NaN();
        return values;
    }
    return v.array_value();
}

bool numeric(const octave_value &v)
{
    // Logical values are not numeric to Octave, so they are let in separately and true becomes 1.
    // Integer and single arrays pass as well and are converted to double later.
    return (v.isnumeric() || v.islogical()) && !v.issparse();
}

}  // namespace

std::string described(const octave_value &v)
{
    if (!v.is_defined())
        return "nothing";
    // Sparse values are refused: said so, not as the array they look like.
    return "a " + v.dims().str('x') + (v.issparse() ? " sparse" : "") +
           (v.iscomplex() ? " complex " : " ") + v.class_name() +
           (v.issparse() ? " matrix" : " array");
}

NDArray make_point(const run_request &request, const double *values)
{
    // values must hold as many entries as x0. The new array takes x0's dimensions, so a 2x2 start
    // gets its four entries back column by column.
    NDArray x(request.shape);
    std::copy(values, values + request.x0.size(), x.fortran_vec());
    return x;
}

double user_functions::objective(const octave_value &x, int evaluation)
{
    const octave_value_list out = interp_.feval(request_.fun, octave_value_list(x), 1);
    // An empty result list is turned into an undefined value, so a function that returns nothing
    // fails the test below instead of being indexed.
    const octave_value v = out.length() > 0 ? out(0) : octave_value();
    if (!v.is_defined() || !numeric(v) || v.numel() != 1)
        throw run_failure{"FUN returned " + described(v) + at_evaluation(evaluation) +
                          ", a real scalar expected."};
    return real_values(v, request_, "FUN", evaluation)(0);
}

void user_functions::constraints(const octave_value &x, int evaluation, double *c, double *ceq,
                                 std::vector<double> *c_first, std::vector<double> *ceq_first)
{
    const int lhs = request_.nonlcon_outputs;
    const octave_value_list out = interp_.feval(request_.nonlcon, octave_value_list(x), lhs);
    for (int k = 0; k < 2; ++k) {
        const char *name = k == 0 ? "C" : "CEQ";
        // A function of one output has no equalities.
        const octave_value v = k < lhs ? (out.length() > k ? out(k) : octave_value()) : Matrix();
        if (!v.is_defined() || !numeric(v))
            throw run_failure{std::string("NONLCON returned ") + described(v) + " as " + name +
                              at_evaluation(evaluation) + ", a real vector (not sparse) or [] expected."};
        const NDArray values = real_values(v, request_, "NONLCON", evaluation);
        const int size = static_cast<int>(values.numel());
        std::vector<double> *first = k == 0 ? c_first : ceq_first;
        if (first != nullptr) {
            first->assign(values.data(), values.data() + size);
            continue;
        }
        const int expected = k == 0 ? nonlinear_ : nonlinear_eq_;
        if (size != expected)
            throw run_failure{std::string("NONLCON returned ") + std::to_string(size) +
                              " values of " + name + at_evaluation(evaluation) + ", " +
                              std::to_string(expected) + " at the first evaluation."};
        std::copy(values.data(), values.data() + size, k == 0 ? c : ceq);
    }
}

void user_functions::first(const double *x, double &f, std::vector<double> &c,
                           std::vector<double> &ceq)
{
    const octave_value point(make_point(request_, x));
    f = objective(point, 1);
    c.clear();
    ceq.clear();
    if (request_.nonlcon.is_defined())
        constraints(point, 1, nullptr, nullptr, &c, &ceq);
    // Set only once both calls have succeeded; without a nonlcon both counts are 0.
    nonlinear_ = static_cast<int>(c.size());
    nonlinear_eq_ = static_cast<int>(ceq.size());
}

// Needs first() or count_constraints() before it, since the sizes are checked against their
// counts. Without a nonlcon, c and ceq are left untouched.
void user_functions::at(const double *x, int evaluation, double &f, double *c, double *ceq)
{
    // Ctrl-C between the user's calls ends the run here, as one inside
    // them does.
    octave_quit();
    const octave_value point(make_point(request_, x));
    f = objective(point, evaluation);
    if (request_.nonlcon.is_defined())
        constraints(point, evaluation, c, ceq, nullptr, nullptr);
}
