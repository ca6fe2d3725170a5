// The method's first steps move each variable by the initial radius, in
// the variable's scale: a start coordinate they cannot move is refused in
// the user's terms (the start's own 1-based index and value, the option's
// name), before the layer's check would name its internal ones. Every
// interpreter's tamrimin asks here; only the words differ.
#ifndef TAMRI_FRONTEND_FIRST_STEPS_H
#define TAMRI_FRONTEND_FIRST_STEPS_H

#include <string>
#include <vector>

#include <tamri/cobyla.hpp>

namespace tamri_frontend {

// How a front end names the start and the bounds, and what it puts before
// a refusal of a radius the user gave (e.g. the argument's number).
struct first_step_words {
    const char *x0;
    const char *lb;
    const char *ub;
    const char *given;
    int first_index = 1;  // as command_words's
};

// The sentence that refuses the start, or "" when every coordinate moves.
std::string first_steps_refusal(const tamri::problem &problem, const tamri::solve_options &opts,
                                const std::vector<double> &x0, bool radius_given,
                                const first_step_words &words);

}  // namespace tamri_frontend

namespace tamri_command = tamri_frontend;

#endif
