// Calls of the user's fun and nonlcon, and what is read from them.
#include "user_functions.h"

#include <cmath>
#include <cstring>

#include "run_interrupt.h"

namespace {

// Calls the user's objective and constraint functions in Scilab and copies their results into
// plain doubles. first() or count_constraints() has to come before at(), since they record how
// many values c and ceq have and at() refuses another number. They all set the shared point x_
// through point(); objective() and constraints() then pass it to call_user(), which leaves the
// results in out_. Values are copied out before out_ is released.
void release(types::typed_list &out)
{
    for (types::InternalType *v : out)
        if (v != nullptr)
            v->killMe();
    out.clear();
}

std::string at_evaluation(int evaluation)
{
    return " at evaluation " + std::to_string(evaluation);
}

// The real values of v (a real or complex matrix); complex values are
// refused when values are checked. Otherwise an entry with an imaginary
// part is NaN (into `kept`, which the result then points at): the point
// lies outside the function's real domain, a failed evaluation.
const double *real_values(types::InternalType *v, const run_request &request, const char *what,
                          int evaluation, std::vector<double> &kept)
{
    types::Double *d = v->getAs<types::Double>();
    if (!d->isComplex())
        return d->getReal();
    if (request.opts.check_values)
        throw run_failure{std::string(what) + " returned a complex value" +
                          at_evaluation(evaluation) + " (FunValCheck is \"on\")."};
    const double *re = d->getReal();
    const double *im = d->getImg();
    kept.assign(re, re + d->getSize());
    for (std::size_t k = 0; k < kept.size(); ++k)
        if (im[k] != 0.0)
            kept[k] = std::nan("");
    return kept.data();
}

}  // namespace

namespace {

// "2x3", "1x1x2": every dimension of an array.
std::string shape(types::GenericType *g)
{
    const int *dims = g->getDimsArray();
    std::string text;
    for (int k = 0; k < g->getDims(); ++k)
        text += (k == 0 ? "" : "x") + std::to_string(dims[k]);
    return text;
}

}  // namespace

std::string described(types::InternalType *v)
{
    if (v->isDouble()) {
        types::Double *d = v->getAs<types::Double>();
        return "a " + shape(d) + (d->isComplex() ? " complex" : "") +
               (d->getDims() > 2 ? " array" : " matrix");
    }
    if (v->isBool()) {
        types::Bool *b = v->getAs<types::Bool>();
        return "a " + shape(b) + (b->getDims() > 2 ? " boolean array" : " boolean matrix");
    }
    return "a value of type " + scilab_host::narrow(v->getTypeStr());
}

types::Double *make_point(int rows, int cols, const double *values)
{
    // The constructor points data at the new matrix's own storage. values must hold rows * cols
    // numbers, column after column.
    double *data = nullptr;
    types::Double *x = new types::Double(rows, cols, &data);
    std::memcpy(data, values, sizeof(double) * static_cast<std::size_t>(rows) * cols);
    return x;
}

void call_user(const scilab_function &fn, types::InternalType *x, int lhs, types::typed_list &out,
               const char *what, int evaluation)
{
    types::typed_list in;
    in.reserve(1 + fn.extra.size());
    in.push_back(x);
    for (types::InternalType *v : fn.extra)
        in.push_back(v);
    // Held while the function runs: it may clear the variables that name
    // them.
    for (types::InternalType *v : in)
        v->IncreaseRef();
    const scilab_host::call_end end = scilab_host::call_function(fn.callable, in, lhs, out);
    for (types::InternalType *v : in)
        v->DecreaseRef();
    if (!end.ok) {
        release(out);
        // It failed after SIGINT (a tamrimin inside it was interrupted):
        // this run is interrupted too.
        interrupt_watch::check();
        throw run_failure{std::string(what) + " failed" + at_evaluation(evaluation) + ": " +
                              end.message,
                          end.aborted};
    }
    if (static_cast<int>(out.size()) < lhs) {
        release(out);
        throw run_failure{std::string(what) + " gave too few outputs" + at_evaluation(evaluation) +
                          "."};
    }
}

