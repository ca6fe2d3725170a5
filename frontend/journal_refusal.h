// A refused journal said in the user's words: what the user set (TolX,
// InitTrustRegionRadius, A, Aeq, nonlcon's c...) rather than the layer's
// names, numbers as the user would type them, and the path quoted the same
// way in every message. Each interpreter's tamrimin gives its own words.
#ifndef TAMRI_FRONTEND_JOURNAL_REFUSAL_H
#define TAMRI_FRONTEND_JOURNAL_REFUSAL_H

#include <cstddef>
#include <string>
#include <system_error>

#include <tamri/cobyla.hpp>

namespace tamri_frontend {

// The names an interpreter's tamrimin gives its arguments, and how it
// writes infinity and NaN.
struct command_words {
    const char *x0, *lb, *ub, *a, *b, *a_eq, *b_eq, *fun, *nonlcon, *c, *ceq;
    const char *inf, *nan;
    // The index of a first entry: 1 (x0(2), lb(2)), or 0 as Python counts
    // (x0[1], bounds[1]'s low: lb and ub are the sides of its pairs).
    int first_index = 1;
};

// Entry k (from 1) of a vector, and of the lower or upper bounds (side:
// lb or ub), as the user names it.
std::string entry_text(const char *name, std::size_t k, int first_index);
std::string bound_entry_text(const char *side, std::size_t k, int first_index);

// v as the user would type it: the fewest digits that read back as v,
// without an exponent from 1e-5 to 1e16, and with no padding in one
// (1e-9, 0.3, 50, 1e20).
std::string typed_number(double v, const command_words &w);

std::string quoted(const std::string &text);

// Why the journal is refused, in the user's words (after the path); n is
// the number of variables, for the entries of A and Aeq.
std::string journal_reason(const tamri::journal_error &e, const command_words &w, std::size_t n,
                           const tamri::solve_options &opts);

// The whole refusal, after "tamrimin: ".
std::string journal_refusal(const tamri::journal_error &e, const command_words &w, std::size_t n,
                            const tamri::solve_options &opts);

// A journal that could not be read or written (std::system_error from the
// layer, "tamri::solve: journal PATH: what: why"), with the path quoted as
// in every other refusal; other system errors as they are.
std::string journal_io_refusal(const std::system_error &e, const std::string &path);

}  // namespace tamri_frontend

namespace tamri_command = tamri_frontend;

#endif
