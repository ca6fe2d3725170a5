// tamrimin's arguments and options, read once for every interpreter: the
// call's values (seen through value_view) become a request the run takes,
// or a refusal worded in the interpreter's dialect. The option table
// (fmincon's names in optimset's spelling and the newer one, those with
// no meaning here, the defaults) lives here alone.
#ifndef TAMRI_FRONTEND_TAMRIMIN_REQUEST_H
#define TAMRI_FRONTEND_TAMRIMIN_REQUEST_H

#include <string>
#include <vector>

#include <tamri/cobyla.hpp>

#include "dialect.h"
#include "value_view.h"

namespace tamri_frontend {

// What Display asks to print.
enum class display_level { off = 0, notify = 1, final = 2, iter = 3 };

// One of the user's functions as the binding calls it again.
struct function_ref {
    const void *handle = nullptr;     // the interpreter's function; null: none
    std::string by_name;              // a function given by its name, for the binding to find
    std::vector<const void *> extra;  // Scilab's list(f, p1, ...): p1, ... after x
    int outputs = 2;                  // nonlcon: 1 when it declares c only
    bool given() const { return handle != nullptr || !by_name.empty(); }
};

// Everything a run needs, checked.
struct request {
    function_ref fun;
    function_ref nonlcon;  // given() false: none
    // x0's dimensions, which every point handed to the functions keeps.
    std::size_t rows = 0, cols = 0;
    std::vector<std::size_t> dims;  // all of them when more than two
    std::vector<double> x0;
    tamri::problem problem;  // nonlinear counts: from the first evaluation
    tamri::solve_options opts;
    display_level display = display_level::notify;
    bool radius_given = false;  // InitTrustRegionRadius set, not its default
    std::vector<function_ref> output_fcns;
    std::vector<function_ref> plot_fcns;
    // The option names set that this method does not use, as given.
    std::vector<std::string> ignored;
    // Given as fmincon's problem structure: refusals name its fields.
    bool from_problem = false;
    // The interpreter's words, for what is said after the run.
    const dialect *words = nullptr;
};

// The call's arguments in tamrimin's order: fun, x0, A, b, Aeq, beq, lb,
// ub, nonlcon, options; `given` of them (nargin). With one argument that
// is a struct, it is fmincon's problem structure.
struct tamrimin_arguments {
    value_view values[10];
    int given = 0;
};

// Reads and checks them; throws refusal. The multipliers are estimated
// when the caller asks for them (the outputs output or lambda).
request read_tamrimin(const tamrimin_arguments &args, const dialect &d, bool wants_multipliers);

// Reads the options alone into request (its x0 set), as read_tamrimin does.
void read_options(const value_view &options, const dialect &d, request &r);

// The option table.
enum class option_role {
    honoured,  // a meaning here, in optimset's spelling
    newer,     // the newer interface's name of a honoured one (same_as)
    ignored    // no meaning for a method without derivatives: accepted, unused
};
struct option_name {
    const char *name;
    option_role role;
    const char *same_as;  // newer: the honoured name it stands for; else null
};
const std::vector<option_name> &option_names();

// ": did you mean NAME?" (in the dialect's quoting) for the known name
// nearest a misspelt one, at most a third of its letters changed, in any
// case; "" when none is that near.
std::string nearest_option(const std::string &name, const dialect &d);

// An option's default, for tamrimin("defaults") and optimset.
enum class default_kind { empty, number, text, truth };
struct option_default {
    const char *name;
    default_kind kind;
    double number;
    const char *text;
};
// The honoured options in optimset's spelling with their defaults; with
// `all_names`, the other names too (as []), but none that extends a
// shorter known name (optimset completes a name's beginning, so
// TolConSQP beside TolCon would make optimset("TolCon", ...) ambiguous).
std::vector<option_default> option_defaults(bool all_names);

// The checks of a problem the layer has and the interpreter's call has not
// (the first steps moving x0): a refusal's sentence, or "".
std::string start_refusal(const request &r, const dialect &d);

}  // namespace tamri_frontend

#endif
