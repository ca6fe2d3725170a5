#include "tamrimin_texts.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <system_error>

#include "journal_refusal.h"
#include "nonfinite_value.h"

namespace tamri_frontend {

namespace {

// v with `digits` significant digits, NaN and Inf as the interpreter
// prints them.
std::string digits_text(const dialect &d, double v, int digits)
{
    if (std::isnan(v) || std::isinf(v))
        return number_text(d, v);
    char text[40];
    std::snprintf(text, sizeof text, "%.*g", digits, v);
    return text;
}

command_words words_of(const dialect &d)
{
    return {d.argument[1], d.argument[6], d.argument[7], d.argument[2], d.argument[3],
            d.argument[4], d.argument[5], d.argument[0], d.argument[8], d.c,
            d.ceq,         d.inf,         d.nan,         d.first_index};
}

std::string dims_text(const value_view &v)
{
    if (v.dims.empty())
        return std::to_string(v.rows) + "x" + std::to_string(v.cols);
    std::string s;
    for (std::size_t k : v.dims)
        s += (s.empty() ? "" : "x") + std::to_string(k);
    return s;
}

// The values of a number array, NaN where an imaginary part is not 0 (the
// point lies outside the function's real domain: a failed evaluation).
void real_parts(const value_view &v, std::vector<double> &out)
{
    out.assign(v.data, v.data + v.numel);
    if (v.kind != value_kind::complex)
        return;
    for (std::size_t k = 0; k < v.numel; ++k)
        if (v.imag == nullptr || v.imag[k] != 0.0)
            out[k] = std::nan("");
}

bool number_array(const value_view &v)
{
    return (v.is_numeric() || v.kind == value_kind::complex) && !v.sparse && v.data != nullptr;
}

}  // namespace

std::string verdict(const request &r, const tamri::solution &s)
{
    std::string text = run_message(s);
    if (r.words == nullptr)
        return text;
    switch (s.exitflag) {
    case tamri::exit_flag::noise_level:
        return text + " " + say(*r.words, text_id::after_noise_level);
    case tamri::exit_flag::edge_unresolved:
        return text + " " + say(*r.words, text_id::after_edge_unresolved);
    case tamri::exit_flag::scale_unresolved:
        return text + " " + say(*r.words, text_id::after_scale_unresolved);
    default:
        return text;
    }
}

std::string summary(const request &r, const tamri::solution &s, const dialect &d)
{
    // The verdicts that a point may not be a minimum: the run stopped at
    // the noise in the values, at the edge of where the functions fail, or
    // far below a variable's scale.
    const bool failed = s.exitflag == tamri::exit_flag::eval_limit ||
                        s.exitflag == tamri::exit_flag::infeasible ||
                        s.exitflag == tamri::exit_flag::nonfinite ||
                        s.exitflag == tamri::exit_flag::noise_level ||
                        s.exitflag == tamri::exit_flag::edge_unresolved ||
                        s.exitflag == tamri::exit_flag::scale_unresolved;
    const bool speak = r.display == display_level::iter || r.display == display_level::final ||
                       (r.display == display_level::notify && (failed || s.nonfinite > 0));
    if (!speak)
        return "";
    // As fminsearch: a blank line after the "iter" table, none before a
    // summary on its own.
    std::string text = r.display == display_level::iter ? "\n" : "";
    text += std::string(d.command) + ": " + verdict(r, s) + "\n";
    text += "  f(x) = " + digits_text(d, s.f, 10) + ", constraint violation " +
            digits_text(d, s.violation, 3) + ", " +
            count_text(s.evaluations, "evaluation", "evaluations");
    if (!r.opts.journal.empty())
        text += " (" + std::to_string(s.from_journal) + " from the journal)";
    text += ".\n";
    // After a run that ended well the message says it already.
    if (s.nonfinite > 0 && !ended_well(s))
        text += "  " + count_text(s.nonfinite, "evaluation", "evaluations") +
                " failed (NaN, infinite or complex values; output.nonfiniteCount), kept out of "
                "the models.\n";
    return text;
}

std::string ignored_notice(const request &r, const dialect &d)
{
    if (r.display != display_level::iter || r.ignored.empty())
        return "";
    std::string names;
    for (const std::string &n : r.ignored)
        names += (names.empty() ? "" : ", ") + n;
    return std::string(d.command) + ": " + say(d, text_id::options_ignored, {names}) + "\n";
}

std::string interrupted(const request &r, const run_progress &seen, const dialect &d)
{
    if (seen.evaluations == 0)
        return say(d, text_id::interrupted_at_start);
    char f[32], violation[32];
    std::snprintf(f, sizeof f, "%.10g", seen.best_f);
    std::snprintf(violation, sizeof violation, "%.3g", seen.best_violation);
    return say(d, text_id::interrupted,
               {count_text(seen.evaluations, "evaluation", "evaluations"), f, violation,
                r.opts.journal.empty() ? "" : "; the same call resumes it from the journal"});
}

refusal run_refusal(const std::exception_ptr &e, const request &r, const dialect &d)
{
    try {
        std::rethrow_exception(e);
    } catch (const refusal &x) {
        return x;
    } catch (const tamri::journal_error &x) {
        return refusal(journal_refusal(x, words_of(d), r.x0.size(), r.opts), refusal_kind::run);
    } catch (const std::system_error &x) {
        // The journal could not be read or written.
        return refusal(journal_io_refusal(x, r.opts.journal), refusal_kind::run);
    } catch (const std::invalid_argument &x) {
        return refusal(x.what(), refusal_kind::run);
    } catch (const tamri::nonfinite_value_error &x) {
        return refusal(nonfinite_value_refusal(x), refusal_kind::run);
    } catch (const std::domain_error &x) {
        return refusal(std::string(x.what()) + " (FunValCheck is \"on\").", refusal_kind::run);
    } catch (const std::bad_alloc &) {
        return refusal(say(d, text_id::out_of_memory), refusal_kind::run);
    }
}

std::string user_error(const dialect &d, bool is_nonlcon, int evaluation,
                       const std::string &message)
{
    return say(d, text_id::user_error,
               {d.argument[is_nonlcon ? 8 : 0], std::to_string(evaluation), message});
}

std::string described(const value_view &v, const dialect &d)
{
    switch (v.kind) {
    case value_kind::absent:
        return "nothing";
    case value_kind::real:
    case value_kind::complex:
    case value_kind::integer:
    case value_kind::logical: {
        // Octave says array (matrix when sparse); Scilab says matrix (array
        // beyond two dimensions).
        const char *shape = d.any_dims ? (v.sparse ? "matrix" : "array")
                                       : (v.dims.size() > 2 ? "array" : "matrix");
        return say(d, text_id::described_numeric,
                   {dims_text(v), v.kind == value_kind::complex ? " complex" : "", v.type_name,
                    v.sparse ? " sparse" : "", shape,
                    v.type_name == "double" ? "" : " " + v.type_name});
    }
    default:
        return say(d, text_id::described_other, {v.type_name});
    }
}

refusal missing_function(const dialect &d, const std::string &where, const std::string &name)
{
    return refusal(say(d, text_id::function_missing, {where, name}),
                   refusal_kind::undefined_function);
}

double objective_value(const value_view &v, const request &r, const dialect &d, int evaluation)
{
    const std::string who = d.argument[0];
    if (!number_array(v) || v.numel != 1)
        throw refusal(say(d, text_id::returned_value,
                          {who, described(v, d), "", std::to_string(evaluation),
                           say(d, text_id::expect_scalar)}),
                      refusal_kind::run);
    if (v.kind == value_kind::complex) {
        if (r.opts.check_values)
            throw refusal(
                say(d, text_id::returned_complex, {who, std::to_string(evaluation)}),
                refusal_kind::run);
        if (v.imag == nullptr || v.imag[0] != 0.0)
            return std::nan("");
    }
    return v.data[0];
}

void constraint_values(const value_view &v, bool is_eq, int expected, const request &r,
                       const dialect &d, int evaluation, std::vector<double> &out)
{
    const std::string who = d.argument[8];
    const char *name = is_eq ? d.ceq : d.c;
    const bool empty = v.numel == 0 && v.is_numeric() && !v.sparse;
    if (!empty && !number_array(v))
        throw refusal(say(d, text_id::returned_value,
                          {who, described(v, d), std::string(" as ") + name,
                           std::to_string(evaluation), say(d, text_id::expect_vector)}),
                      refusal_kind::run);
    if (v.kind == value_kind::complex && r.opts.check_values)
        throw refusal(say(d, text_id::returned_complex, {who, std::to_string(evaluation)}),
                      refusal_kind::run);
    if (expected >= 0 && v.numel != static_cast<std::size_t>(expected))
        throw refusal(say(d, text_id::returned_count,
                          {who, std::to_string(v.numel), name, std::to_string(evaluation),
                           std::to_string(expected)}),
                      refusal_kind::run);
    if (empty)
        out.clear();
    else
        real_parts(v, out);
}

bool stop_value(const value_view &v, bool plot, const std::string &function_name,
                const char *state, int evaluation, const dialect &d)
{
    if (v.kind == value_kind::absent && plot)
        return false;
    if ((v.kind == value_kind::logical || v.kind == value_kind::real ||
         v.kind == value_kind::integer) &&
        v.numel == 1 && !v.sparse)
        return v.data[0] != 0.0;
    throw refusal(say(d, text_id::stop_value,
                      {plot ? "PlotFcns" : "OutputFcn", function_name, described(v, d), state,
                       std::to_string(evaluation)}),
                  refusal_kind::run);
}

std::vector<out_field> output_fields(const request &r, const tamri::solution &s)
{
    using k = field_kind;
    std::vector<out_field> f;
    const auto number = [&](const char *name, double v) {
        out_field x{k::number, name};
        x.number = v;
        f.push_back(std::move(x));
    };
    const auto count = [&](const char *name, double v) {
        number(name, v);
        f.back().whole = true;
    };
    const auto text = [&](const char *name, std::string v) {
        out_field x{k::text, name};
        x.text = std::move(v);
        f.push_back(std::move(x));
    };
    count("iterations", s.iterations);
    count("funcCount", s.evaluations);
    number("constrviolation", s.violation);
    text("message", verdict(r, s));
    text("algorithm", r.opts.algorithm == tamri::solver_algorithm::quadratic
                          ? "quadratic: trust-region SQP on quadratic interpolation models"
                          : "COBYLA: constrained optimization by linear approximations");
    count("journalCount", s.from_journal);
    count("computedCount", s.computed);
    count("nonfiniteCount", s.nonfinite);
    number("firstorderopt", s.first_order_optimality);
    number("stepsize", s.step_size);
    if (s.best_feasible.found) {
        out_field best{k::structure, "bestfeasible"};
        out_field x{k::column, "x"};
        x.column = &s.best_feasible.x;
        x.shape = r.dims.empty() ? std::vector<std::size_t>{r.rows, r.cols} : r.dims;
        best.fields.push_back(std::move(x));
        out_field fval{k::number, "fval"};
        fval.number = s.best_feasible.f;
        best.fields.push_back(std::move(fval));
        out_field violation{k::number, "constrviolation"};
        violation.number = s.best_feasible.violation;
        best.fields.push_back(std::move(violation));
        f.push_back(std::move(best));
    } else {
        f.push_back(out_field{k::empty, "bestfeasible"});
    }
    return f;
}

std::vector<out_field> lambda_fields(const tamri::solution &s)
{
    const std::pair<const char *, const std::vector<double> *> parts[] = {
        {"lower", &s.lambda.lower},           {"upper", &s.lambda.upper},
        {"ineqlin", &s.lambda.ineqlin},       {"eqlin", &s.lambda.eqlin},
        {"ineqnonlin", &s.lambda.ineqnonlin}, {"eqnonlin", &s.lambda.eqnonlin}};
    std::vector<out_field> f;
    for (const auto &p : parts) {
        out_field x{field_kind::column, p.first};
        x.column = p.second;
        f.push_back(std::move(x));
    }
    return f;
}

std::vector<out_field> optim_values(const progress_values &v)
{
    using k = field_kind;
    std::vector<out_field> f;
    const std::pair<const char *, double> values[] = {
        {"funccount", v.evaluations}, {"fval", v.f},       {"iteration", v.iteration},
        {"constrviolation", v.violation}, {"stepsize", v.step}, {"trustregionradius", v.radius}};
    for (const auto &p : values) {
        out_field x{k::number, p.first};
        x.number = p.second;
        x.whole = &p == &values[0] || &p == &values[2];  // funccount, iteration
        f.push_back(std::move(x));
    }
    // The models' gradients are only estimated once the run has ended.
    f.push_back(out_field{k::empty, "firstorderopt"});
    return f;
}

}  // namespace tamri_frontend
