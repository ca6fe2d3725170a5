// An interpreter's value as the front end reads it: what it is, its
// dimensions, its numbers, its strings, and for what only the interpreter
// can use (a function to call, an extra argument to pass on) an opaque
// handle that the binding gave and gets back. Each binding converts its
// values here cheaply: a real double array is seen through a pointer to
// the interpreter's own data; only integers and booleans are converted
// (exactly) into doubles the view holds.
#ifndef TAMRI_FRONTEND_VALUE_VIEW_H
#define TAMRI_FRONTEND_VALUE_VIEW_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tamri_frontend {

enum class value_kind {
    absent,     // nothing (an output not returned)
    real,       // real doubles
    complex,    // complex doubles: data the real parts, imag the imaginary
    integer,    // an integer type, converted exactly to doubles
    logical,    // booleans, converted to 0 and 1
    string,     // text: strings
    function,   // something to call: handle
    cell,       // Octave's cell array, Scilab's list: elements
    structure,  // a struct: fields (when it is one struct, not an array)
    other       // anything else (sparse, an object...): type_name says what
};

struct value_view {
    value_kind kind = value_kind::absent;
    // The interpreter's dimensions: rows x cols, and dims for all of them
    // when there are more than two (empty otherwise).
    std::size_t rows = 0, cols = 0;
    std::vector<std::size_t> dims;
    // real, complex, integer, logical: numel values, column after column.
    std::size_t numel = 0;
    const double *data = nullptr;
    const double *imag = nullptr;  // complex: may be null (then unknown)
    bool sparse = false;
    // string: each string (an Octave char row is one; a Scilab string
    // matrix has rows x cols).
    std::vector<std::string> strings;
    // function: outputs it declares (-1: unknown, as for varargout or an
    // anonymous function), its name for messages, and whether it names a
    // function that exists (Octave's @misspelt is a handle to none).
    int declared_outputs = -1;
    std::string function_name;
    bool exists = true;
    // cell: the entries, column after column; structure: its fields in
    // their order.
    std::vector<value_view> elements;
    std::vector<std::pair<std::string, value_view>> fields;
    // The interpreter's name of the type ("double", "int32", "cell",
    // "string", "struct", "function_handle"...), for messages.
    std::string type_name;
    // The interpreter's own value.
    const void *handle = nullptr;

    value_view() = default;
    value_view(const value_view &other) { *this = other; }
    value_view &operator=(const value_view &other);
    value_view(value_view &&other) noexcept { *this = std::move(other); }
    value_view &operator=(value_view &&other) noexcept;

    // Sets data to converted values that the view keeps (integers,
    // booleans); with `complex`, values holds numel real parts then numel
    // imaginary parts, and imag points to the latter.
    void hold(std::vector<double> values, bool complex = false);

    bool is_empty() const { return numel == 0 && kind != value_kind::string; }
    // A number with no imaginary part: real, integer or logical.
    bool is_numeric() const
    {
        return kind == value_kind::real || kind == value_kind::integer ||
               kind == value_kind::logical;
    }
    // [] as both interpreters write an absent argument: an empty double.
    bool is_empty_matrix() const { return kind == value_kind::real && numel == 0; }
    bool is_one_string() const { return kind == value_kind::string && strings.size() == 1; }
    bool is_scalar() const { return numel == 1; }
    // The field named `name` (exactly), or null.
    const value_view *field(const std::string &name) const;

private:
    // data and imag, which pointed into held values at `was`, point into
    // this view's own.
    void repoint(const double *was);
    std::vector<double> held_;
};

// Builders the bindings and tests use.
value_view real_view(const double *data, std::size_t rows, std::size_t cols);
value_view string_view(std::string text);
value_view function_view(const void *handle, std::string name, int declared_outputs = -1);

}  // namespace tamri_frontend

#endif
