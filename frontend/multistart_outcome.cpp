#include "multistart_outcome.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <tamri/cobyla.hpp>

#include "multistart_plan.h"
#include "problem/problem_layer.h"

namespace tamri_command {

namespace {

using tamri_frontend::value_kind;
using tamri_frontend::value_view;

std::vector<double> numbers_of(const value_view &v)
{
    return v.data == nullptr ? std::vector<double>() : std::vector<double>(v.data, v.data + v.numel);
}

// The library's "multistart: <file>: why", in the command's words.
[[noreturn]] void refuse_file(const multistart_dialect &words, const std::runtime_error &e)
{
    std::string what = e.what();
    const std::string prefix = "multistart: ";
    if (what.compare(0, prefix.size(), prefix) == 0)
        what.erase(0, prefix.size());
    throw multistart_refusal(std::string(words.records_command) + ": " + what + words.end, "");
}

[[noreturn]] void refuse_gather(const multistart_dialect &words, const std::string &what)
{
    throw multistart_refusal("tamrimultistart_gather: " + what, words.identifier);
}

std::string number_g(double v, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    return text;
}

bool near(const tamri::detail::run_record &a, const tamri::detail::run_record &b, double x_tol,
          double f_tol)
{
    for (std::size_t j = 0; j < a.x.size(); ++j)
        if (!(std::fabs(a.x[j] - b.x[j]) <= x_tol * std::max(1.0, std::fabs(b.x[j]))))
            return false;
    return std::fabs(a.fval - b.fval) <= f_tol * std::max(1.0, std::fabs(b.fval));
}

}  // namespace

multistart_outcome gather_outcome(const std::string &folder, const value_view &x0,
                                  const std::vector<double> &which, double x_tolerance,
                                  double f_tolerance, const multistart_dialect &words)
{
    multistart_outcome out;
    tamri::detail::starts_record list;
    try {
        list = tamri::detail::read_starts_record(folder);
    } catch (const std::runtime_error &e) {
        refuse_file(words, e);
    }
    out.n = list.n;
    const std::size_t n = static_cast<std::size_t>(list.n);
    if (!x0.is_empty()) {
        char text[256];
        std::snprintf(text, sizeof text, words.gather_x0_size, list.n);
        if (!(x0.kind == value_kind::real || x0.kind == value_kind::integer) ||
            x0.data == nullptr || x0.numel != n)
            refuse_gather(words, text);
        // The x0 of the problem whose runs the folder holds, when it says
        // so: a gather with another problem's script is refused.
        if (!list.x0.empty() && numbers_of(x0) != list.x0)
            refuse_gather(words, [&] {
                std::string path = folder + "/starts.txt";
                std::string t;
                for (const char *p = words.gather_other_x0; *p != '\0'; ++p) {
                    if (p[0] == '%' && p[1] == 's') {
                        t += path;
                        ++p;
                    } else {
                        t += *p;
                    }
                }
                return t;
            }());
    }
    std::vector<int> starts;
    if (which.empty()) {
        for (int i = 1; i <= list.count; ++i)
            starts.push_back(i);
    } else {
        for (double w : which) {
            if (!(w >= 1 && w <= list.count && w == std::floor(w))) {
                char text[256];
                std::string pattern = words.gather_start;
                const std::size_t at = pattern.find("%s");
                pattern.replace(at, 2, number_g(w, 6));
                std::snprintf(text, sizeof text, pattern.c_str(), list.count);
                refuse_gather(words, text);
            }
            starts.push_back(static_cast<int>(w));
        }
    }

    std::vector<tamri::solution> ends;
    for (int i : starts) {
        tamri::detail::run_record r;
        bool found;
        try {
            found = tamri::detail::read_run_record(folder, list, i, r);
        } catch (const std::runtime_error &e) {
            refuse_file(words, e);
        }
        if (!found) {
            out.unfinished.push_back(i);
            continue;
        }
        tamri::solution s;
        s.f = r.fval;
        s.violation = r.number("constrviolation");
        out.feasible.push_back(std::isfinite(s.f) && std::isfinite(s.violation) &&
                               s.violation <= list.tol_con);
        out.evaluations += r.number("funcCount");
        if (r.exitflag > 0)
            ++out.converged;
        else if (r.exitflag == 0)
            ++out.incomplete;
        else
            ++out.failed;
        ends.push_back(std::move(s));
        out.runs.push_back(std::move(r));
    }
    out.starts = std::move(list.starts);
    out.best = tamri::best_run(ends, list.tol_con);

    // Solutions: the runs with finite values, best first by the same rule
    // (the lower start among equals), each joining the first solution
    // whose best run ended near it.
    std::vector<int> order;
    for (std::size_t j = 0; j < ends.size(); ++j)
        if (std::isfinite(ends[j].f) && std::isfinite(ends[j].violation))
            order.push_back(static_cast<int>(j));
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return tamri::detail::better_point(ends[a].f, ends[a].violation, ends[b].f,
                                           ends[b].violation, list.tol_con);
    });
    for (int j : order) {
        solution_group *home = nullptr;
        for (solution_group &g : out.solutions)
            if (home == nullptr && near(out.runs[j], out.runs[g.best], x_tolerance, f_tolerance))
                home = &g;
        if (home == nullptr) {
            out.solutions.push_back(solution_group{j, {}});
            home = &out.solutions.back();
        }
        home->members.push_back(j);
    }
    for (solution_group &g : out.solutions)
        std::sort(g.members.begin(), g.members.end());

    out.total = static_cast<int>(out.runs.size() + out.unfinished.size());
    // Only the runs that have finished are runs; the others are named.
    std::string runs_text = std::to_string(out.total) + " runs";
    if (!out.unfinished.empty())
        runs_text = std::to_string(out.runs.size()) + " of " + std::to_string(out.total) +
                    " runs finished";
    if (out.best < 0) {
        out.exitflag = -2;
        out.message = runs_text + ", none with finite values.";
    } else {
        const tamri::detail::run_record &b = out.runs[static_cast<std::size_t>(out.best)];
        const bool feasible = out.feasible[static_cast<std::size_t>(out.best)];
        out.best_start = b.start;
        if (!feasible)
            out.exitflag = -2;
        else if (out.converged == out.total)
            out.exitflag = 1;
        else if (out.converged > 0)
            out.exitflag = 2;
        else
            out.exitflag = 0;
        out.message = runs_text + ", " + std::to_string(out.converged) +
                      " converged; the best, f(x) = " + number_g(b.fval, 10) + " (" +
                      (feasible ? "feasible" : "not feasible") + "), from start " +
                      std::to_string(b.start) + ".";
    }
    if (!out.unfinished.empty()) {
        out.message += " Not finished: start ";
        for (std::size_t j = 0; j < out.unfinished.size(); ++j)
            out.message += (j > 0 ? ", " : "") + std::to_string(out.unfinished[j]);
        out.message += ".";
    }
    return out;
}

