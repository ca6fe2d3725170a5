#include "command_arguments.h"

#include <cmath>

#include "host_api.h"

namespace gateway {

bool read_real_argument(int position, int *rows, int *cols, double **values)
{
    int *address = nullptr;
    host_error_record err = getVarAddressFromPosition(pvApiCtx, position, &address);
    if (err.code == 0)
        err = getMatrixOfDouble(pvApiCtx, address, rows, cols, values);
    if (err.code != 0) {
        printError(&err, 0);
        return false;
    }
    return true;
}

bool read_first_value(const char *fname, int position, double *value)
{
    int rows = 0, cols = 0;
    double *values = nullptr;
    if (!read_real_argument(position, &rows, &cols, &values))
        return false;
    if (rows == 0 || cols == 0) {
        Scierror(999, "%s: Wrong size for input argument #%d: A non-empty matrix expected.\n",
                 fname, position);
        return false;
    }
    *value = values[0];
    return true;
}

bool check_radii(const char *fname, double rho_initial, double rho_final)
{
    if (!(std::isfinite(rho_initial) && rho_initial > 0.0)) {
        Scierror(999,
                 "%s: Wrong value for input argument #%d: rho_initial must be finite and > 0.\n",
                 fname, 4);
        return false;
    }
    if (!(std::isfinite(rho_final) && rho_final >= 0.0)) {
        Scierror(999,
                 "%s: Wrong value for input argument #%d: rho_final must be finite and >= 0.\n",
                 fname, 5);
        return false;
    }
    return true;
}

bool check_start(const char *fname, int n, const double *start)
{
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(start[i])) {
            Scierror(999, "%s: Wrong value for input argument #%d: x0 must be finite.\n",
                     fname, 1);
            return false;
        }
    }
    return true;
}

bool check_radius_moves_start(const char *fname, int n, const double *start,
                              double rho_initial)
{
    for (int i = 0; i < n; ++i) {
        if (start[i] + rho_initial == start[i]) {
            Scierror(999,
                     "%s: Wrong value for input argument #%d: rho_initial must be large enough "
                     "to change every value of x0.\n",
                     fname, 4);
            return false;
        }
    }
    return true;
}

}  // namespace gateway
