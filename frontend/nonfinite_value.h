// A value that FunValCheck refuses, said as an interpreter's user writes
// it: 1-based, c(k) and ceq(k), which fun or nonlcon returned it. Every
// interpreter's tamrimin phrases it here; the library's own text counts
// from 0, as C++ does.
#ifndef TAMRI_FRONTEND_NONFINITE_VALUE_H
#define TAMRI_FRONTEND_NONFINITE_VALUE_H

#include <cmath>
#include <string>

#include <tamri/cobyla.hpp>

namespace tamri_command {

inline std::string nonfinite_value_refusal(const cobyla::nonfinite_value_error &e)
{
    using value_kind = cobyla::nonfinite_value_error::value_kind;
    const std::string what =
        e.kind() == value_kind::objective ? "the objective"
        : e.kind() == value_kind::inequality ? "c(" + std::to_string(e.index() + 1) + ")"
                                             : "ceq(" + std::to_string(e.index() + 1) + ")";
    const double v = e.value();
    return "evaluation " + std::to_string(e.evaluation()) + ": " + what + " is " +
           (std::isnan(v) ? "NaN" : v > 0 ? "+Inf" : "-Inf") + " (FunValCheck is \"on\").";
}

}  // namespace tamri_command

#endif
