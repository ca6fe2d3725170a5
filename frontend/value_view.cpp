#include "value_view.h"

namespace tamri_frontend {

value_view &value_view::operator=(const value_view &other)
{
    if (this == &other)
        return *this;
    kind = other.kind;
    rows = other.rows;
    cols = other.cols;
    dims = other.dims;
    numel = other.numel;
    sparse = other.sparse;
    strings = other.strings;
    declared_outputs = other.declared_outputs;
    function_name = other.function_name;
    exists = other.exists;
    elements = other.elements;
    fields = other.fields;
    type_name = other.type_name;
    handle = other.handle;
    held_ = other.held_;
    // Values the other view held are this one's own copy now.
    data = other.data;
    imag = other.imag;
    repoint(other.held_.data());
    return *this;
}

value_view &value_view::operator=(value_view &&other) noexcept
{
    if (this == &other)
        return *this;
    const double *was = other.held_.data();
    data = other.data;
    imag = other.imag;
    kind = other.kind;
    rows = other.rows;
    cols = other.cols;
    dims = std::move(other.dims);
    numel = other.numel;
    sparse = other.sparse;
    strings = std::move(other.strings);
    declared_outputs = other.declared_outputs;
    function_name = std::move(other.function_name);
    exists = other.exists;
    elements = std::move(other.elements);
    fields = std::move(other.fields);
    type_name = std::move(other.type_name);
    handle = other.handle;
    held_ = std::move(other.held_);
    repoint(was);
    return *this;
}

void value_view::repoint(const double *was)
{
    if (held_.empty())
        return;
    if (data == was)
        data = held_.data();
    if (imag != nullptr && imag == was + numel)
        imag = held_.data() + numel;
}

void value_view::hold(std::vector<double> values, bool complex)
{
    held_ = std::move(values);
    data = held_.data();
    numel = complex ? held_.size() / 2 : held_.size();
    imag = complex ? held_.data() + numel : nullptr;
}

const value_view *value_view::field(const std::string &name) const
{
    for (const auto &f : fields)
        if (f.first == name)
            return &f.second;
    return nullptr;
}

value_view real_view(const double *data, std::size_t rows, std::size_t cols)
{
    value_view v;
    v.kind = value_kind::real;
    v.rows = rows;
    v.cols = cols;
    v.numel = rows * cols;
    v.data = data;
    v.type_name = "double";
    return v;
}

value_view string_view(std::string text)
{
    value_view v;
    v.kind = value_kind::string;
    v.rows = 1;
    v.cols = 1;
    v.numel = 1;
    v.strings.push_back(std::move(text));
    v.type_name = "string";
    return v;
}

value_view function_view(const void *handle, std::string name, int declared_outputs)
{
    value_view v;
    v.kind = value_kind::function;
    v.rows = v.cols = v.numel = 1;
    v.handle = handle;
    v.function_name = std::move(name);
    v.declared_outputs = declared_outputs;
    v.type_name = "function_handle";
    return v;
}

}  // namespace tamri_frontend