bool record_field_of(const std::string &name, const value_view &value,
                     tamri::detail::record_field &out)
{
    out = tamri::detail::record_field();
    out.name = name;
    if (value.is_one_string()) {
        out.is_text = true;
        out.text = value.strings[0];
        return true;
    }
    // A text of several lines is one, joined by spaces.
    if (value.kind == value_kind::string) {
        out.is_text = true;
        for (std::size_t i = 0; i < value.strings.size(); ++i)
            out.text += (i > 0 ? " " : "") + value.strings[i];
        return true;
    }
    if (value.is_empty())
        return true;
    if (value.is_numeric() && value.data != nullptr) {
        out.values = numbers_of(value);
        return true;
    }
    return false;
}

void write_run(const std::string &folder, int start, const value_view &x0, const value_view &x,
               double fval, int exitflag, const value_view &output,
               const multistart_dialect &words)
{
    tamri::detail::run_record r;
    r.start = start;
    r.x0 = numbers_of(x0);
    r.x = numbers_of(x);
    r.fval = fval;
    r.exitflag = exitflag;
    for (const auto &f : output.fields) {
        tamri::detail::record_field field;
        // What a record cannot hold stays out of it (tamrimin's output
        // holds numbers and texts only).
        if (record_field_of(f.first, f.second, field))
            r.output.push_back(std::move(field));
    }
    try {
        tamri::write_multistart_record(tamri::detail::start_file(folder, start, "result"),
                                       tamri::detail::run_record_text(r));
    } catch (const std::runtime_error &e) {
        std::string what = e.what();
        const std::string prefix = "multistart: ";
        if (what.compare(0, prefix.size(), prefix) == 0)
            what.erase(0, prefix.size());
        refuse(words, what + words.end);
    }
}

std::string iter_header()
{
    return " start  f(x)               violation   exitflag  evaluations";
}

std::string iter_line(int start, double fval, double violation, int exitflag, double evaluations,
                      bool scilab_spellings)
{
    auto spelled = [&](double v, int digits) {
        if (std::isnan(v))
            return std::string(scilab_spellings ? "Nan" : "NaN");
        if (std::isinf(v))
            return std::string(v > 0 ? "Inf" : "-Inf");
        return number_g(v, digits);
    };
    char text[160];
    std::snprintf(text, sizeof text, "%6d  %-17s  %-10s  %8d  %11.0f", start,
                  spelled(fval, 10).c_str(), spelled(violation, 3).c_str(), exitflag,
                  evaluations);
    return text;
}

}  // namespace tamri_command
