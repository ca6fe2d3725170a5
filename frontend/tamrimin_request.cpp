#include "tamrimin_request.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "first_steps.h"

namespace tamri_frontend {

namespace {

using role = option_role;

// fmincon's option names as tamrimin reads them: first those with a
// meaning here in optimset's spelling, then the newer interface's names
// of some of them, then the names that mean nothing to a method without
// derivatives, accepted and ignored (Display "iter" names them once).
// Refusals list them in this order.
const std::vector<option_name> table = {
    {"Display", role::honoured, nullptr},
    {"FunValCheck", role::honoured, nullptr},
    {"MaxFunEvals", role::honoured, nullptr},
    {"MaxIter", role::honoured, nullptr},
    {"TolX", role::honoured, nullptr},
    {"InitTrustRegionRadius", role::honoured, nullptr},
    {"TolCon", role::honoured, nullptr},
    {"ObjectiveLimit", role::honoured, nullptr},
    {"TypicalX", role::honoured, nullptr},
    {"ScaleProblem", role::honoured, nullptr},
    {"AlwaysHonorConstraints", role::honoured, nullptr},
    {"OutputFcn", role::honoured, nullptr},
    {"PlotFcns", role::honoured, nullptr},
    {"Journal", role::honoured, nullptr},
    {"NoiseStop", role::honoured, nullptr},
    {"Algorithm", role::honoured, nullptr},
    {"MaxFunctionEvaluations", role::newer, "MaxFunEvals"},
    {"MaxIterations", role::newer, "MaxIter"},
    {"StepTolerance", role::newer, "TolX"},
    {"ConstraintTolerance", role::newer, "TolCon"},
    {"HonorBounds", role::newer, "AlwaysHonorConstraints"},
    {"PlotFcn", role::newer, "PlotFcns"},
    {"TolFun", role::ignored, nullptr},
    {"FunctionTolerance", role::ignored, nullptr},
    {"OptimalityTolerance", role::ignored, nullptr},
    {"UseParallel", role::ignored, nullptr},
    {"GradObj", role::ignored, nullptr},
    {"SpecifyObjectiveGradient", role::ignored, nullptr},
    {"GradConstr", role::ignored, nullptr},
    {"SpecifyConstraintGradient", role::ignored, nullptr},
    {"DerivativeCheck", role::ignored, nullptr},
    {"CheckGradients", role::ignored, nullptr},
    {"Diagnostics", role::ignored, nullptr},
    {"LargeScale", role::ignored, nullptr},
    {"FinDiffType", role::ignored, nullptr},
    {"FiniteDifferenceType", role::ignored, nullptr},
    {"FinDiffRelStep", role::ignored, nullptr},
    {"FiniteDifferenceStepSize", role::ignored, nullptr},
    {"DiffMaxChange", role::ignored, nullptr},
    {"DiffMinChange", role::ignored, nullptr},
    {"Hessian", role::ignored, nullptr},
    {"HessianApproximation", role::ignored, nullptr},
    {"HessFcn", role::ignored, nullptr},
    {"HessianFcn", role::ignored, nullptr},
    {"HessMult", role::ignored, nullptr},
    {"HessianMultiplyFcn", role::ignored, nullptr},
    {"HessPattern", role::ignored, nullptr},
    {"InitBarrierParam", role::ignored, nullptr},
    {"BarrierParamUpdate", role::ignored, nullptr},
    {"EnableFeasibilityMode", role::ignored, nullptr},
    {"MaxPCGIter", role::ignored, nullptr},
    {"MaxProjCGIter", role::ignored, nullptr},
    {"MaxSQPIter", role::ignored, nullptr},
    {"PrecondBandWidth", role::ignored, nullptr},
    {"RelLineSrchBnd", role::ignored, nullptr},
    {"RelLineSrchBndDuration", role::ignored, nullptr},
    {"SubproblemAlgorithm", role::ignored, nullptr},
    {"TolConSQP", role::ignored, nullptr},
    {"TolPCG", role::ignored, nullptr},
    {"TolProjCG", role::ignored, nullptr},
    {"TolProjCGAbs", role::ignored, nullptr},
    {"ProjectionCGTolerance", role::ignored, nullptr},
    {"ProjectionCGAbsTolerance", role::ignored, nullptr},
};

// The defaults, decided on published problems from two sets of starts
// (doc/performance.md): the final radius two decades below TolCon (at a
// constrained optimum f is only as accurate as x, to first order), the
// variables scaled by their bounds and the values by their sizes at the
// start, the bounds honored so that fun and nonlcon are never called
// outside [lb, ub].
const std::vector<option_default> defaults = {
    {"Display", default_kind::text, 0.0, "notify"},
    {"FunValCheck", default_kind::text, 0.0, "off"},
    {"MaxFunEvals", default_kind::text, 0.0, "1000*numberOfVariables"},
    {"MaxIter", default_kind::number, HUGE_VAL, nullptr},
    {"OutputFcn", default_kind::empty, 0.0, nullptr},
    {"PlotFcns", default_kind::empty, 0.0, nullptr},
    {"TolX", default_kind::number, 1e-8, nullptr},
    {"InitTrustRegionRadius", default_kind::number, 0.5, nullptr},
    {"TolCon", default_kind::number, 1e-6, nullptr},
    {"ObjectiveLimit", default_kind::number, -HUGE_VAL, nullptr},
    {"TypicalX", default_kind::empty, 0.0, nullptr},
    {"ScaleProblem", default_kind::text, 0.0, "obj-and-constr"},
    {"AlwaysHonorConstraints", default_kind::text, 0.0, "bounds"},
    {"Journal", default_kind::empty, 0.0, nullptr},
    {"NoiseStop", default_kind::truth, 1.0, nullptr},
    {"Algorithm", default_kind::text, 0.0, "cobyla"},
};
// Options that some interpreters' tamrimin reads beyond fmincon's names,
// each where its dialect lists it (dialect::own_options): a wall-clock
// limit in seconds, as the time limits of other solvers' option sets.
const std::vector<option_name> own_table = {
    {"MaxTime", role::honoured, nullptr},
};

constexpr double default_rho_final = 1e-8;
constexpr double default_rho_initial = 0.5;
constexpr double default_tol_con = 1e-6;
constexpr double evaluations_per_variable = 1000.0;

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool same_word(const std::string &a, const char *b, bool any_case)
{
    if (!any_case)
        return a == b;
    const std::size_t n = std::char_traits<char>::length(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The dialect's own options (an entry of own_table), or null.
const option_name *own_option(const char *name)
{
    for (const option_name &o : own_table)
        if (std::strcmp(o.name, name) == 0)
            return &o;
    return nullptr;
}

std::string known_names(const dialect &d)
{
    std::string s;
    for (const option_name &o : table)
        s += (s.empty() ? "" : ", ") + std::string(o.name);
    for (const char *const *o = d.own_options; o != nullptr && *o != nullptr; ++o)
        s += ", " + std::string(*o);
    return s;
}

// Entry k (from 0) as the dialect counts entries.
std::string index_text(const dialect &d, std::size_t k)
{
    return std::to_string(k + static_cast<std::size_t>(d.first_index));
}

[[noreturn]] void refuse(const dialect &d, text_id id, std::initializer_list<std::string> pieces = {},
                         refusal_kind kind = refusal_kind::input)
{
    throw refusal(say(d, id, pieces), kind);
}

// Sentences about argument k (0-based, in the call's order).
std::string name_of(const dialect &d, int k)
{
    return d.argument[k];
}
std::string number_of(int k)
{
    return std::to_string(k + 1);
}

bool all_finite(const value_view &v)
{
    for (std::size_t i = 0; i < v.numel; ++i)
        if (!std::isfinite(v.data[i]))
            return false;
    return true;
}

// A function argument: a function, or in a dialect that allows it its
// name or list(f, p1, ...).
bool read_function(const value_view &v, const dialect &d, function_ref &out)
{
    if (v.kind == value_kind::function) {
        out.handle = v.handle;
        out.outputs = v.declared_outputs == 1 ? 1 : 2;
        return true;
    }
    if (d.functions_by_name && v.is_one_string() && v.numel > 0 && v.rows == 1) {
        out.by_name = v.strings[0];
        return true;
    }
    if (d.function_lists && v.kind == value_kind::cell && !v.elements.empty() &&
        v.elements[0].kind == value_kind::function) {
        out.handle = v.elements[0].handle;
        out.outputs = v.elements[0].declared_outputs == 1 ? 1 : 2;
        for (std::size_t i = 1; i < v.elements.size(); ++i)
            out.extra.push_back(v.elements[i].handle);
        return true;
    }
    return false;
}

void check_exists(const value_view &v, const dialect &d, const std::string &where)
{
    const value_view &f =
        v.kind == value_kind::cell && !v.elements.empty() ? v.elements[0] : v;
    if (f.kind == value_kind::function && !f.exists)
        refuse(d, text_id::function_missing, {where, f.function_name},
               refusal_kind::undefined_function);
}

// A real numeric array: real doubles or integers (booleans are not
// numbers to either interpreter here).
bool real_array(const value_view &v)
{
    return (v.kind == value_kind::real || v.kind == value_kind::integer) && !v.sparse;
}

// A and b (k, k + 1): none, or a finite real matrix of n columns and one
// finite value per row.
void read_linear(const tamrimin_arguments &args, int k, std::size_t n, const dialect &d,
                 std::vector<double> &a, std::vector<double> &b)
{
    const value_view &va = args.values[k];
    const value_view &vb = args.values[k + 1];
    const auto empty_numeric = [](const value_view &v) {
        return v.numel == 0 && (v.kind == value_kind::real || v.kind == value_kind::integer);
    };
    if (empty_numeric(va) && empty_numeric(vb)) {
        a.clear();
        b.clear();
        return;
    }
    for (int i = 0; i < 2; ++i) {
        const value_view &v = args.values[k + i];
        if (!real_array(v) || !v.dims.empty())
            refuse(d, text_id::linear_type, {name_of(d, k + i), number_of(k + i)});
        if (!all_finite(v))
            refuse(d, text_id::linear_finite, {name_of(d, k + i), number_of(k + i)});
    }
    if (va.numel > 0 && va.cols != n)
        refuse(d, text_id::linear_columns,
               {name_of(d, k), number_of(k), std::to_string(n), std::to_string(va.cols)});
    const std::size_t rows = va.numel == 0 ? 0 : va.rows;
    if (vb.numel != rows || (vb.numel > 0 && vb.rows != 1 && vb.cols != 1))
        refuse(d, text_id::linear_rows,
               {name_of(d, k + 1), number_of(k + 1),
                count_text(static_cast<double>(rows), "entry", "entries"), name_of(d, k),
                number_of(k)});
    // The layer takes A row after row; the interpreters hold it column
    // after column.
    a.resize(rows * n);
    for (std::size_t i = 0; i < rows; ++i)
        for (std::size_t j = 0; j < n; ++j)
            a[i * n + j] = va.data[i + j * rows];
    b.assign(vb.data, vb.data + vb.numel);
}

// lb (k = 6, refused +inf) or ub (k = 7, refused -inf): none or n values.
void read_bound(const value_view &v, int k, std::size_t n, double refused, const dialect &d,
                std::vector<double> &out)
{
    if (!real_array(v))
        refuse(d, text_id::bound_type, {name_of(d, k), number_of(k)});
    if (v.numel == 0) {
        out.clear();
        return;
    }
    if (v.numel != n)
        refuse(d, text_id::bound_size,
               {name_of(d, k), number_of(k),
                count_text(static_cast<double>(n), "entry", "entries")});
    for (std::size_t i = 0; i < n; ++i)
        if (std::isnan(v.data[i]) || v.data[i] == refused)
            refuse(d, text_id::bound_value,
                   {name_of(d, k), number_of(k), index_text(d, i), number_text(d, v.data[i])});
    out.assign(v.data, v.data + n);
}

// The arguments in fmincon's problem structure.
tamrimin_arguments problem_arguments(const value_view &p, const dialect &d)
{
    static const char *const fields[] = {"objective", "x0",     "Aineq",   "bineq",
                                         "Aeq",       "beq",    "lb",      "ub",
                                         "nonlcon",   "solver", "options"};
    if (p.numel != 1)
        refuse(d, text_id::problem_not_struct);
    std::string known;
    for (const char *f : fields)
        known += (known.empty() ? "" : ", ") + std::string(f);
    for (const auto &f : p.fields)
        if (std::none_of(std::begin(fields), std::end(fields),
                         [&](const char *name) { return f.first == name; }))
            refuse(d, text_id::problem_field_unknown, {f.first, known});
    for (const char *f : {"objective", "x0"})
        if (p.field(f) == nullptr)
            refuse(d, text_id::problem_field_missing, {f});
    if (const value_view *s = p.field("solver"))
        if (!(s->is_one_string() && (s->strings[0] == "fmincon" || s->strings[0] == "tamrimin")))
            refuse(d, text_id::problem_solver);
    tamrimin_arguments args;
    args.given = 10;
    static const char *const in_order[] = {"objective", "x0", "Aineq", "bineq", "Aeq",
                                           "beq",       "lb", "ub",    "nonlcon", "options"};
    for (int k = 0; k < 10; ++k) {
        if (const value_view *v = p.field(in_order[k]))
            args.values[k] = *v;
        else
            args.values[k] = real_view(nullptr, 0, 0);
    }
    return args;
}

// One string among words (in the dialect's case rule); -1 when it is not.
int word_of(const value_view &v, std::initializer_list<const char *> words, const dialect &d)
{
    if (!(v.is_one_string() && (v.rows <= 1)))
        return -1;
    int k = 0;
    for (const char *w : words) {
        if (same_word(v.strings[0], w, d.names_any_case))
            return k;
        ++k;
    }
    return -1;
}

[[noreturn]] void bad_option(const dialect &d, const char *name, text_id rule,
                             std::initializer_list<std::string> pieces = {})
{
    refuse(d, text_id::option_value, {name, say(d, rule, pieces)});
}

bool real_scalar(const value_view &v)
{
    return real_array(v) && v.numel == 1;
}

double radius(const value_view &v, const char *name, const dialect &d)
{
    if (!(real_scalar(v) && std::isfinite(v.data[0]) && v.data[0] >= 1e-150))
        bad_option(d, name, text_id::rule_radius);
    return v.data[0];
}

// A positive integer, Inf, or fminsearch's "N*numberOfVariables" (in any
// case); larger than the method's 32-bit count: no limit. Both limits
// take the string: optimset("fminsearch") writes it for MaxIter too.
int limit(const value_view &v, std::size_t n, const char *name, const dialect &d, text_id rule)
{
    double m = std::nan("");
    if (v.kind == value_kind::string) {
        if (v.is_one_string()) {
            const std::string s = lower(v.strings[0]);
            std::size_t i = 0;
            const auto spaces = [&] {
                while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
                    ++i;
            };
            spaces();
            const std::size_t digits = i;
            while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                ++i;
            const std::string factor = s.substr(digits, i - digits);
            spaces();
            bool ok = !factor.empty() && i < s.size() && s[i] == '*';
            if (ok) {
                ++i;
                spaces();
                const std::string word = "numberofvariables";
                ok = s.compare(i, word.size(), word) == 0;
                i += word.size();
                spaces();
                ok = ok && i == s.size();
            }
            if (ok)
                m = std::strtod(factor.c_str(), nullptr) * static_cast<double>(n);
        }
    } else if (real_scalar(v)) {
        m = v.data[0];
    }
    if (std::isnan(m) || m < 1 || (m != std::floor(m) && !std::isinf(m)))
        bad_option(d, name, rule);
    return m >= INT_MAX ? INT_MAX : static_cast<int>(m);
}

// A function or several (a cell array, a list), as function references.
std::vector<function_ref> monitors(const value_view &v, const char *name, const dialect &d)
{
    std::vector<function_ref> out;
    const std::string where = std::string("options.") + name;
    if (v.kind == value_kind::function) {
        check_exists(v, d, where);
        function_ref f;
        f.handle = v.handle;
        out.push_back(f);
        return out;
    }
    if (v.kind == value_kind::cell) {
        for (const value_view &e : v.elements)
            if (e.kind != value_kind::function)
                bad_option(d, name, text_id::rule_functions);
        for (std::size_t k = 0; k < v.elements.size(); ++k) {
            check_exists(v.elements[k], d, where + "{" + std::to_string(k + 1) + "}");
            function_ref f;
            f.handle = v.elements[k].handle;
            out.push_back(f);
        }
        return out;
    }
    bad_option(d, name, text_id::rule_functions);
}

// The canonical entry of the table for a name as given, or null.
const option_name *find_option(const std::string &name, const dialect &d)
{
    for (const option_name &o : table)
        if (same_word(name, o.name, d.names_any_case))
            return &o;
    for (const char *const *o = d.own_options; o != nullptr && *o != nullptr; ++o)
        if (same_word(name, *o, d.names_any_case))
            return own_option(*o);
    return nullptr;
}

void read_option(const char *name, const char *key, const value_view &v, const dialect &d,
                 request &r)
{
    const std::string k = key;
    tamri::solve_options &o = r.opts;
    if (k == "Display") {
        // MATLAB's spellings: "none" is "off"; a "-detailed" form is its
        // plain one, which already says all there is.
        int w = word_of(v, {"off", "notify", "final", "iter", "none", "notify-detailed",
                            "final-detailed", "iter-detailed"},
                        d);
        if (w < 0)
            bad_option(d, name, text_id::rule_display);
        static const display_level levels[] = {
            display_level::off,    display_level::notify, display_level::final,
            display_level::iter,   display_level::off,    display_level::notify,
            display_level::final,  display_level::iter};
        r.display = levels[w];
    } else if (k == "FunValCheck") {
        const int w = word_of(v, {"off", "on"}, d);
        if (w < 0)
            bad_option(d, name, text_id::rule_on_off);
        o.check_values = w == 1;
    } else if (k == "MaxFunEvals") {
        o.max_evals = limit(v, r.x0.size(), name, d, text_id::rule_max_evals);
    } else if (k == "MaxIter") {
        o.max_iterations = limit(v, r.x0.size(), name, d, text_id::rule_max_iterations);
    } else if (k == "TolX") {
        o.rho_final = radius(v, name, d);
    } else if (k == "InitTrustRegionRadius") {
        o.rho_initial = radius(v, name, d);
        r.radius_given = true;
    } else if (k == "TolCon") {
        if (!(real_scalar(v) && std::isfinite(v.data[0]) && v.data[0] >= 0))
            bad_option(d, name, text_id::rule_nonnegative);
        o.tol_con = v.data[0];
    } else if (k == "ObjectiveLimit") {
        if (!(real_scalar(v) && !std::isnan(v.data[0]) && v.data[0] < HUGE_VAL))
            bad_option(d, name, text_id::rule_objective_limit);
        o.target_f = v.data[0];
    } else if (k == "TypicalX") {
        const std::size_t n = r.x0.size();
        bool ok = real_array(v) && v.numel == n;
        for (std::size_t i = 0; ok && i < n; ++i)
            ok = std::isfinite(v.data[i]) && v.data[i] != 0;
        if (!ok)
            bad_option(d, name, text_id::rule_typical_x, {std::to_string(n)});
        o.typical_x.assign(v.data, v.data + n);
    } else if (k == "ScaleProblem") {
        // Newer releases take true or false too.
        int w = -1;
        if (v.kind == value_kind::logical && v.numel == 1)
            w = v.data[0] != 0 ? 2 : 0;
        else
            w = word_of(v, {"none", "bounds", "obj-and-constr"}, d);
        if (w < 0)
            bad_option(d, name, text_id::rule_scale_problem);
        o.scale_by_bounds = w >= 1;
        o.scale_values = w == 2;
    } else if (k == "AlwaysHonorConstraints") {
        if (std::string(name) == "HonorBounds") {
            // The newer name takes true or false.
            if (!((v.kind == value_kind::logical || real_array(v)) && v.numel == 1))
                bad_option(d, name, text_id::rule_true_false);
            o.honor_bounds = v.data[0] != 0;
        } else {
            const int w = word_of(v, {"none", "bounds"}, d);
            if (w < 0)
                bad_option(d, name, text_id::rule_honor_words);
            o.honor_bounds = w == 1;
        }
    } else if (k == "NoiseStop") {
        // The run's end once its progress is down to the noise in the
        // values (exitflag 6); false runs on to TolX.
        if (!((v.kind == value_kind::logical || real_array(v)) && v.numel == 1))
            bad_option(d, name, text_id::rule_true_false);
        o.noise_stop = v.data[0] != 0;
    } else if (k == "Journal") {
        // An empty path is no file: refused rather than read as no journal.
        if (!(v.is_one_string() && !v.strings[0].empty() && v.rows <= 1))
            bad_option(d, name, text_id::rule_journal);
        o.journal = v.strings[0];
    } else if (k == "Algorithm") {
        // fmincon's own algorithms all need derivatives: a setting written
        // for fmincon runs here with the default method.
        const int w = word_of(v, {"cobyla", "quadratic", "interior-point", "sqp", "sqp-legacy",
                                  "active-set", "trust-region-reflective"},
                              d);
        if (w < 0)
            bad_option(d, name, text_id::rule_algorithm);
        o.algorithm = w == 1 ? tamri::solver_algorithm::quadratic : tamri::solver_algorithm::linear;
    } else if (k == "OutputFcn") {
        r.output_fcns = monitors(v, name, d);
        // An output function returns its stop value (as fminsearch asks).
        const auto silent = [&](const value_view &f) {
            if (f.declared_outputs == 0)
                refuse(d, text_id::output_fcn_silent, {f.function_name});
        };
        if (v.kind == value_kind::cell)
            for (const value_view &f : v.elements)
                silent(f);
        else
            silent(v);
    } else if (k == "PlotFcns") {
        r.plot_fcns = monitors(v, name, d);
    } else if (k == "MaxTime") {
        // The layer's own rule: > 0, +inf for none.
        if (!(real_scalar(v) && v.data[0] > 0))
            bad_option(d, name, text_id::rule_max_time);
        o.max_seconds = v.data[0];
    }
}

}  // namespace

const std::vector<option_name> &option_names()
{
    return table;
}

std::string nearest_option(const std::string &name, const dialect &d)
{
    const std::string a = lower(name);
    std::size_t best = a.size() / 3 + 1;
    const char *nearest = nullptr;
    std::vector<std::size_t> row, prev;
    for (const option_name &o : table) {
        const std::string b = lower(o.name);
        // Levenshtein distance, one row at a time.
        row.resize(b.size() + 1);
        for (std::size_t q = 0; q <= b.size(); ++q)
            row[q] = q;
        for (std::size_t p = 0; p < a.size(); ++p) {
            prev = row;
            row[0] = p + 1;
            for (std::size_t q = 0; q < b.size(); ++q)
                row[q + 1] = std::min({prev[q + 1] + 1, row[q] + 1, prev[q] + (a[p] != b[q])});
        }
        if (row.back() < best) {
            best = row.back();
            nearest = o.name;
        }
    }
    return nearest == nullptr ? "" : say(d, text_id::option_nearest, {nearest});
}

std::vector<option_default> option_defaults(bool all_names)
{
    std::vector<option_default> out = defaults;
    if (!all_names)
        return out;
    for (const option_name &o : table) {
        if (o.role == role::honoured)
            continue;
        const std::string name = lower(o.name);
        bool clash = false;
        for (const option_default &k : out) {
            const std::string known = lower(k.name);
            // One extends the other: optimset could not tell them apart
            // by a beginning.
            if (name.compare(0, known.size(), known) == 0 ||
                known.compare(0, name.size(), name) == 0)
                clash = true;
        }
        if (!clash)
            out.push_back({o.name, default_kind::empty, 0.0, nullptr});
    }
    return out;
}

void read_options(const value_view &options, const dialect &d, request &r)
{
    tamri::solve_options &o = r.opts;
    const std::size_t n = r.x0.size();
    const double evals = evaluations_per_variable * static_cast<double>(n);
    o.max_evals = evals >= INT_MAX ? INT_MAX : static_cast<int>(evals);
    o.max_iterations = INT_MAX;
    o.rho_final = default_rho_final;
    o.rho_initial = default_rho_initial;
    o.tol_con = default_tol_con;
    o.target_f = -HUGE_VAL;
    o.check_values = false;
    o.typical_x.clear();
    o.scale_by_bounds = true;
    o.scale_values = true;
    o.honor_bounds = true;
    o.noise_stop = true;
    o.journal.clear();
    o.max_seconds = HUGE_VAL;
    o.algorithm = tamri::solver_algorithm::linear;
    r.display = display_level::notify;
    r.radius_given = false;
    r.ignored.clear();
    if (options.is_empty_matrix())
        return;
    if (options.kind != value_kind::structure || options.numel != 1)
        refuse(d, text_id::options_type);
    // The honoured options set so far, by their older names, and the
    // names (the entries) they were set by.
    std::vector<const char *> given;
    std::vector<const option_name *> given_as;
    std::vector<const std::string *> given_names;
    for (const auto &field : options.fields) {
        const value_view &v = field.second;
        if (v.numel == 0 && (v.kind == value_kind::real || v.kind == value_kind::integer))
            continue;
        const option_name *entry = find_option(field.first, d);
        if (entry == nullptr)
            refuse(d, text_id::option_unknown,
                   {field.first, nearest_option(field.first, d), known_names(d)});
        if (entry->role == role::ignored) {
            r.ignored.push_back(entry->name);
            continue;
        }
        // The newer spelling stands for the older one; both set is a
        // contradiction, not a choice.
        const char *key = entry->role == role::newer ? entry->same_as : entry->name;
        for (std::size_t g = 0; g < given.size(); ++g) {
            if (std::strcmp(given[g], key) != 0)
                continue;
            // One spelling twice (names in any case: TolX and Tolx) is
            // named as it was set; the two spellings of one option are
            // named older first.
            if (given_as[g] == entry)
                refuse(d, text_id::option_twice, {*given_names[g], field.first});
            const char *newer = "";
            for (const option_name &t : table)
                if (t.role == role::newer && std::strcmp(t.same_as, key) == 0)
                    newer = t.name;
            refuse(d, text_id::option_twice, {key, newer});
        }
        given.push_back(key);
        given_as.push_back(entry);
        given_names.push_back(&field.first);
        read_option(entry->name, key, v, d, r);
    }
}

namespace {

// A sentence that numbers the long call's arguments (Scilab's), said of
// a problem structure, the one argument: "input argument #7" becomes
// "input argument #1: problem.lb", "argument #3" "problem.Aineq".
std::string in_problem_terms(const std::string &sentence)
{
    static const char *const field[] = {"objective", "x0", "Aineq", "bineq", "Aeq",
                                        "beq",       "lb", "ub",    "nonlcon", "options"};
    const auto field_at = [&](std::size_t at, std::size_t &end) -> const char * {
        std::size_t k = at;
        int number = 0;
        while (k < sentence.size() && std::isdigit(static_cast<unsigned char>(sentence[k])) &&
               number <= 10)
            number = number * 10 + (sentence[k++] - '0');
        end = k;
        return number >= 1 && number <= 10 ? field[number - 1] : nullptr;
    };
    static const std::string both = "input arguments #7 and #8: ";
    static const std::string one = "input argument #";
    static const std::string any = "argument #";
    std::string out;
    std::size_t i = 0;
    while (i < sentence.size()) {
        std::size_t end = 0;
        const char *f = nullptr;
        if (sentence.compare(i, both.size(), both) == 0) {
            out += "input argument #1: problem.lb and problem.ub: ";
            i += both.size();
        } else if (sentence.compare(i, one.size(), one) == 0 &&
                   (f = field_at(i + one.size(), end)) != nullptr && end < sentence.size() &&
                   sentence[end] == ':') {
            out += "input argument #1: problem." + std::string(f);
            i = end;
        } else if (sentence.compare(i, any.size(), any) == 0 &&
                   (f = field_at(i + any.size(), end)) != nullptr) {
            out += "problem." + std::string(f);
            i = end;
        } else {
            out += sentence[i++];
        }
    }
    return out;
}

request read_arguments(const tamrimin_arguments *args, const dialect &d, bool wants_multipliers);

}  // namespace

request read_tamrimin(const tamrimin_arguments &in, const dialect &d, bool wants_multipliers)
{
    if (!(in.given == 1 && in.values[0].kind == value_kind::structure))
        return read_arguments(&in, d, wants_multipliers);
    tamrimin_arguments from_problem;
    try {
        from_problem = problem_arguments(in.values[0], d);
    } catch (const std::bad_alloc &) {
        throw refusal(say(d, text_id::out_of_memory), refusal_kind::run);
    }
    try {
        request r = read_arguments(&from_problem, d, wants_multipliers);
        r.from_problem = true;
        return r;
    } catch (const refusal &e) {
        throw refusal(in_problem_terms(e.text()), e.kind());
    }
}

namespace {

request read_arguments(const tamrimin_arguments *args, const dialect &d, bool wants_multipliers)
{
    try {
        // What was not given is [].
        tamrimin_arguments all;
        const tamrimin_arguments &a = [&]() -> const tamrimin_arguments & {
            if (args->given >= 10)
                return *args;
            all = *args;
            for (int k = args->given; k < 10; ++k)
                all.values[k] = real_view(nullptr, 0, 0);
            return all;
        }();

        request r;
        r.words = &d;
        if (!read_function(a.values[0], d, r.fun))
            refuse(d, text_id::fun_type, {name_of(d, 0), number_of(0)});
        check_exists(a.values[0], d, name_of(d, 0));

        const value_view &x0 = a.values[1];
        if (!real_array(x0))
            refuse(d, text_id::x0_type);
        if (x0.numel == 0)
            refuse(d, text_id::x0_empty);
        if (!d.any_dims && x0.dims.size() > 2)
            refuse(d, text_id::x0_dims, {std::to_string(x0.dims.size())});
        for (std::size_t i = 0; i < x0.numel; ++i)
            if (!std::isfinite(x0.data[i]))
                refuse(d, text_id::x0_finite, {index_text(d, i), number_text(d, x0.data[i])});
        if (x0.numel > static_cast<std::size_t>(INT_MAX))
            throw std::bad_alloc();
        r.rows = x0.rows;
        r.cols = x0.cols;
        r.dims = x0.dims;
        r.x0.assign(x0.data, x0.data + x0.numel);
        const std::size_t n = r.x0.size();

        read_linear(a, 2, n, d, r.problem.a, r.problem.b);
        read_linear(a, 4, n, d, r.problem.a_eq, r.problem.b_eq);
        read_bound(a.values[6], 6, n, HUGE_VAL, d, r.problem.lower);
        read_bound(a.values[7], 7, n, -HUGE_VAL, d, r.problem.upper);
        if (!r.problem.lower.empty() && !r.problem.upper.empty())
            for (std::size_t i = 0; i < n; ++i)
                if (r.problem.lower[i] > r.problem.upper[i])
                    refuse(d, text_id::bounds_cross,
                           {index_text(d, i), number_text(d, r.problem.lower[i]),
                            number_text(d, r.problem.upper[i])});

        const value_view &nonlcon = a.values[8];
        if (!nonlcon.is_empty_matrix()) {
            if (!read_function(nonlcon, d, r.nonlcon))
                refuse(d, text_id::nonlcon_type, {name_of(d, 8), number_of(8)});
            check_exists(nonlcon, d, name_of(d, 8));
        }
        read_options(a.values[9], d, r);
        // Their estimate costs a least-squares solve at the end: only for
        // a caller that takes output or lambda.
        r.opts.estimate_multipliers = wants_multipliers;
        return r;
    } catch (const std::bad_alloc &) {
        throw refusal(say(d, text_id::out_of_memory), refusal_kind::run);
    }
}

}  // namespace

std::string start_refusal(const request &r, const dialect &d)
{
    const tamri_command::first_step_words words = {d.argument[1], d.argument[6], d.argument[7],
                                                    d.texts[static_cast<int>(text_id::option_prefix)],
                                                    d.first_index};
    const std::string refused =
        tamri_command::first_steps_refusal(r.problem, r.opts, r.x0, r.radius_given, words);
    return r.from_problem ? in_problem_terms(refused) : refused;
}

}  // namespace tamri_frontend
