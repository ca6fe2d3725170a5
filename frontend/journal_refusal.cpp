#include "journal_refusal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include <tamri/cobyla.hpp>

namespace tamri_frontend {

std::string typed_number(double v, const command_words &w)
{
    if (std::isnan(v))
        return w.nan;
    if (std::isinf(v))
        return std::string(v < 0 ? "-" : "") + w.inf;
    char text[40];
    int digits = 1;
    for (; digits < 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, v);
        if (std::strtod(text, nullptr) == v)
            break;
    }
    const int power = v == 0.0 ? 0 : static_cast<int>(std::floor(std::log10(std::fabs(v))));
    if (power >= digits && power < 17)
        digits = power + 1;  // 50, not 5e1
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    std::string s = text;
    const std::size_t e = s.find('e');
    if (e == std::string::npos)
        return s;
    std::string mantissa = s.substr(0, e), exponent = s.substr(e + 1);
    const bool negative = exponent[0] == '-';
    std::size_t first = exponent.find_first_not_of("+-0");
    exponent = first == std::string::npos ? "0" : exponent.substr(first);
    return mantissa + "e" + (negative ? "-" : "") + exponent;
}

std::string quoted(const std::string &text)
{
    return "\"" + text + "\"";
}

namespace {
namespace journal_words_detail {

std::string entries(double count, const char *one, const char *many)
{
    const long k = static_cast<long>(count);
    return std::to_string(k) + " " + (k == 1 ? one : many);
}

std::string scaling_name(double code)
{
    // ScaleProblem's values as the front ends map them (command_settings.h).
    switch (static_cast<int>(code)) {
    case 0:
        return quoted("none");
    case 1:
        return quoted("bounds");
    case 3:
        return quoted("obj-and-constr");
    }
    return "scaling " + std::to_string(static_cast<int>(code));
}

std::string matrix_entry(const char *name, std::size_t entry, std::size_t n, int first_index)
{
    const std::size_t k = entry - 1;
    if (first_index == 0)
        return std::string(name) + "[" + std::to_string(k / n) + ", " + std::to_string(k % n) + "]";
    return std::string(name) + "(" + std::to_string(k / n + 1) + "," + std::to_string(k % n + 1) +
           ")";
}

}  // namespace journal_words_detail
}  // namespace

std::string entry_text(const char *name, std::size_t k, int first_index)
{
    if (first_index == 0)
        return std::string(name) + "[" + std::to_string(k - 1) + "]";
    return std::string(name) + "(" + std::to_string(k) + ")";
}

std::string bound_entry_text(const char *side, std::size_t k, int first_index)
{
    if (first_index == 0)
        return "bounds[" + std::to_string(k - 1) + "]'s " + side;
    return entry_text(side, k, first_index);
}

std::string journal_reason(const tamri::journal_error &e, const command_words &w,
                                  std::size_t n, const tamri::solve_options &opts)
{
    using tamri::journal_field;
    namespace d = journal_words_detail;
    const tamri::journal_difference &diff = e.difference();
    auto number = [&](double v) { return typed_number(v, w); };
    auto setting = [&](const std::string &what, const std::string &there,
                       const std::string &here) {
        return "it holds another problem: " + what + " is " + there + " there, " + here +
               " here: remove the journal, or name another one, for this problem";
    };
    auto count = [&](const std::string &what, const char *one, const char *many) {
        return "it holds another problem: " + what + " has " + d::entries(diff.there, one, many) +
               " there, " + d::entries(diff.here, one, many) +
               " here: remove the journal, or name another one, for this problem";
    };
    auto at_start = [&](const std::string &what) {
        return "it was written with another function: " + what + " " + number(diff.here) +
               " at the start, the journal holds " + number(diff.there) +
               ": remove the journal, or name another one, for this function";
    };
    const std::string nonlcon = w.nonlcon;
    switch (diff.field) {
    case journal_field::none:
        return e.reason();
    case journal_field::n:
        return count(w.x0, "entry", "entries");
    case journal_field::nonlinear:
        return count(nonlcon + "'s " + w.c, "value", "values");
    case journal_field::nonlinear_eq:
        return count(nonlcon + "'s " + w.ceq, "value", "values");
    case journal_field::rows:
        return count(w.a, "row", "rows");
    case journal_field::rows_eq:
        return count(w.a_eq, "row", "rows");
    case journal_field::honor_bounds:
        return setting("AlwaysHonorConstraints", quoted(diff.there != 0 ? "bounds" : "none"),
                       quoted(diff.here != 0 ? "bounds" : "none"));
    case journal_field::scaling:
        return setting("ScaleProblem", d::scaling_name(diff.there), d::scaling_name(diff.here));
    case journal_field::rho_initial:
        return setting("InitTrustRegionRadius", number(diff.there), number(diff.here));
    case journal_field::rho_final:
        return setting("TolX", number(diff.there), number(diff.here));
    case journal_field::start:
        return setting(entry_text(w.x0, diff.entry, w.first_index) +
                           (opts.honor_bounds ? std::string(" held within the bounds") : ""),
                       number(diff.there), number(diff.here));
    case journal_field::lower:
        return setting(bound_entry_text(w.lb, diff.entry, w.first_index), number(diff.there),
                       number(diff.here));
    case journal_field::upper:
        return setting(bound_entry_text(w.ub, diff.entry, w.first_index), number(diff.there),
                       number(diff.here));
    case journal_field::scale:
        return setting("the scale of variable " +
                           std::to_string(diff.entry - 1 + static_cast<std::size_t>(w.first_index)) +
                           " (from TypicalX, or from its bounds with ScaleProblem)",
                       number(diff.there), number(diff.here));
    case journal_field::a:
        return setting(d::matrix_entry(w.a, diff.entry, n, w.first_index), number(diff.there),
                       number(diff.here));
    case journal_field::b:
        return setting(entry_text(w.b, diff.entry, w.first_index), number(diff.there),
                       number(diff.here));
    case journal_field::a_eq:
        return setting(d::matrix_entry(w.a_eq, diff.entry, n, w.first_index), number(diff.there),
                       number(diff.here));
    case journal_field::b_eq:
        return setting(entry_text(w.b_eq, diff.entry, w.first_index), number(diff.there),
                       number(diff.here));
    case journal_field::f:
        return at_start(std::string(w.fun) + " gives");
    case journal_field::c:
        return at_start(nonlcon + " gives " + entry_text(w.c, diff.entry, w.first_index) + " =");
    case journal_field::c_eq:
        return at_start(nonlcon + " gives " + entry_text(w.ceq, diff.entry, w.first_index) + " =");
    case journal_field::algorithm: {
        const auto name = [](double code) { return quoted(code == 1 ? "quadratic" : "cobyla"); };
        return "it was written by another method: Algorithm is " + name(diff.there) + " there, " +
               name(diff.here) + " here: remove the journal, name another one, or set Algorithm " +
               name(diff.there) + " to resume it";
    }
    }
    return e.reason();
}

std::string journal_refusal(const tamri::journal_error &e, const command_words &w,
                                   std::size_t n, const tamri::solve_options &opts)
{
    return "options.Journal " + quoted(e.path()) + ": " + journal_reason(e, w, n, opts) + ".";
}

std::string journal_io_refusal(const std::system_error &e, const std::string &path)
{
    const std::string what = e.what();
    const std::string prefix = "tamri::solve: journal " + path + ": ";
    if (what.compare(0, prefix.size(), prefix) == 0)
        return "options.Journal " + quoted(path) + ": " + what.substr(prefix.size()) + ".";
    return what + ".";
}

}  // namespace tamri_frontend

