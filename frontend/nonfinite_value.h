// Values that are not finite, said to an interpreter's user: a value that
// FunValCheck refuses, 1-based, c(k) and ceq(k) (the library's own text
// counts from 0, as C++ does), and what such values mean for a run that
// ended well. Every interpreter's tamrimin phrases them here.
#ifndef TAMRI_FRONTEND_NONFINITE_VALUE_H
#define TAMRI_FRONTEND_NONFINITE_VALUE_H

#include <string>

#include <tamri/cobyla.hpp>

namespace tamri_frontend {

std::string nonfinite_value_refusal(const tamri::nonfinite_value_error &e);

// output.message: the layer's sentence, and after a run that ended well
// but met failed evaluations, how many there were.
std::string run_message(const tamri::solution &s);

// A run that ended as it should: converged, or at a feasible point that
// reached ObjectiveLimit (whose flag is negative, as in fmincon).
inline bool ended_well(const tamri::solution &s)
{
    return tamri::to_int(s.exitflag) > 0 || s.exitflag == tamri::exit_flag::target_reached;
}

}  // namespace tamri_frontend

namespace tamri_command = tamri_frontend;

#endif
