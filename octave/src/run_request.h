// The arguments of __tamrimin_run__, read into the problem layer's terms.
// tamrimin.m has checked them with the messages a user reads; the oct-file
// checks again so that a direct call cannot make it misbehave.
#ifndef TAMRI_OCTAVE_RUN_REQUEST_H
#define TAMRI_OCTAVE_RUN_REQUEST_H

#include <string>
#include <vector>

#include <octave/oct.h>

#include <tamri/cobyla.hpp>

// What Display asks to print.
enum class display_level { off = 0, notify = 1, final = 2, iter = 3 };

struct run_request {
    octave_value fun;
    octave_value nonlcon;        // undefined: none
    int nonlcon_outputs = 2;     // 1 for a function that returns c only
    dim_vector shape;            // x0's, which every point keeps
    std::vector<double> x0;
    tamri::problem problem;     // nonlinear counts: from the first evaluation
    tamri::solve_options opts;
    display_level display = display_level::off;
    bool radius_given = false;   // InitTrustRegionRadius set, not its default
    std::vector<octave_value> output_fcns;
    std::vector<octave_value> plot_fcns;
};

// Reads the arguments; false with a message (after "tamrimin: ") when one
// is not what tamrimin.m hands over.
bool read_request(const octave_value_list &args, run_request &request, std::string &error);

#endif
