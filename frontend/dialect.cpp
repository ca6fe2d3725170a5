#include "dialect.h"

#include <cmath>
#include <cstdio>

namespace tamri_frontend {

namespace {

// Octave's sentences: arguments by the names its help gives them, no
// final period on a refusal of the input (as Octave's own).
const char *const octave_texts[] = {
    /* fun_type */ "{1} must be a function handle or the name of a function",
    /* function_missing */
    "{1} is @{2}, which names no function (is it spelt right, and on the load path?)",
    /* x0_type */ "X0 must be a real array",
    /* x0_empty */ "X0 must not be empty",
    /* x0_dims */ "X0 must have at most 2 dimensions, not {1}",
    /* x0_finite */ "X0 must be finite (entry {1} is {2})",
    /* linear_type */ "{1} must be a real matrix",
    /* linear_finite */ "{1} must be finite",
    /* linear_columns */ "{1} must have {3} columns (one per variable), not {4}",
    /* linear_rows */ "{1} must be a vector of {3} (one per row of {4})",
    /* bound_type */ "{1} must be a real vector",
    /* bound_size */ "{1} must be [] or a vector of {3} (one per variable)",
    /* bound_value */ "{1}({3}) must not be {4}",
    /* bounds_cross */ "LB({1}) = {2} exceeds UB({1}) = {3}",
    /* nonlcon_type */ "{1} must be a function handle or the name of a function",
    /* options_type */ "OPTIONS must be a struct from optimset, or []",
    /* problem_not_struct */ "PROBLEM must be a scalar struct",
    /* problem_field_unknown */
    "PROBLEM.{1} is not a field of a problem structure (known: {2})",
    /* problem_field_missing */ "PROBLEM.{1} is missing",
    /* problem_solver */ "PROBLEM.solver must be \"fmincon\" or \"tamrimin\"",
    /* option_unknown */ "options.{1} is not an option of tamrimin{2} (known: {3})",
    /* option_nearest */ ": did you mean {1}?",
    /* option_twice */ "options.{1} and options.{2} are the same option, set twice",
    /* option_value */ "options.{1} must be {2}",
    /* rule_display */
    "\"off\", \"none\", \"notify\", \"final\" or \"iter\" (or \"notify-detailed\", "
    "\"final-detailed\", \"iter-detailed\")",
    /* rule_on_off */ "\"off\", \"on\"",
    /* rule_max_evals */ "a positive integer, Inf or \"N*numberOfVariables\"",
    /* rule_max_iterations */ "a positive integer or Inf",
    /* rule_nonnegative */ "a finite real >= 0",
    /* rule_radius */ "a finite real >= 1e-150 (no smaller trust-region radius can be reached)",
    /* rule_objective_limit */ "a real or -Inf",
    /* rule_typical_x */ "[] or {1} finite nonzero reals",
    /* rule_scale_problem */ "\"none\", \"bounds\", \"obj-and-constr\"",
    /* rule_honor_words */ "\"none\", \"bounds\"",
    /* rule_true_false */ "true or false",
    /* rule_journal */ "the path of a file (a string that is not empty)",
    /* rule_functions */ "a function handle or a cell array of function handles",
    /* output_fcn_silent */
    "options.OutputFcn {1} returns nothing: a stop value expected, as in stop = f (x, "
    "optimValues, state)",
    /* options_ignored */ "options this method does not use, ignored: {1}.",
    /* user_error */ "{1} failed at evaluation {2}: {3}",
    /* returned_value */ "{1} returned {2}{3} at evaluation {4}, {5} expected.",
    /* returned_count */ "{1} returned {2} values of {3} at evaluation {4}, {5} at the first evaluation.",
    /* returned_complex */ "{1} returned a complex value at evaluation {2} (FunValCheck is \"on\").",
    /* expect_scalar */ "a real scalar",
    /* expect_vector */ "a real vector (not sparse) or []",
    /* stop_value */
    "{1} returned {3} at state \"{4}\" (evaluation {5}): a logical or real scalar expected, as "
    "in stop = {1} (x, optimValues, state).",
    /* out_of_memory */ "out of memory.",
    /* interrupted */ "interrupted after {1} (best f so far {2}, violation {3}){4}",
    /* interrupted_at_start */ "interrupted",
    /* option_prefix */ "",
    /* described_numeric */ "a {1}{4}{2} {3} {5}",
    /* described_other */ "a value of type {1}",
    /* after_noise_level */
    "x is as good as its values can tell; optimset (\"NoiseStop\", false) runs on to TolX.",
    /* after_edge_unresolved */
    "fun or nonlcon fail (NaN, Inf or complex values) just beyond x: a constraint in nonlcon "
    "that keeps the run from where they fail, or another x0, may settle whether x is a minimum.",
    /* after_scale_unresolved */
    "Run again from x with optimset (\"TypicalX\", ...) giving each variable's size.",
    /* rule_max_time */ "a real > 0, or Inf for no limit",
    /* rule_algorithm */
    "\"cobyla\", \"quadratic\" (or fmincon's \"interior-point\", \"sqp\", \"sqp-legacy\", "
    "\"active-set\", \"trust-region-reflective\", which mean \"cobyla\")",
};

// Scilab's: arguments by their numbers, in the sentences of Scilab's own
// functions ("Wrong type for input argument #2: ...").
const char *const scilab_texts[] = {
    /* fun_type */
    "Wrong type for input argument #{2}: A function or a list starting with a function expected.",
    /* function_missing */
    "{1} is @{2}, which names no function (is it spelt right, and on the load path?)",
    /* x0_type */ "Wrong type for input argument #2: A real matrix expected.",
    /* x0_empty */ "Wrong size for input argument #2: A non-empty matrix expected.",
    /* x0_dims */
    "Wrong size for input argument #2: A vector or a matrix expected, not an array of {1} "
    "dimensions.",
    /* x0_finite */ "Wrong value for input argument #2: Finite values expected.",
    /* linear_type */ "Wrong type for input argument #{2}: A real matrix expected.",
    /* linear_finite */ "Wrong value for input argument #{2}: Finite values expected.",
    /* linear_columns */
    "Wrong size for input argument #{2}: A matrix of {3} columns expected (one per variable).",
    /* linear_rows */
    "Wrong size for input argument #{2}: {3} expected (one per row of argument #{5}).",
    /* bound_type */ "Wrong type for input argument #{2}: A real vector expected.",
    /* bound_size */ "Wrong size for input argument #{2}: [] or {3} expected (one per variable).",
    /* bound_value */ "Wrong value for input argument #{2}: entry {3} is {4}.",
    /* bounds_cross */
    "Wrong value for input arguments #7 and #8: lb({1}) = {2} exceeds ub({1}) = {3}.",
    /* nonlcon_type */
    "Wrong type for input argument #{2}: A function or a list starting with a function expected.",
    /* options_type */ "Wrong type for input argument #10: A struct (from optimset) expected.",
    /* problem_not_struct */ "Wrong type for input argument #1: A struct expected.",
    /* problem_field_unknown */
    "Wrong value for input argument #1: problem.{1} is not a field of a problem structure "
    "(known: {2}).",
    /* problem_field_missing */ "Wrong value for input argument #1: problem.{1} is missing.",
    /* problem_solver */
    "Wrong value for input argument #1: problem.solver must be \"fmincon\" or \"tamrimin\".",
    /* option_unknown */
    "Wrong value for input argument #10: unknown option \"{1}\"{2} (known: {3}).",
    /* option_nearest */ ": did you mean \"{1}\"?",
    /* option_twice */
    "Wrong value for input argument #10: options.{1} and options.{2} are the same option, set "
    "twice.",
    /* option_value */ "Wrong value for input argument #10: options.{1} must be {2}.",
    /* rule_display */
    "\"off\", \"none\", \"notify\", \"final\" or \"iter\" (or \"notify-detailed\", "
    "\"final-detailed\", \"iter-detailed\")",
    /* rule_on_off */ "\"on\" or \"off\"",
    /* rule_max_evals */ "a positive integer, %inf or \"N*numberofvariables\"",
    /* rule_max_iterations */ "a positive integer or %inf",
    /* rule_nonnegative */ "a finite real >= 0",
    /* rule_radius */ "a finite real >= 1e-150 (no smaller trust-region radius can be reached)",
    /* rule_objective_limit */ "a real or -%inf",
    /* rule_typical_x */ "[] or {1} finite nonzero reals",
    /* rule_scale_problem */ "\"none\", \"bounds\" or \"obj-and-constr\"",
    /* rule_honor_words */ "\"bounds\" or \"none\"",
    /* rule_true_false */ "%t or %f",
    /* rule_journal */ "the path of a file (a string that is not empty)",
    /* rule_functions */ "a function or a list of functions",
    /* output_fcn_silent */
    "Wrong value for input argument #10: options.OutputFcn {1} returns nothing: a stop value "
    "expected, as in stop = f(x, optimValues, state).",
    /* options_ignored */ "options this method does not use, ignored: {1}.",
    /* user_error */ "{1} failed at evaluation {2}: {3}",
    /* returned_value */ "{1} returned {2}{3} at evaluation {4}, {5} expected.",
    /* returned_count */ "{1} returned {2} values of {3} at evaluation {4}, {5} at the first evaluation.",
    /* returned_complex */ "{1} returned a complex value at evaluation {2} (FunValCheck is \"on\").",
    /* expect_scalar */ "a real number",
    /* expect_vector */ "a real vector or []",
    /* stop_value */
    "{1} {2} returned {3} at state \"{4}\" (evaluation {5}): a boolean or a real scalar "
    "expected, as in stop = {2}(x, optimValues, state).",
    /* out_of_memory */ "out of memory.",
    /* interrupted */ "interrupted after {1} (best f so far {2}, violation {3}){4}.",
    /* interrupted_at_start */ "interrupted.",
    /* option_prefix */ "Wrong value for input argument #10: ",
    /* described_numeric */ "a {1}{2}{6} {5}",
    /* described_other */ "a value of type {1}",
    /* after_noise_level */
    "x is as good as its values can tell; options.NoiseStop = %f runs on to TolX.",
    /* after_edge_unresolved */
    "fun or nonlcon fail (%nan, %inf or complex values) just beyond x: a constraint in nonlcon "
    "that keeps the run from where they fail, or another x0, may settle whether x is a minimum.",
    /* after_scale_unresolved */
    "Run again from x with options.TypicalX giving each variable's size.",
    /* rule_max_time */ "a real > 0, or %inf for no limit",
    /* rule_algorithm */
    "\"cobyla\" or \"quadratic\" (or fmincon's \"interior-point\", \"sqp\", \"sqp-legacy\", "
    "\"active-set\", \"trust-region-reflective\", which mean \"cobyla\")",
};

// Python's: arguments by the names of tamri.minimize's keywords, entries
// counted from 0 as Python indexes them, no final period (as Python's own
// exceptions). The bounds arrive as one value per side: {1} of a bound's
// sentence is "low" or "high".
const char *const python_texts[] = {
    /* fun_type */ "{1} must be callable",
    /* function_missing */ "{1} names no function: {2}",
    /* x0_type */ "x0 must be an array of real numbers",
    /* x0_empty */ "x0 must not be empty",
    /* x0_dims */ "x0 must have at most 2 dimensions, not {1}",
    /* x0_finite */ "x0[{1}] must be finite, not {2}",
    /* linear_type */ "constraints: the linear constraints' {1} must be an array of real numbers",
    /* linear_finite */ "constraints: the linear constraints' {1} must be finite",
    /* linear_columns */
    "constraints: the linear constraints' {1} must have {3} columns (one per variable), not {4}",
    /* linear_rows */ "constraints: the linear constraints' {1} must have {3} (one per row of {4})",
    /* bound_type */ "bounds must be None, (low, high) pairs, or an object with lb and ub",
    /* bound_size */ "bounds must give {3}, one (low, high) pair per variable",
    /* bound_value */ "bounds[{3}]: {1} must not be {4}",
    /* bounds_cross */ "bounds[{1}]: low {2} exceeds high {3}",
    /* nonlcon_type */ "{1} must be callable",
    /* options_type */ "options must be a dict or None",
    /* problem_not_struct */ "problem must be a dict",
    /* problem_field_unknown */ "problem[\"{1}\"] is not a field of a problem (known: {2})",
    /* problem_field_missing */ "problem[\"{1}\"] is missing",
    /* problem_solver */ "problem[\"solver\"] must be \"tamrimin\"",
    /* option_unknown */ "options[\"{1}\"] is not an option of tamri.minimize{2} (known: {3})",
    /* option_nearest */ ": did you mean \"{1}\"?",
    /* option_twice */ "options[\"{1}\"] and options[\"{2}\"] are the same option, set twice",
    /* option_value */ "options[\"{1}\"] must be {2}",
    /* rule_display */
    "\"off\", \"none\", \"notify\", \"final\" or \"iter\" (or \"notify-detailed\", "
    "\"final-detailed\", \"iter-detailed\")",
    /* rule_on_off */ "\"off\" or \"on\"",
    /* rule_max_evals */ "a positive integer, math.inf or \"N*numberOfVariables\"",
    /* rule_max_iterations */ "a positive integer or math.inf",
    /* rule_nonnegative */ "a finite real >= 0",
    /* rule_radius */ "a finite real >= 1e-150 (no smaller trust-region radius can be reached)",
    /* rule_objective_limit */ "a real or -math.inf",
    /* rule_typical_x */ "None or {1} finite nonzero reals",
    /* rule_scale_problem */ "\"none\", \"bounds\" or \"obj-and-constr\"",
    /* rule_honor_words */ "\"bounds\" or \"none\"",
    /* rule_true_false */ "True or False",
    /* rule_journal */ "the path of a file (a string that is not empty)",
    /* rule_functions */ "a callable or a list of callables",
    /* output_fcn_silent */ "options[\"OutputFcn\"] {1} returns nothing: a stop value expected",
    /* options_ignored */ "options this method does not use, ignored: {1}.",
    /* user_error */ "{1} failed at evaluation {2}{3}",
    /* returned_value */ "{1} returned {2}{3} at evaluation {4}, {5} expected",
    /* returned_count */ "{1} returned {2} values of {3} at evaluation {4}, {5} at the first evaluation",
    /* returned_complex */ "{1} returned a complex value at evaluation {2} (FunValCheck is \"on\")",
    /* expect_scalar */ "a real number",
    /* expect_vector */ "real numbers",
    /* stop_value */
    "{1} returned {3} at state \"{4}\" (evaluation {5}): a bool or a real number expected",
    /* out_of_memory */ "out of memory",
    /* interrupted */ "interrupted after {1} (best f so far {2}, violation {3}){4}",
    /* interrupted_at_start */ "interrupted",
    /* option_prefix */ "",
    /* described_numeric */ "a {1} {3} array",
    /* described_other */ "a value of type {1}",
    /* after_noise_level */
    "x is as good as its values can tell; options={\"NoiseStop\": False} runs on to TolX.",
    /* after_edge_unresolved */
    "fun or the constraints fail (nan, inf or complex values) just beyond x: a constraint that "
    "keeps the run from where they fail, or another x0, may settle whether x is a minimum.",
    /* after_scale_unresolved */
    "Run again from x with options={\"TypicalX\": ...} giving each variable's size.",
    /* rule_max_time */ "a real > 0, or math.inf for no limit",
    /* rule_algorithm */
    "\"cobyla\" or \"quadratic\" (or fmincon's \"interior-point\", \"sqp\", \"sqp-legacy\", "
    "\"active-set\", \"trust-region-reflective\", which mean \"cobyla\")",
};

// The options Python's tamri.minimize reads beside the shared ones.
const char *const python_options[] = {"MaxTime", nullptr};

static_assert(sizeof octave_texts / sizeof *octave_texts == static_cast<int>(text_id::count),
              "a sentence for each text_id in Octave's table");
static_assert(sizeof scilab_texts / sizeof *scilab_texts == static_cast<int>(text_id::count),
              "a sentence for each text_id in Scilab's table");
static_assert(sizeof python_texts / sizeof *python_texts == static_cast<int>(text_id::count),
              "a sentence for each text_id in Python's table");

const dialect octave_words = {
    "tamrimin", true, true, true, false, "Inf", "NaN", "Inf", "NaN", "true", "false",
    {"FUN", "X0", "A", "B", "AEQ", "BEQ", "LB", "UB", "NONLCON", "OPTIONS"}, "C", "CEQ",
    {"Octave:invalid-input-type", "Octave:undefined-function", "tamrimin:run"}, octave_texts,
    1, nullptr};

const dialect scilab_words = {
    "tamrimin", false, false, false, true, "%inf", "%nan", "Inf", "Nan", "%t", "%f",
    {"fun", "x0", "A", "b", "Aeq", "beq", "lb", "ub", "nonlcon", "options"}, "c", "ceq",
    {"", "", ""}, scilab_texts, 1, nullptr};

// Refusals of the input are Python's ValueError, those of a run its
// RuntimeError: the binding raises the exception its identifier names.
const dialect python_words = {
    "tamri.minimize", false, true, false, false, "math.inf", "math.nan", "inf", "nan", "True",
    "False",
    {"fun", "x0", "A", "b", "Aeq", "beq", "low", "high", "constraints", "options"}, "c", "ceq",
    {"ValueError", "ValueError", "RuntimeError"}, python_texts, 0, python_options};

}  // namespace

const dialect &octave_dialect()
{
    return octave_words;
}

const dialect &scilab_dialect()
{
    return scilab_words;
}

const dialect &python_dialect()
{
    return python_words;
}

std::string say(const dialect &d, text_id id, std::initializer_list<std::string> pieces)
{
    const char *t = d.texts[static_cast<int>(id)];
    std::string out;
    for (; *t != '\0'; ++t) {
        if (t[0] == '{' && t[1] >= '1' && t[1] <= '9' && t[2] == '}') {
            const std::size_t k = static_cast<std::size_t>(t[1] - '1');
            if (k < pieces.size())
                out += *(pieces.begin() + k);
            t += 2;
        } else {
            out += *t;
        }
    }
    return out;
}

std::string number_text(const dialect &d, double v)
{
    if (std::isnan(v))
        return d.shown_nan;
    if (std::isinf(v))
        return std::string(v < 0 ? "-" : "") + d.shown_inf;
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string count_text(double k, const char *one, const char *many)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.0f", k);
    return std::string(text) + " " + (k == 1 ? one : many);
}

}  // namespace tamri_frontend
