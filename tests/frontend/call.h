// A tamrimin call built from C++ values, as a binding would view it.
#ifndef TAMRI_TESTS_FRONTEND_CALL_H
#define TAMRI_TESTS_FRONTEND_CALL_H

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "tamrimin_request.h"

namespace fe = tamri_frontend;

// Owns the numbers its views point to.
class call {
public:
    fe::value_view matrix(std::size_t rows, std::size_t cols, std::vector<double> values)
    {
        data_.push_back(std::move(values));
        return fe::real_view(data_.back().data(), rows, cols);
    }
    fe::value_view column(std::vector<double> values)
    {
        const std::size_t n = values.size();
        return matrix(n, n == 0 ? 0 : 1, std::move(values));
    }
    fe::value_view number(double v) { return matrix(1, 1, {v}); }
    fe::value_view empty() { return matrix(0, 0, {}); }
    static fe::value_view text(const std::string &s) { return fe::string_view(s); }
    static fe::value_view boolean(bool v)
    {
        fe::value_view b;
        b.kind = fe::value_kind::logical;
        b.rows = b.cols = 1;
        b.type_name = "logical";
        b.hold({v ? 1.0 : 0.0});
        return b;
    }
    fe::value_view function(const char *name, int outputs = -1)
    {
        names_.emplace_back(name);
        return fe::function_view(&names_.back(), name, outputs);
    }
    static fe::value_view structure(std::vector<std::pair<std::string, fe::value_view>> fields)
    {
        fe::value_view s;
        s.kind = fe::value_kind::structure;
        s.rows = s.cols = s.numel = 1;
        s.type_name = "struct";
        s.fields = std::move(fields);
        return s;
    }
    static fe::value_view cell(std::vector<fe::value_view> elements)
    {
        fe::value_view c;
        c.kind = fe::value_kind::cell;
        c.rows = 1;
        c.cols = c.numel = elements.size();
        c.type_name = "cell";
        c.elements = std::move(elements);
        return c;
    }

    // fun, x0 and the rest ([] where not given), `given` of them.
    fe::tamrimin_arguments arguments(fe::value_view x0, std::vector<fe::value_view> rest = {})
    {
        fe::tamrimin_arguments a;
        a.values[0] = function("fun");
        a.values[1] = std::move(x0);
        a.given = 2 + static_cast<int>(rest.size());
        for (int k = 2; k < 10; ++k)
            a.values[k] = k - 2 < static_cast<int>(rest.size()) ? std::move(rest[k - 2]) : empty();
        return a;
    }
    // A call of two variables with these options.
    fe::tamrimin_arguments with_options(fe::value_view options)
    {
        std::vector<fe::value_view> rest(7);
        for (auto &v : rest)
            v = empty();
        rest.push_back(std::move(options));
        return arguments(column({1, 2}), std::move(rest));
    }

private:
    std::deque<std::vector<double>> data_;
    std::deque<std::string> names_;
};

// The refusal's text, or "" when the call is accepted.
template <class F>
std::string refusal_of(F &&f)
{
    try {
        f();
    } catch (const fe::refusal &r) {
        return r.text();
    }
    return "";
}

#endif
