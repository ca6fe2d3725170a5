// What a call of tamrimultistart is to do, read from the interpreter's
// arguments: the settings of ms checked with their defaults, the runs'
// constraint tolerance from options, and the starts (ms.StartPoints, or x0
// then the library's Latin hypercube over ms.StartBox or the finite
// bounds). The same rules for every interpreter; the wording is the
// dialect's.
#ifndef TAMRI_FRONTEND_MULTISTART_PLAN_H
#define TAMRI_FRONTEND_MULTISTART_PLAN_H

#include <limits>
#include <string>
#include <vector>

#include "multistart_dialect.h"
#include "value_view.h"

namespace tamri_command {

// How near two runs' ends are to be one solution, MultiStart's defaults.
constexpr double default_solution_x_tolerance = 1e-6;
constexpr double default_solution_f_tolerance = 1e-6;

struct multistart_plan {
    std::vector<std::vector<double>> starts;  // one a start, n entries
    std::vector<int> todo;                    // start numbers from 1, in order
    double tol_con = 1e-6;
    // NaN when the starts were given.
    double seed = std::numeric_limits<double>::quiet_NaN();
    bool use_parallel = false;
    int workers = 0;  // 0: as many as the machine has
    std::string display = "final";
    std::string folder;
    bool journal = true;
    double x_tolerance = default_solution_x_tolerance;
    double f_tolerance = default_solution_f_tolerance;
};

// The interpreter's arguments as they are: x0, lb, ub, options (a struct
// or []) and ms (a struct). Throws multistart_refusal (bad settings, a
// folder-less Task, starts that cannot be drawn), "out of memory." when
// the starts would not fit.
multistart_plan plan_multistart(const tamri_frontend::value_view &x0,
                                const tamri_frontend::value_view &lb,
                                const tamri_frontend::value_view &ub,
                                const tamri_frontend::value_view &options,
                                const tamri_frontend::value_view &ms,
                                const multistart_dialect &words);

// Only the settings that group the runs into solutions (XTolerance,
// FunctionTolerance) of a settings struct handed to the gather; the others
// are not looked at there.
// ms: a struct, or anything else for none.
void read_solution_tolerances(const tamri_frontend::value_view &ms,
                              const multistart_dialect &words, double &x_tolerance,
                              double &f_tolerance);

// "tamrimultistart: " + what, refused with the dialect's identifier.
[[noreturn]] void refuse(const multistart_dialect &words, const std::string &what);

}  // namespace tamri_command

#endif
