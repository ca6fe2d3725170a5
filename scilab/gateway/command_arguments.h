// Reading the cobyla command's numeric arguments from the host.
#ifndef TAMRI_COMMAND_ARGUMENTS_H
#define TAMRI_COMMAND_ARGUMENTS_H

namespace gateway {

// The real matrix at position: its shape and the host's storage of its
// values. false after printing the host's error record.
bool read_real_argument(int position, int *rows, int *cols, double **values);

// The first value (column-major) of the real matrix at position. false
// after printing the host's error record, or after raising an error for
// an empty matrix, which has no value to take.
bool read_first_value(const char *fname, int position, double *value);

// The radii the solver can work with: rho_initial finite and > 0,
// rho_final finite and >= 0. false after raising an error naming the bad
// one.
bool check_radii(const char *fname, double rho_initial, double rho_final);

// A start point the solver can work with: all n values finite. false
// after raising an error for argument #1.
bool check_start(const char *fname, int n, const double *start);

// A first radius that moves every value of the start (start[i] +
// rho_initial != start[i]): otherwise the first simplex would be one
// point. false after raising an error for argument #4.
bool check_radius_moves_start(const char *fname, int n, const double *start,
                              double rho_initial);

}  // namespace gateway

#endif
