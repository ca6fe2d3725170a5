// The multi-start's messages in each interpreter's words: one rule in
// multistart_plan.cpp and multistart_outcome.cpp, the wording of Scilab
// and of Octave here, side by side.
#ifndef TAMRI_FRONTEND_MULTISTART_DIALECT_H
#define TAMRI_FRONTEND_MULTISTART_DIALECT_H

#include <stdexcept>
#include <string>

#include "dialect.h"

namespace tamri_command {

struct multistart_dialect {
    // Before a refusal of a setting of ms, of options, of x0 (Scilab names
    // the argument), and what ends every sentence.
    const char *settings_at;
    const char *options_at;
    const char *end;
    // The refusals of an argument's type, whole.
    const char *settings_type;
    const char *options_type;
    const char *x0_type;
    const char *problem_type;
    // Spellings: the booleans (and whether a number is one); whether
    // option names match in any case;
    // how an unknown setting is named (%s: its name).
    const char *yes_or_no;
    bool numbers_as_booleans;
    bool names_any_case;
    const char *unknown_setting;
    // tamrimin's own words, for what both commands refuse alike (the
    // bounds' order).
    const tamri_frontend::dialect *command;
    // The gather: its refusals of x0 (%d: the starts' size; %s: starts.txt),
    // of a start number (%s: the number, %d: the starts), and the command
    // that names a file's fault.
    const char *gather_x0_size;
    const char *gather_other_x0;
    const char *gather_start;
    const char *records_command;
    // Octave's identifier of a refused input ("" in Scilab); a run of
    // starts unfinished is a column in Scilab, a row in Octave.
    const char *identifier;
    bool columns;
};

inline const multistart_dialect &scilab_multistart_words()
{
    static const multistart_dialect words = {
        "Wrong value for input argument #11: ",
        "Wrong value for input argument #10: ",
        ".",
        "Wrong type for input argument #11: A struct of multi-start settings expected.",
        "Wrong type for input argument #10: A struct (from optimset) expected.",
        "Wrong type for input argument #2: A non-empty real matrix expected.",
        "Wrong type for input argument #1: A struct of the problem (fields objective, x0, "
        "Aineq, bineq, Aeq, beq, lb, ub, nonlcon, options) expected.",
        "%t or %f",
        false,
        false,
        "unknown setting \"%s\"",
        &tamri_frontend::scilab_dialect(),
        "Wrong size for input argument #2: %d entries expected (the starts').",
        "Wrong value for input argument #2: %s holds the runs of a problem with another x0: "
        "gather with the x0 of the problem that ran there (its script), or give this problem "
        "a folder of its own.",
        "Wrong value for input argument #3: start %s is not one of the %d starts.",
        "tamrimultistart_gather",
        "",
        true,
    };
    return words;
}

inline const multistart_dialect &octave_multistart_words()
{
    static const multistart_dialect words = {
        "",
        "",
        "",
        "MS must be a struct of multi-start settings",
        "OPTIONS must be a struct (from optimset) or []",
        "X0 must be a non-empty real array",
        "PROBLEM must be a struct of the problem (fields objective, x0, Aineq, bineq, Aeq, "
        "beq, lb, ub, nonlcon, options)",
        "true or false",
        true,
        true,
        "unknown setting ms.%s",
        &tamri_frontend::octave_dialect(),
        "X0 must have %d entries (the starts')",
        "%s holds the runs of a problem with another X0: gather with the X0 of the problem "
        "that ran there (its script), or give this problem a folder of its own",
        "start %s is not one of the %d starts",
        "tamrimultistart",
        "Octave:invalid-input-type",
        false,
    };
    return words;
}

// A refusal, whole ("tamrimultistart: ..."), with Octave's identifier.
struct multistart_refusal : std::runtime_error {
    std::string identifier;
    multistart_refusal(const std::string &message, const std::string &id)
        : std::runtime_error(message), identifier(id)
    {
    }
};

}  // namespace tamri_command

#endif
