// An interpreter's value as the multi-start's rules read it: its kind,
// its dimensions and its real data (a pointer into the interpreter's own
// matrix where it holds doubles), or its one string. Each binding makes
// these from its values; the rules never see an interpreter's types.
#ifndef TAMRI_FRONTEND_MULTISTART_VIEW_H
#define TAMRI_FRONTEND_MULTISTART_VIEW_H

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace tamri_command {

struct ms_value {
    enum class kind {
        empty,    // [] (or an empty string where a text is read)
        real,     // real numbers: doubles, integers (converted)
        complex,  // numbers with an imaginary part
        logical,  // booleans (data: 0 and 1)
        text,     // one string
        other     // a struct, a cell or list, a function...
    };
    kind type = kind::empty;
    std::size_t rows = 0, cols = 0;
    const double *data = nullptr;  // rows * cols, column-major (real, logical)
    std::vector<double> own;       // where data points when converted
    std::string text;              // kind::text
    std::string type_name;         // as the interpreter names the type

    ms_value() = default;
    ms_value(const ms_value &o) { *this = o; }
    ms_value(ms_value &&) = default;
    ms_value &operator=(ms_value &&) = default;
    ms_value &operator=(const ms_value &o)
    {
        type = o.type;
        rows = o.rows;
        cols = o.cols;
        own = o.own;
        data = o.data == o.own.data() && !o.own.empty() ? own.data() : o.data;
        text = o.text;
        type_name = o.type_name;
        return *this;
    }
    // Holds converted values of its own.
    void take(std::vector<double> v)
    {
        own = std::move(v);
        data = own.data();
    }

    std::size_t count() const noexcept { return rows * cols; }
    bool is_scalar() const noexcept { return count() == 1; }
    std::vector<double> values() const
    {
        return data == nullptr ? std::vector<double>() : std::vector<double>(data, data + count());
    }
};

// A struct's field, in the struct's order.
struct ms_field {
    std::string name;
    ms_value value;
};

}  // namespace tamri_command

#endif
