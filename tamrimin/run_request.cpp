// Reads tamrimin_run's arguments. The macro has already given the user
// the full messages; these checks keep the builtin sound when it is
// called directly.
#include "run_request.h"
#include "command_settings.h"

#include <climits>
#include <cmath>

namespace {

// Turns the builtin's 16 positional arguments into a run_request, checking types and shapes on the
// way. read_request() walks the positions in order and gives most of them to small readers, which
// store what they read or fill error and report failure; the first failure ends the reading.
// Positions count from 0 in the code and from 1 in the messages, so in[2] is reported as argument
// #3. x0 is read before the linear constraints because its size n fixes their number of columns.
std::string argument(int k)
{
    return "argument #" + std::to_string(k);
}

// A real matrix (possibly empty) at in[k].
types::Double *real_matrix(types::typed_list &in, int k, std::string &error)
{
    // Empty matrices pass, so a caller that needs values tests the size itself. Arrays of more
    // than two dimensions are refused.
    types::InternalType *v = in[static_cast<std::size_t>(k)];
    if (!v->isDouble() || v->getAs<types::Double>()->isComplex() ||
        v->getAs<types::Double>()->getDims() != 2) {
        error = argument(k + 1) + ": a real matrix expected";
        return nullptr;
    }
    return v->getAs<types::Double>();
}

bool read_vector(types::typed_list &in, int k, std::vector<double> &out, std::string &error)
{
    types::Double *m = real_matrix(in, k, error);
    if (m == nullptr)
        return false;
    out.assign(m->getReal(), m->getReal() + m->getSize());
    return true;
}

// A matrix of n columns, row after row; b one entry per row.
bool read_linear(types::typed_list &in, int k, int n, std::vector<double> &a,
                 std::vector<double> &b, std::string &error)
{
    types::Double *m = real_matrix(in, k, error);
    if (m == nullptr || !read_vector(in, k + 1, b, error))
        return false;
    // An empty matrix counts as no rows whatever its shape, so [] with an empty b passes for any
    // n.
    const int rows = m->getSize() == 0 ? 0 : m->getRows();
    if ((rows > 0 && m->getCols() != n) || static_cast<std::size_t>(rows) != b.size()) {
        error = argument(k + 1) + " and " + argument(k + 2) +
                ": a matrix of n columns and one right-hand side per row expected";
        return false;
    }
    a.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(n));
    const double *values = m->getReal();
    // Scilab stores a matrix column after column, while a holds it row after row. In a 2x3 matrix
    // the entry in row 0, column 1 moves from values[0 + 1 * 2] = values[2] to a[0 * 3 + 1] =
    // a[1].
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < n; ++j)
            a[static_cast<std::size_t>(i) * n + j] = values[i + static_cast<std::size_t>(j) * rows];
    return true;
}

bool read_function(types::typed_list &in, int k, bool optional, scilab_function &out,
                   std::string &error)
{
    types::InternalType *v = in[static_cast<std::size_t>(k)];
    // An absent optional function leaves out.callable null, and the list of extra arguments after
    // it is not looked at.
    if (optional && v->isDouble() && v->getAs<types::Double>()->getSize() == 0)
        return true;
    if (!v->isCallable()) {
        error = argument(k + 1) + ": a function expected";
        return false;
    }
    out.callable = v->getAs<types::Callable>();
    types::InternalType *extra = in[static_cast<std::size_t>(k + 1)];
    if (!extra->isList()) {
        error = argument(k + 2) + ": a list expected";
        return false;
    }
    types::List *list = extra->getAs<types::List>();
    // Only pointers are stored, with no reference added, so the request must not outlive the
    // arguments it was read from.
    for (int i = 0; i < list->getSize(); ++i)
        out.extra.push_back(list->get(i));
    return true;
}

bool read_functions(types::typed_list &in, int k, std::vector<types::Callable *> &out,
                    std::string &error)
{
    types::InternalType *v = in[static_cast<std::size_t>(k)];
    if (!v->isList()) {
        error = argument(k + 1) + ": a list of functions expected";
        return false;
    }
    types::List *list = v->getAs<types::List>();
    for (int i = 0; i < list->getSize(); ++i) {
        if (!list->get(i)->isCallable()) {
            error = argument(k + 1) + ": a list of functions expected";
            return false;
        }
        out.push_back(list->get(i)->getAs<types::Callable>());
    }
    return true;
}

}  // namespace

bool read_request(types::typed_list &in, run_request &r, std::string &error)
{
    // The readers index in without a bounds test, so the count has to be right before the first of
    // them runs.
    if (in.size() != 16) {
        error = "16 arguments expected";
        return false;
    }
    if (!read_function(in, 0, false, r.fun, error))
        return false;
    types::Double *x0 = real_matrix(in, 2, error);
    if (x0 == nullptr)
        return false;
    if (x0->getSize() == 0) {
        error = argument(3) + ": a non-empty matrix expected";
        return false;
    }
    r.rows = x0->getRows();
    r.cols = x0->getCols();
    r.x0.assign(x0->getReal(), x0->getReal() + x0->getSize());
    // The number of variables is rows times columns: a 2x3 x0 gives n = 6.
    const int n = x0->getSize();
    if (!read_vector(in, 3, r.problem.lower, error) || !read_vector(in, 4, r.problem.upper, error) ||
        !read_linear(in, 5, n, r.problem.a, r.problem.b, error) ||
        !read_linear(in, 7, n, r.problem.a_eq, r.problem.b_eq, error) ||
        !read_function(in, 9, true, r.nonlcon, error))
        return false;

    std::vector<double> settings;
    if (!read_vector(in, 11, settings, error))
        return false;
    int display = 0;
    if (!tamri_command::read_command_settings(settings, r.opts, display, r.radius_given)) {
        error = argument(12) + ": " + tamri_command::command_settings_layout;
        return false;
    }
    r.display = static_cast<display_level>(display);
    if (!read_vector(in, 12, r.opts.typical_x, error))
        return false;
    if (!read_functions(in, 13, r.output_fcns, error) ||
        !read_functions(in, 14, r.plot_fcns, error))
        return false;
    // The journal's path; "" for none.
    types::InternalType *journal = in[15];
    // get(0) needs an element, so the size is tested first; a matrix of several strings is refused
    // too.
    if (!journal->isString() || journal->getAs<types::String>()->getSize() != 1) {
        error = argument(16) + ": a string expected";
        return false;
    }
    r.opts.journal = scilab_host::narrow(journal->getAs<types::String>()->get(0));
    return true;
}
