#include "multistart_plan.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <stdexcept>

#include <tamri/cobyla.hpp>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tamri_command {

namespace {

using tamri_frontend::value_kind;
using tamri_frontend::value_view;

const char *const known_settings[] = {"NumStarts", "StartPoints",       "Seed",   "StartBox",
                                      "UseParallel", "NumWorkers",      "Display", "Folder",
                                      "Task",      "Journal",           "XTolerance",
                                      "FunctionTolerance"};

std::string format(const char *pattern, const std::string &a)
{
    std::string out;
    for (const char *p = pattern; *p != '\0'; ++p) {
        if (p[0] == '%' && p[1] == 's') {
            out += a;
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

[[noreturn]] void bad_setting(const multistart_dialect &words, const std::string &name,
                              const std::string &rule)
{
    refuse(words, std::string(words.settings_at) + "ms." + name + " must be " + rule + words.end);
}

// Real numbers: doubles, or integers converted exactly.
bool is_real(const value_view &v)
{
    return (v.kind == value_kind::real || v.kind == value_kind::integer) && !v.sparse &&
           v.data != nullptr && v.dims.empty();
}

bool is_text(const value_view &v)
{
    return v.is_one_string();
}

bool all_finite(const value_view &v)
{
    for (std::size_t i = 0; i < v.numel; ++i)
        if (!std::isfinite(v.data[i]))
            return false;
    return true;
}

// An integer >= least (and below 2^53, where doubles stop counting).
double whole(const value_view &v, double least, const std::string &name,
             const multistart_dialect &words)
{
    const std::string rule = "an integer >= " + std::to_string(static_cast<long long>(least));
    if (!is_real(v) || v.numel != 1)
        bad_setting(words, name, rule);
    const double x = v.data[0];
    if (!std::isfinite(x) || x < least || x != std::floor(x) || x >= 9007199254740992.0)
        bad_setting(words, name, rule);
    return x;
}

bool flag(const value_view &v, const std::string &name, const multistart_dialect &words)
{
    const bool number = words.numbers_as_booleans && is_real(v);
    if (!(v.kind == value_kind::logical || number) || v.numel != 1)
        bad_setting(words, name, words.yes_or_no);
    return v.data[0] != 0.0;
}

double tolerance(const value_view &v, const std::string &name, const multistart_dialect &words)
{
    if (!is_real(v) || v.numel != 1 || !std::isfinite(v.data[0]) || v.data[0] < 0)
        bad_setting(words, name, "a real >= 0");
    return v.data[0];
}

bool same_name(const std::string &a, const char *b, bool any_case)
{
    if (!any_case)
        return a == b;
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == '\0';
}

// Whether bytes more can be had at all: a multi-start's starts beyond
// the machine's memory are refused before they are drawn (an allocation
// the system grants lazily would end the session later instead).
bool affordable(double bytes)
{
#ifndef _WIN32
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    if (pages > 0 && page > 0)
        return bytes <= static_cast<double>(pages) * static_cast<double>(page);
#endif
    return bytes <= 1e15;
}

}  // namespace

void refuse(const multistart_dialect &words, const std::string &what)
{
    throw multistart_refusal("tamrimultistart: " + what, words.identifier);
}

void read_solution_tolerances(const value_view &ms, const multistart_dialect &words,
                              double &x_tolerance, double &f_tolerance)
{
    if (ms.kind != value_kind::structure)
        return;
    for (const auto &f : ms.fields) {
        if (f.second.is_empty())
            continue;
        if (f.first == "XTolerance")
            x_tolerance = tolerance(f.second, f.first, words);
        else if (f.first == "FunctionTolerance")
            f_tolerance = tolerance(f.second, f.first, words);
    }
}

multistart_plan plan_multistart(const value_view &x0, const value_view &lb, const value_view &ub,
                                const value_view &options, const value_view &ms,
                                const multistart_dialect &words)
{
    if (!is_real(x0) || x0.numel == 0)
        refuse(words, words.x0_type);
    if (!(options.kind == value_kind::structure && options.numel == 1) &&
        !options.is_empty_matrix())
        refuse(words, words.options_type);
    if (ms.kind != value_kind::structure || ms.numel != 1)
        refuse(words, words.settings_type);
    const std::size_t n = x0.numel;
    multistart_plan plan;

    // The runs' tolerance, for the best run's rule (tamrimin's default when
    // unset; tamrimin itself refuses both spellings at once, or a bad one).
    {
        for (const auto &f : options.fields) {
            const value_view &v = f.second;
            if ((same_name(f.first, "TolCon", words.names_any_case) ||
                 same_name(f.first, "ConstraintTolerance", words.names_any_case)) &&
                is_real(v) && v.is_scalar())
                plan.tol_con = v.data[0];
            if (same_name(f.first, "Journal", words.names_any_case) &&
                is_text(v) && !v.strings[0].empty())
                refuse(words, std::string(words.options_at) +
                                  "options.Journal would be shared by every run: give ms.Folder, "
                                  "which keeps one journal per start" +
                                  words.end);
        }
    }

    double num_starts = 0;
    const value_view *start_points = nullptr, *start_box = nullptr, *task = nullptr;
    double seed = 0;
    for (const auto &f : ms.fields) {
        const std::string &name = f.first;
        const value_view &v = f.second;
        bool known = false;
        for (const char *k : known_settings)
            known = known || name == k;
        if (!known) {
            std::string list;
            for (const char *k : known_settings)
                list += std::string(list.empty() ? "" : ", ") + k;
            refuse(words, std::string(words.settings_at) + format(words.unknown_setting, name) +
                              " (known: " + list + ")" + words.end);
        }
        if (v.is_empty())
            continue;
        if (name == "NumStarts") {
            num_starts = whole(v, 1, name, words);
            if (num_starts > INT_MAX)
                bad_setting(words, name, "at most " + std::to_string(INT_MAX));
        } else if (name == "Seed") {
            seed = whole(v, 0, name, words);
        } else if (name == "NumWorkers") {
            const double w = whole(v, 1, name, words);
            plan.workers = w > INT_MAX ? INT_MAX : static_cast<int>(w);
        } else if (name == "StartPoints") {
            if (!is_real(v) || v.cols != n)
                bad_setting(words, name,
                            "a real matrix of " + std::to_string(n) + " columns (a start a row)");
            if (!all_finite(v))
                bad_setting(words, name, "finite");
            start_points = &v;
        } else if (name == "StartBox") {
            const std::string rule =
                "[lower; upper], 2 rows of " + std::to_string(n) + " finite reals";
            if (!is_real(v) || v.rows != 2 || v.cols != n)
                bad_setting(words, name, rule);
            bool ordered = all_finite(v);
            for (std::size_t j = 0; ordered && j < n; ++j)
                ordered = v.data[2 * j] <= v.data[2 * j + 1];
            if (!ordered)
                bad_setting(words, name, rule + ", lower <= upper");
            start_box = &v;
        } else if (name == "UseParallel") {
            plan.use_parallel = flag(v, name, words);
        } else if (name == "Journal") {
            plan.journal = flag(v, name, words);
        } else if (name == "Display") {
            if (!is_text(v) || (v.strings[0] != "off" && v.strings[0] != "final" &&
                                v.strings[0] != "iter"))
                bad_setting(words, name, "\"off\", \"final\" or \"iter\"");
            plan.display = v.strings[0];
        } else if (name == "Folder") {
            if (!is_text(v))
                bad_setting(words, name, "the path of a folder (a string)");
            // The path goes into the workers' scripts and their shell.
            if (v.strings[0].find_first_of("'\"$`") != std::string::npos)
                bad_setting(words, name, "a path without quotes, $ or `");
            plan.folder = v.strings[0];
        } else if (name == "Task") {
            bool starts_from_1 = is_real(v);
            for (std::size_t i = 0; starts_from_1 && i < v.numel; ++i)
                starts_from_1 = v.data[i] >= 1 && v.data[i] == std::floor(v.data[i]);
            if (!starts_from_1)
                bad_setting(words, name, "start numbers from 1");
            task = &v;
        } else if (name == "XTolerance") {
            plan.x_tolerance = tolerance(v, name, words);
        } else if (name == "FunctionTolerance") {
            plan.f_tolerance = tolerance(v, name, words);
        }
    }
    if (num_starts > 0 && start_points != nullptr)
        refuse(words, std::string(words.settings_at) +
                          "give ms.NumStarts or ms.StartPoints, not both" + words.end);
    if (num_starts == 0 && start_points == nullptr)
        refuse(words, std::string(words.settings_at) + "ms.NumStarts or ms.StartPoints expected" +
                          words.end);
    if (task != nullptr && plan.folder.empty())
        refuse(words, std::string(words.settings_at) +
                          "ms.Task needs ms.Folder, where the task leaves its run" + words.end);

    const std::size_t k = start_points != nullptr ? start_points->rows
                                                  : static_cast<std::size_t>(num_starts);
    if (!affordable(static_cast<double>(k) * (static_cast<double>(n) * 8.0 + 64.0)))
        refuse(words, "out of memory.");
    try {
        if (start_points != nullptr) {
            plan.starts.assign(k, std::vector<double>(n));
            for (std::size_t i = 0; i < k; ++i)
                for (std::size_t j = 0; j < n; ++j)
                    plan.starts[i][j] = start_points->data[i + j * k];
        } else {
            plan.seed = seed;
            plan.starts.reserve(k);
            plan.starts.emplace_back(x0.data, x0.data + x0.numel);
            if (k > 1) {
                std::vector<double> lower(n), upper(n);
                if (start_box != nullptr) {
                    for (std::size_t j = 0; j < n; ++j) {
                        lower[j] = start_box->data[2 * j];
                        upper[j] = start_box->data[2 * j + 1];
                    }
                } else {
                    const double inf = std::numeric_limits<double>::infinity();
                    for (std::size_t j = 0; j < n; ++j) {
                        lower[j] = is_real(lb) && lb.numel == n ? lb.data[j] : -inf;
                        upper[j] = is_real(ub) && ub.numel == n ? ub.data[j] : inf;
                    }
                    for (std::size_t j = 0; j < n; ++j)
                        if (!std::isfinite(lower[j]) || !std::isfinite(upper[j]))
                            refuse(words,
                                   std::string(words.settings_at) + "variable " +
                                       std::to_string(j + 1) +
                                       " has no finite bounds to spread starts within: give "
                                       "ms.StartBox = [lower; upper] or ms.StartPoints" +
                                       words.end);
                    for (std::size_t j = 0; j < n; ++j)
                        if (lower[j] > upper[j])
                            refuse(words, tamri_frontend::say(
                                              *words.command, tamri_frontend::text_id::bounds_cross,
                                              {std::to_string(j + 1),
                                               tamri_frontend::number_text(*words.command, lower[j]),
                                               tamri_frontend::number_text(*words.command,
                                                                           upper[j])}));
                }
                std::vector<std::vector<double>> drawn = tamri::start_points(
                    lower, upper, static_cast<int>(k - 1), static_cast<unsigned long long>(seed));
                for (std::vector<double> &p : drawn)
                    plan.starts.push_back(std::move(p));
            }
        }
    } catch (const std::bad_alloc &) {
        refuse(words, "out of memory.");
    } catch (const std::length_error &) {
        refuse(words, "out of memory.");
    }

    if (task != nullptr) {
        for (std::size_t i = 0; i < task->numel; ++i)
            if (task->data[i] > static_cast<double>(k))
                bad_setting(words, "Task",
                            "start numbers from 1 to " + std::to_string(k) + " (the starts)");
        for (std::size_t i = 0; i < task->numel; ++i)
            plan.todo.push_back(static_cast<int>(task->data[i]));
    } else {
        plan.todo.reserve(k);
        for (std::size_t i = 1; i <= k; ++i)
            plan.todo.push_back(static_cast<int>(i));
    }
    return plan;
}

}  // namespace tamri_command