user_functions::user_functions(const run_request &request) : request_(request) {}

user_functions::~user_functions()
{
    release(out_);
    if (x_ != nullptr) {
        x_->DecreaseRef();
        x_->killMe();
    }
}

types::Double *user_functions::point(const double *x)
{
    // A function that kept its argument (in a global, say) holds a
    // reference: that variable must not change, so a new one is made.
    if (x_ != nullptr && x_->getRef() > 1) {
        // Only this object's reference goes; killMe() spares a value that is still referenced, so
        // the user's variable stays as it was.
        x_->DecreaseRef();
        x_->killMe();
        x_ = nullptr;
    }
    if (x_ == nullptr) {
        x_ = make_point(request_.rows, request_.cols, x);
        // The test above counts from this one reference: 1 means nobody else holds the point, and
        // it may be overwritten in place.
        x_->IncreaseRef();
    } else {
        std::memcpy(x_->getReal(), x, sizeof(double) * request_.x0.size());
    }
    return x_;
}

double user_functions::objective(int evaluation)
{
    call_user(request_.fun, x_, 1, out_, "fun", evaluation);
    types::InternalType *v = out_[0];
    if (!v->isDouble() || v->getAs<types::Double>()->getSize() != 1 ||
        v->getAs<types::Double>()->getDims() != 2) {
        const std::string got = described(v);
        release(out_);
        throw run_failure{"fun returned " + got + at_evaluation(evaluation) +
                          ", a real number expected."};
    }
    std::vector<double> kept;
    const double f = real_values(v, request_, "fun", evaluation, kept)[0];
    release(out_);
    return f;
}

void user_functions::constraints(int evaluation, double *c, double *ceq,
                                 std::vector<double> *c_first, std::vector<double> *ceq_first)
{
    const int declared = request_.nonlcon.callable->getNbOutputArgument();
    const int lhs = declared == 1 ? 1 : 2;
    call_user(request_.nonlcon, x_, lhs, out_, "nonlcon", evaluation);
    for (int k = 0; k < lhs; ++k) {
        types::InternalType *v = out_[static_cast<std::size_t>(k)];
        const char *name = k == 0 ? "c" : "ceq";
        if (!v->isDouble() || v->getAs<types::Double>()->getDims() != 2) {
            const std::string got = described(v);
            release(out_);
            throw run_failure{std::string("nonlcon returned ") + got + " as " + name +
                              at_evaluation(evaluation) + ", a real vector or [] expected."};
        }
        types::Double *d = v->getAs<types::Double>();
        const int size = d->getSize();
        std::vector<double> kept;
        const double *values =
            size > 0 ? real_values(v, request_, "nonlcon", evaluation, kept) : nullptr;
        std::vector<double> *first = k == 0 ? c_first : ceq_first;
        if (first != nullptr) {
            first->assign(values, values + size);
            continue;
        }
        const int expected = k == 0 ? nonlinear_ : nonlinear_eq_;
        if (size != expected) {
            release(out_);
            throw run_failure{std::string("nonlcon returned ") + std::to_string(size) +
                              " values of " + name + at_evaluation(evaluation) + ", " +
                              std::to_string(expected) + " at the first evaluation."};
        }
        double *to = k == 0 ? c : ceq;
        if (size > 0)
            std::memcpy(to, values, sizeof(double) * static_cast<std::size_t>(size));
    }
    release(out_);
}

void user_functions::first(const double *x, double &f, std::vector<double> &c,
                           std::vector<double> &ceq)
{
    interrupt_watch::check();
    point(x);
    f = objective(1);
    c.clear();
    ceq.clear();
    if (request_.nonlcon.callable != nullptr)
        constraints(1, nullptr, nullptr, &c, &ceq);
    nonlinear_ = static_cast<int>(c.size());
    nonlinear_eq_ = static_cast<int>(ceq.size());
}

void user_functions::at(const double *x, int evaluation, double &f, double *c, double *ceq)
{
    interrupt_watch::check();
    point(x);
    f = objective(evaluation);
    if (request_.nonlcon.callable != nullptr)
        constraints(evaluation, c, ceq, nullptr, nullptr);
}
