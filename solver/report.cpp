#include "report.h"

#include "sciprint.h"

namespace {

// Four values a line; continuation values are two characters wider so
// that each column lines up with the first line's.
void report_x_block(int n, const double *v)
{
    sciprint("cobyla: X =");
    for (int i = 1; i <= n && i <= 4; ++i) {
        if (i > 1)
            sciprint("  ");
        sciprint("%13.6E", v[i - 1]);
    }
    for (int i = 5; i <= n; ++i) {
        if ((i - 1) % 4 == 0)
            sciprint("\ncobyla:  ");
        sciprint("%15.6E", v[i - 1]);
    }
    sciprint("\n");
}

}  // namespace

void report_point(int nfvals, double f, double maxcv, int n, const double *v)
{
    sciprint("cobyla: NFVALS = %4d, F =%13.6E, MAXCV =%13.6E\n", nfvals, f, maxcv);
    report_x_block(n, v);
}
