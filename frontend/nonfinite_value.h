// Values that are not finite, said to an interpreter's user: a value that
// FunValCheck refuses, 1-based, c(k) and ceq(k) (the library's own text
// counts from 0, as C++ does), and what such values mean for a run that
// ended well. Every interpreter's tamrimin phrases them here.
#ifndef TAMRI_FRONTEND_NONFINITE_VALUE_H
#define TAMRI_FRONTEND_NONFINITE_VALUE_H

#include <cmath>
#include <string>

#include <tamri/cobyla.hpp>

namespace tamri_command {

inline std::string nonfinite_value_refusal(const tamri::nonfinite_value_error &e)
{
    using value_kind = tamri::nonfinite_value_error::value_kind;
    const std::string what =
        e.kind() == value_kind::objective ? "the objective"
        : e.kind() == value_kind::inequality ? "c(" + std::to_string(e.index() + 1) + ")"
                                             : "ceq(" + std::to_string(e.index() + 1) + ")";
    const double v = e.value();
    return "evaluation " + std::to_string(e.evaluation()) + ": " + what + " is " +
           (std::isnan(v) ? "NaN" : v > 0 ? "+Inf" : "-Inf") + " (FunValCheck is \"on\").";
}

// output.message: the layer's sentence, and after a run that ended well
// but met failed evaluations, how many there were.
inline std::string run_message(const tamri::solution &s)
{
    std::string text = s.message;
    if (s.nonfinite > 0 && tamri::to_int(s.exitflag) > 0)
        text += " " + std::to_string(s.nonfinite) +
                (s.nonfinite == 1 ? " evaluation" : " evaluations") +
                " failed (NaN, infinite or complex values; output.nonfiniteCount) and were"
                " kept out of the method's models: the point is the best found where the"
                " functions succeed.";
    return text;
}

}  // namespace tamri_command

#endif
