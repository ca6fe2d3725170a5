#include "nonfinite_value.h"

#include <cmath>
#include <string>

#include <tamri/cobyla.hpp>

namespace tamri_frontend {

std::string nonfinite_value_refusal(const tamri::nonfinite_value_error &e)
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

std::string run_message(const tamri::solution &s)
{
    std::string text = s.message;
    if (s.nonfinite > 0 && ended_well(s))
        text += " " + std::to_string(s.nonfinite) +
                (s.nonfinite == 1 ? " evaluation" : " evaluations") +
                " failed (NaN, infinite or complex values; output.nonfiniteCount) and were"
                " kept out of the method's models: the point is the best found where the"
                " functions succeed.";
    return text;
}

}  // namespace tamri_frontend

