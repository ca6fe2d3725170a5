// The arguments of tamrimin_run, read into the problem layer's terms.
#ifndef TAMRI_TAMRIMIN_RUN_REQUEST_H
#define TAMRI_TAMRIMIN_RUN_REQUEST_H

#include <string>
#include <vector>

#include "tamri/cobyla.hpp"
#include "scilab_api.h"

// What Display asks to print.
enum class display_level { off = 0, notify = 1, final = 2, iter = 3 };

// A Scilab function with the extra arguments that follow the point.
struct scilab_function {
    types::Callable *callable = nullptr;  // null: none
    std::vector<types::InternalType *> extra;
};

struct run_request {
    scilab_function fun;
    scilab_function nonlcon;
    int rows = 0, cols = 0;      // x0's shape, which every point keeps
    std::vector<double> x0;
    tamri::problem problem;     // nonlinear counts: from the first evaluation
    tamri::solve_options opts;
    display_level display = display_level::off;
    bool radius_given = false;   // InitTrustRegionRadius set, not its default
    std::vector<types::Callable *> output_fcns;
    std::vector<types::Callable *> plot_fcns;
};

// Reads the 16 arguments; false with a message (without the command's
// name) when one is not what the macro hands over.
bool read_request(types::typed_list &in, run_request &request, std::string &error);

#endif
