// The numeric settings every interpreter's tamrimin macro hands its
// builtin, in one vector, read into the problem layer's options here.
#ifndef TAMRI_FRONTEND_COMMAND_SETTINGS_H
#define TAMRI_FRONTEND_COMMAND_SETTINGS_H

#include <climits>
#include <vector>

#include <tamri/cobyla.hpp>

namespace tamri_frontend {

// Its layout, as a refusal names it.
constexpr const char *command_settings_layout =
    "[rho_initial, rho_final, max_evals, tol_con, check, display, scaling, radius_given, "
    "honor_bounds, target_f] expected";

// False when the vector is not what a macro hands over. display is the
// level 0 (off) to 3 (iter); scaling 0 none, 1 the variables by their
// bounds, 2 also the objective and the constraints; target_f -inf for
// none.
inline bool read_command_settings(const std::vector<double> &s, tamri::solve_options &opts,
                                  int &display, bool &radius_given)
{
    if (s.size() != 10 || !(s[2] >= 1.0) || !(s[5] >= 0.0 && s[5] <= 3.0) ||
        !(s[6] >= 0.0 && s[6] <= 2.0))
        return false;
    opts.rho_initial = s[0];
    opts.rho_final = s[1];
    opts.max_evals = s[2] >= INT_MAX ? INT_MAX : static_cast<int>(s[2]);
    opts.tol_con = s[3];
    opts.check_values = s[4] != 0.0;
    display = static_cast<int>(s[5]);
    opts.scale_by_bounds = s[6] >= 1.0;
    opts.scale_values = s[6] == 2.0;
    radius_given = s[7] != 0.0;
    opts.honor_bounds = s[8] != 0.0;
    if (s[9] != s[9])  // NaN: no target can be read from it
        return false;
    opts.target_f = s[9];
    return true;
}

}  // namespace tamri_frontend

namespace tamri_command = tamri_frontend;

#endif
