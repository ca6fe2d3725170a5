// Values of the standalone interpreter.
#include <cmath>
#include <cstring>
#include <ostream>

#include "standalone_host.h"

namespace standalone {

Value Value::real(int rows, int cols, std::vector<double> values)
{
    Value v;
    v.kind = Kind::real;
    v.rows = rows;
    v.cols = cols;
    v.values = std::move(values);
    return v;
}

Value Value::scalar(double x) { return real(1, 1, {x}); }

Value Value::row(std::vector<double> v)
{
    const int count = static_cast<int>(v.size());
    return real(1, count, std::move(v));
}

Value Value::column(std::vector<double> v)
{
    const int count = static_cast<int>(v.size());
    return real(count, 1, std::move(v));
}

Value Value::empty() { return real(0, 0, {}); }

Value Value::str(std::string text)
{
    Value v;
    v.kind = Kind::string;
    v.rows = v.cols = 1;
    v.text = std::move(text);
    return v;
}

Value Value::fn(Function f)
{
    Value v;
    v.kind = Kind::function;
    v.rows = v.cols = 1;
    v.function = std::make_shared<const Function>(std::move(f));
    return v;
}

static bool same_number(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool operator==(const Value &a, const Value &b)
{
    if (a.kind != b.kind)
        return false;
    switch (a.kind) {
    case Value::Kind::real:
        if (a.rows != b.rows || a.cols != b.cols || a.values.size() != b.values.size())
            return false;
        for (std::size_t i = 0; i < a.values.size(); ++i)
            if (!same_number(a.values[i], b.values[i]))
                return false;
        return true;
    case Value::Kind::string:
        return a.text == b.text;
    case Value::Kind::function:
        return a.function == b.function;
    }
    return false;
}

std::ostream &operator<<(std::ostream &out, const Value &v)
{
    switch (v.kind) {
    case Value::Kind::real:
        out << v.rows << "x" << v.cols << " [";
        for (std::size_t i = 0; i < v.values.size(); ++i)
            out << (i ? " " : "") << v.values[i];
        return out << "]";
    case Value::Kind::string:
        return out << '"' << v.text << '"';
    case Value::Kind::function:
        return out << "function(" << (v.function ? v.function->inputs : 0) << " in, "
                   << (v.function ? v.function->outputs : 0) << " out)";
    }
    return out;
}

Outcome Outcome::values(std::vector<Value> outputs)
{
    Outcome o;
    o.outputs = std::move(outputs);
    return o;
}

Outcome Outcome::failure(std::string message)
{
    Outcome o;
    o.ok = false;
    o.message = std::move(message);
    return o;
}

}  // namespace standalone
