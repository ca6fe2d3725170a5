#include "octave_views.h"

#include <octave/ov-fcn-handle.h>

namespace {

using tamri_frontend::value_kind;
using tamri_frontend::value_view;

void shape(const octave_value &v, value_view &out)
{
    const dim_vector d = v.dims();
    out.rows = static_cast<std::size_t>(d(0));
    out.cols = static_cast<std::size_t>(d.ndims() > 1 ? d(1) : 1);
    out.numel = static_cast<std::size_t>(v.numel());
    if (d.ndims() > 2)
        for (int k = 0; k < d.ndims(); ++k)
            out.dims.push_back(static_cast<std::size_t>(d(k)));
}

// The numbers of a numeric or boolean value: a real double array is seen
// in place; the others are converted into values the view keeps.
void read_numbers(const octave_value &v, value_view &out)
{
    out.sparse = v.issparse();
    if (v.iscomplex()) {
        out.kind = value_kind::complex;
        if (out.sparse)
            return;
        const ComplexNDArray z = v.complex_array_value();
        std::vector<double> values(2 * static_cast<std::size_t>(z.numel()));
        const std::size_t n = static_cast<std::size_t>(z.numel());
        for (std::size_t k = 0; k < n; ++k) {
            values[k] = z(k).real();
            values[n + k] = z(k).imag();
        }
        out.hold(std::move(values), true);
        return;
    }
    if (v.islogical())
        out.kind = value_kind::logical;
    else if (v.isinteger())
        out.kind = value_kind::integer;
    else
        out.kind = value_kind::real;
    if (out.sparse)
        return;
    // A range or a diagonal matrix has no array to point into.
    if (v.is_double_type() && (out.data = static_cast<const double *>(v.mex_get_data())) != nullptr)
        return;
    const NDArray a = v.array_value();
    out.hold(std::vector<double>(a.data(), a.data() + a.numel()));
}

}  // namespace

value_view returned_view(const octave_value &v)
{
    value_view out;
    if (!v.is_defined())
        return out;
    shape(v, out);
    out.type_name = v.class_name();
    if (v.isnumeric() || v.islogical())
        read_numbers(v, out);
    else
        out.kind = v.is_string() ? value_kind::string : value_kind::other;
    return out;
}

value_view octave_views::view(const octave_value &given)
{
    value_view out;
    if (!given.is_defined())
        return out;
    kept_.push_back(given);
    const octave_value &v = kept_.back();
    out.handle = &v;
    shape(v, out);
    out.type_name = v.class_name();
    if (v.isnumeric() || v.islogical()) {
        read_numbers(v, out);
    } else if (v.is_string()) {
        out.kind = value_kind::string;
        if (v.rows() <= 1) {
            out.strings.push_back(v.string_value());
        } else {
            const string_vector rows = v.string_vector_value();
            for (octave_idx_type i = 0; i < rows.numel(); ++i)
                out.strings.push_back(rows(i));
        }
    } else if (v.is_function_handle()) {
        out.kind = value_kind::function;
        octave_fcn_handle *fh = v.fcn_handle_value();
        out.function_name = fh->is_anonymous() ? std::string() : fh->fcn_name();
        if (fh->is_simple()) {
            out.exists = fh->function_value() != nullptr;
            // How many outputs it declares (-1 for varargout); only a
            // named function says.
            if (out.exists) {
                try {
                    const octave_value_list n = interp_.feval("nargout", octave_value_list(v), 1);
                    if (n.length() > 0)
                        out.declared_outputs = n(0).int_value();
                } catch (const octave::execution_exception &) {
                    interp_.recover_from_exception();
                }
            }
        }
    } else if (v.iscell()) {
        out.kind = value_kind::cell;
        const Cell c = v.cell_value();
        for (octave_idx_type i = 0; i < c.numel(); ++i)
            out.elements.push_back(view(c(i)));
    } else if (v.isstruct()) {
        out.kind = value_kind::structure;
        if (v.numel() == 1) {
            const octave_scalar_map m = v.scalar_map_value();
            const string_vector names = m.fieldnames();
            for (octave_idx_type i = 0; i < names.numel(); ++i)
                out.fields.emplace_back(names(i), view(m.contents(names(i))));
        }
    } else {
        out.kind = value_kind::other;
    }
    return out;
}
