/*
 * Turns the fifteen positional arguments into a run_request, stopping at the first one that does
 * not fit. The start point is read early because its length n fixes the column count that both
 * pairs of linear constraints are checked against. Each helper returns false with its message in
 * error, and read_request passes that on at once, so after a failure the request is only partly
 * filled and must not be used.
 */
#include "run_request.h"
#include "command_settings.h"

#include <climits>
#include <cmath>

namespace {

// k counts from 1 as a user does, while args counts from 0: args(4) is reported as "argument 5".
std::string argument(int k)
{
    return "argument " + std::to_string(k);
}

bool real_array(const octave_value &v)
{
    // The double type includes complex values, hence the separate test; integer, logical and
    // single arrays fail the first one.
    return v.is_double_type() && !v.iscomplex() && !v.issparse();
}

bool read_vector(const octave_value &v, int k, std::vector<double> &out, std::string &error)
{
    if (!real_array(v)) {
        error = argument(k) + ": a real array expected";
        return false;
    }
    const NDArray a = v.array_value();
    // Elements are taken in Octave's column-major order, the order in which make_point puts them
    // back.
    out.assign(a.data(), a.data() + a.numel());
    return true;
}

// A matrix of n columns, stored row after row; b one entry per row.
bool read_linear(const octave_value_list &args, int k, int n, std::vector<double> &a,
                 std::vector<double> &b, std::string &error)
{
    if (!real_array(args(k)) || args(k).ndims() != 2) {
        error = argument(k + 1) + ": a real matrix expected";
        return false;
    }
    if (!read_vector(args(k + 1), k + 2, b, error))
        return false;
    const Matrix m = args(k).matrix_value();
    // A matrix without elements, even 3x0, counts as no rows, so its right-hand side must then be
    // empty too.
    const octave_idx_type rows = m.numel() == 0 ? 0 : m.rows();
    if ((rows > 0 && m.cols() != n) || static_cast<std::size_t>(rows) != b.size()) {
        error = argument(k + 1) + " and " + argument(k + 2) +
                ": a matrix of n columns and one right-hand side per row expected";
        return false;
    }
    // With n = 3, entry m(1, 0) goes to a[1 * 3 + 0] = a[3], the start of the second row.
    a.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(n));
    for (octave_idx_type i = 0; i < rows; ++i)
        for (int j = 0; j < n; ++j)
            a[static_cast<std::size_t>(i) * n + j] = m(i, j);
    return true;
}

bool read_functions(const octave_value &v, int k, std::vector<octave_value> &out,
                    std::string &error)
{
    if (!v.iscell()) {
        error = argument(k) + ": a cell array of functions expected";
        return false;
    }
    const Cell c = v.cell_value();
    for (octave_idx_type i = 0; i < c.numel(); ++i) {
        if (!c(i).is_function_handle()) {
            error = argument(k) + ": a cell array of functions expected";
            return false;
        }
        out.push_back(c(i));
    }
    return true;
}

}  // namespace

bool read_request(const octave_value_list &args, run_request &r, std::string &error)
{
    if (args.length() != 15) {
        error = "15 arguments expected";
        return false;
    }
    if (!args(0).is_function_handle()) {
        error = argument(1) + ": a function handle expected";
        return false;
    }
    r.fun = args(0);
    if (!read_vector(args(1), 2, r.x0, error))
        return false;
    if (r.x0.empty() || r.x0.size() > static_cast<std::size_t>(INT_MAX)) {
        error = argument(2) + ": a non-empty array expected";
        return false;
    }
    r.shape = args(1).dims();
    // The cast cannot overflow, as larger sizes were refused above.
    const int n = static_cast<int>(r.x0.size());
    if (!read_vector(args(2), 3, r.problem.lower, error) ||
        !read_vector(args(3), 4, r.problem.upper, error) ||
        !read_linear(args, 4, n, r.problem.a, r.problem.b, error) ||
        !read_linear(args, 6, n, r.problem.a_eq, r.problem.b_eq, error))
        return false;
    if (!args(8).isempty() && !args(8).is_function_handle()) {
        error = argument(9) + ": a function handle or [] expected";
        return false;
    }
    // For [] the member stays undefined, which is how user_functions knows that there is no
    // nonlcon to call.
    if (!args(8).isempty())
        r.nonlcon = args(8);
    // Any value but 1 means two outputs.
    r.nonlcon_outputs = args(9).int_value() == 1 ? 1 : 2;

    std::vector<double> settings;
    if (!read_vector(args(10), 11, settings, error))
        return false;
    int display = 0;
    if (!tamri_command::read_command_settings(settings, r.opts, display, r.radius_given)) {
        error = argument(11) + ": " + tamri_command::command_settings_layout;
        return false;
    }
    r.display = static_cast<display_level>(display);
    if (!read_vector(args(11), 12, r.opts.typical_x, error))
        return false;
    if (!read_functions(args(12), 13, r.output_fcns, error) ||
        !read_functions(args(13), 14, r.plot_fcns, error))
        return false;
    if (!args(14).is_string()) {
        error = argument(15) + ": a string expected";
        return false;
    }
    r.opts.journal = args(14).string_value();
    return true;
}
