#include "first_steps.h"
#include "journal_refusal.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <tamri/cobyla.hpp>

namespace tamri_frontend {

namespace {

std::string first_step_number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

}  // namespace

std::string first_steps_refusal(const tamri::problem &problem,
                                       const tamri::solve_options &opts,
                                       const std::vector<double> &x0, bool radius_given,
                                       const first_step_words &words)
{
    const std::size_t n = x0.size();
    // The point the run starts from (with the bounds honored, x0 held
    // within them), where the layer checks the first steps too.
    const std::vector<double> first = tamri::first_point(problem, opts, x0);
    const std::vector<double> scale = tamri::variable_scales(problem, opts, first);
    const double rho = opts.rho_initial;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = first[i] / scale[i];
        if (!std::isfinite(u) || u + rho != u)
            continue;
        const std::string start =
            entry_text(words.x0, i + 1, words.first_index) + " = " + first_step_number(first[i]);
        const std::string radius =
            radius_given ? "options.InitTrustRegionRadius = " + first_step_number(rho)
                         : "the initial trust-region radius " + first_step_number(rho) +
                               " (the default of options.InitTrustRegionRadius)";
        if (std::fabs(scale[i]) == 1.0) {
            if (radius_given)
                return words.given + radius + " cannot move " + start +
                       "; give a larger radius or TypicalX.";
            return radius + " cannot move " + start + ": set InitTrustRegionRadius or TypicalX.";
        }
        // Whether the bounds gave this scale, by the library's own rule:
        // without TypicalX, only they can make it other than 1.
        tamri::solve_options bounds_only = opts;
        bounds_only.typical_x.clear();
        const bool by_bounds =
            std::fabs(tamri::variable_scales(problem, bounds_only, first)[i]) != 1.0;
        const std::string from =
            by_bounds ? bound_entry_text(words.ub, i + 1, words.first_index) + " - " +
                            bound_entry_text(words.lb, i + 1, words.first_index) +
                            " (ScaleProblem \"bounds\")"
                      : "options." + entry_text("TypicalX", i + 1, words.first_index) + " = " +
                            first_step_number(opts.typical_x[i]);
        return radius + ", measured in units of each variable's scale, cannot move " + start +
               ": its scale " + first_step_number(std::fabs(scale[i])) + ", from " + from +
               " (a power of two, at most 2^512), leaves it at " + first_step_number(std::fabs(u)) +
               " units. Set a larger InitTrustRegionRadius.";
    }
    return "";
}

}  // namespace tamri_frontend

