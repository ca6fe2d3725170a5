// How each interpreter words what tamrimin says: one rule in C++, the
// sentences of each interpreter in one table (dialect.cpp) beside the
// other's. A sentence is a template with {1}, {2}... for its pieces;
// numbers in it are written as the interpreter writes them (Inf or %inf,
// true or %t).
#ifndef TAMRI_FRONTEND_DIALECT_H
#define TAMRI_FRONTEND_DIALECT_H

#include <exception>
#include <initializer_list>
#include <string>
#include <utility>

namespace tamri_frontend {

// Every sentence that differs between the interpreters. New ones are
// added at the end. The pieces of a sentence about an argument are {1} its
// name and {2} its number (Octave names it, Scilab numbers it), then the
// others.
enum class text_id {
    // The arguments.
    fun_type,             // {1} {2}
    function_missing,     // {1} where it was given, {2} the name it holds
    x0_type,
    x0_empty,
    x0_dims,              // {1} how many dimensions
    x0_finite,            // {1} the entry, {2} its value
    linear_type,          // {1} {2}
    linear_finite,        // {1} {2}
    linear_columns,       // {1} {2} A, {3} n, {4} A's columns
    linear_rows,          // {1} {2} b, {3} "2 entries", {4} {5} A
    bound_type,           // {1} {2}
    bound_size,           // {1} {2}, {3} "2 entries"
    bound_value,          // {1} {2}, {3} the entry, {4} its value
    bounds_cross,         // {1} the entry, {2} lb's value, {3} ub's value
    nonlcon_type,         // {1} {2}
    options_type,
    problem_not_struct,
    problem_field_unknown,  // {1} the field, {2} the known ones
    problem_field_missing,  // {1} the field
    problem_solver,
    // The options.
    option_unknown,       // {1} the name, {2} the nearest one or "", {3} the known ones
    option_nearest,       // {1} the nearest name
    option_twice,         // {1} the older name, {2} the newer one
    option_value,         // {1} the name as given, {2} the rule
    rule_display,
    rule_on_off,          // FunValCheck's words
    rule_max_evals,
    rule_max_iterations,
    rule_nonnegative,     // a finite real >= 0
    rule_radius,
    rule_objective_limit,
    rule_typical_x,       // {1} n
    rule_scale_problem,
    rule_honor_words,     // AlwaysHonorConstraints's words
    rule_true_false,      // HonorBounds
    rule_journal,
    rule_functions,       // OutputFcn, PlotFcns
    output_fcn_silent,    // {1} the function's name
    options_ignored,      // {1} the names, joined
    // A run.
    user_error,           // {1} FUN or NONLCON, {2} the evaluation, {3} the user's message
    returned_value,       // {1} who, {2} what it returned, {3} " as C" or "", {4} the evaluation, {5} what is expected
    returned_count,       // {1} NONLCON, {2} values, {3} C or CEQ, {4} the evaluation, {5} at the first
    returned_complex,     // {1} who, {2} the evaluation
    expect_scalar,        // what fun returns
    expect_vector,        // what nonlcon returns
    stop_value,           // {1} OutputFcn or PlotFcns, {2} the function's name, {3} what it returned, {4} the state, {5} the evaluation
    out_of_memory,
    interrupted,          // {1} evaluations, {2} best f, {3} violation, {4} the journal's note
    interrupted_at_start,
    option_prefix,        // before a refusal that names an option the user gave
    described_numeric,    // {1} dims, {2} " complex", {3} type, {4} " sparse", {5} "array" or "matrix", {6} " type" but for double
    described_other,      // {1} type
    // After the verdict of a run whose end the method could not call a
    // minimum: what the user may do.
    after_noise_level,       // exitflag 6
    after_edge_unresolved,   // exitflag -6
    after_scale_unresolved,  // exitflag -7
    rule_max_time,        // MaxTime (a dialect's own option)
    rule_algorithm,       // Algorithm's values
    count                 // how many there are; not a sentence
};

// What identifies a refusal to an interpreter that has identifiers.
enum class refusal_kind { input, undefined_function, run };

// The interpreter's own words.
struct dialect {
    const char *command;     // "tamrimin"
    bool names_any_case;     // option names read in any case (Octave's optimset)
    bool any_dims;           // x0 may have more than two dimensions
    bool functions_by_name;  // a function may be given by its name (Octave)
    bool function_lists;     // list(f, p1, ...) passes p1, ... to f (Scilab)
    const char *inf;         // as the user types it: "Inf" or "%inf"
    const char *nan;         // "NaN" or "%nan"
    const char *shown_inf;   // as the interpreter prints it: "Inf"
    const char *shown_nan;   // "NaN" or "Nan"
    const char *true_word;   // "true" or "%t"
    const char *false_word;  // "false" or "%f"
    // tamrimin's arguments as its help names them, in the order of the
    // call: fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, options; then c and
    // ceq, nonlcon's outputs.
    const char *argument[10];
    const char *c, *ceq;
    // Identifiers of the refusals (Octave); "" where there are none.
    const char *identifier[3];
    const char *const *texts;  // text_id::count of them
    // Where its messages count entries from: 1 (x0(1)) or 0 (x0[0]).
    int first_index;
    // Options that only this interpreter's tamrimin reads, beside the
    // shared table (tamrimin_request.cpp), null-terminated; null: none.
    const char *const *own_options;
};

const dialect &octave_dialect();
const dialect &scilab_dialect();
const dialect &python_dialect();

// The sentence `id` with its pieces in place.
std::string say(const dialect &d, text_id id, std::initializer_list<std::string> pieces = {});

// v as the dialect prints a number in a sentence: %g, its Inf and NaN.
std::string number_text(const dialect &d, double v);
// "1 entry", "3 entries".
std::string count_text(double k, const char *one, const char *many);

// Why the front end cannot go on: the sentence after "tamrimin: ", and
// what kind of refusal it is. Bindings turn it into the interpreter's
// error; it never crosses an interpreter's frame.
class refusal : public std::exception {
public:
    refusal(std::string text, refusal_kind kind = refusal_kind::input)
        : text_(std::move(text)), kind_(kind)
    {
    }
    const char *what() const noexcept override { return text_.c_str(); }
    const std::string &text() const { return text_; }
    refusal_kind kind() const { return kind_; }
    // The dialect's identifier for it ("" in Scilab).
    const char *identifier(const dialect &d) const
    {
        return d.identifier[static_cast<int>(kind_)];
    }

private:
    std::string text_;
    refusal_kind kind_;
};

}  // namespace tamri_frontend

#endif
