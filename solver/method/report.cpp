#include "report.h"

namespace tamri {

namespace {

// Four values a line; continuation values are two characters wider so
// that each column lines up with the first line's.
void report_x_block(const message_sink &sink, int n, const double *v)
{
    say(sink, "cobyla: X =");
    for (int i = 1; i <= n && i <= 4; ++i) {
        if (i > 1)
            say(sink, "  ");
        say(sink, "%13.6E", v[i - 1]);
    }
    for (int i = 5; i <= n; ++i) {
        if ((i - 1) % 4 == 0)
            say(sink, "\ncobyla:  ");
        say(sink, "%15.6E", v[i - 1]);
    }
    say(sink, "\n");
}

}  // namespace

void report_point(const message_sink &sink, int nfvals, double f, double maxcv, int n,
                  const double *v)
{
    say(sink, "cobyla: NFVALS = %4d, F =%13.6E, MAXCV =%13.6E\n", nfvals, f, maxcv);
    report_x_block(sink, n, v);
}

}  // namespace tamri
