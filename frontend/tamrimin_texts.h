// What tamrimin tells its user after (or instead of) a run, for every
// interpreter: the verdict (output.message), the summary Display prints,
// the refusals of a failed run, and the outputs `output`, `lambda` and
// optimValues as lists of named fields that each binding builds into its
// interpreter's struct.
#ifndef TAMRI_FRONTEND_TAMRIMIN_TEXTS_H
#define TAMRI_FRONTEND_TAMRIMIN_TEXTS_H

#include <exception>
#include <string>
#include <vector>

#include <tamri/cobyla.hpp>

#include "dialect.h"
#include "tamrimin_request.h"
#include "value_view.h"

namespace tamri_frontend {

// output.message: the layer's sentence, and after a run that ended well
// but met failed evaluations, how many there were; after a verdict that
// the point may not be a minimum (exitflag 6, -6, -7), what the user may
// do, in the interpreter's words (r.words).
std::string verdict(const request &r, const tamri::solution &s);

// What Display prints once the run has ended ("" for nothing): "notify"
// speaks when the run did not reach a feasible optimum on its own (not
// after a stop an output function asked for; exitflag 0, -2, -5, and 6,
// -6, -7, whose point may not be a minimum) or met failed evaluations;
// "final" and "iter" always.
std::string summary(const request &r, const tamri::solution &s, const dialect &d);

// What Display "iter" prints before the run: the options set that this
// method does not use ("" when none).
std::string ignored_notice(const request &r, const dialect &d);

// How far a run had come when it was interrupted.
struct run_progress {
    int evaluations = 0;
    double best_f = 0.0;
    double best_violation = 0.0;
};
std::string interrupted(const request &r, const run_progress &seen, const dialect &d);

// The refusal of an exception that ended a run (the layer's
// invalid_argument, nonfinite_value_error, journal_error, system_error,
// bad_alloc; a refusal as it is), as the sentence after "tamrimin: ".
// Rethrows what it does not know.
refusal run_refusal(const std::exception_ptr &e, const request &r, const dialect &d);

// An error raised in the user's fun (is_nonlcon false) or nonlcon:
// "fun failed at evaluation N: <the user's message>".
std::string user_error(const dialect &d, bool is_nonlcon, int evaluation,
                       const std::string &message);

// "a 2x3 double array", "a value of type string": what a function
// returned, for messages.
std::string described(const value_view &v, const dialect &d);

// A function given by a name that names none (the binding finds out):
// the refusal naming argument k (0-based, in the call's order) or an
// option ("options.OutputFcn{2}").
refusal missing_function(const dialect &d, const std::string &where, const std::string &name);

// The values a user's function returned, read for the method: real
// doubles, integers and booleans (exactly); complex values refused under
// FunValCheck, else NaN where the imaginary part is not 0 (a failed
// evaluation); anything else refused. Throws refusal.
double objective_value(const value_view &v, const request &r, const dialect &d, int evaluation);
// c or ceq (is_eq) into out: `expected` values (-1 at the first
// evaluation: as many as it returned).
void constraint_values(const value_view &v, bool is_eq, int expected, const request &r,
                       const dialect &d, int evaluation, std::vector<double> &out);

// The stop value of an output (plot false) or plot function: true to stop;
// nothing from a plot function means go on. Throws refusal.
bool stop_value(const value_view &v, bool plot, const std::string &function_name,
                const char *state, int evaluation, const dialect &d);

// A field of an output struct, as the binding builds it.
enum class field_kind { number, text, column, empty, structure };
struct out_field {
    out_field(field_kind k, const char *n) : kind(k), name(n) {}
    field_kind kind;
    const char *name;
    double number = 0.0;
    std::string text;
    const std::vector<double> *column = nullptr;  // a column of column->size() values
    // A column that is a point: its values in x0's shape (rows, cols, or
    // all the dimensions when more than two); a plain column when empty.
    std::vector<std::size_t> shape;
    std::vector<out_field> fields;                 // structure
};

// output (iterations, funcCount, constrviolation, message, algorithm,
// journalCount, computedCount, nonfiniteCount, firstorderopt (NaN when
// the multipliers were not estimated), stepsize, and bestfeasible: x (in
// x0's shape), fval and constrviolation of the best feasible point evaluated,
// or [] when none was).
std::vector<out_field> output_fields(const request &r, const tamri::solution &s);
// lambda: lower, upper, ineqlin, eqlin, ineqnonlin, eqnonlin (columns;
// an empty column is 0x1).
std::vector<out_field> lambda_fields(const tamri::solution &s);
// optimValues of an output function's call: funccount, fval, iteration,
// constrviolation, stepsize, trustregionradius, and firstorderopt ([]:
// not known during the run).
struct progress_values {
    int evaluations = 0;
    int iteration = 0;
    double f = 0.0;
    double violation = 0.0;
    double step = 0.0;
    double radius = 0.0;
};
std::vector<out_field> optim_values(const progress_values &v);

}  // namespace tamri_frontend

#endif
