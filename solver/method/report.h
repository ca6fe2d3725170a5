// Progress messages shared by the steps of the iteration.
#ifndef TAMRI_REPORT_H
#define TAMRI_REPORT_H

#include "messages.h"

namespace tamri {

// "cobyla: NFVALS = ..., F = ..., MAXCV = ..." followed by the X block of
// the n coordinates in v.
void report_point(const message_sink &sink, int nfvals, double f, double maxcv, int n,
                  const double *v);

}  // namespace tamri

#endif
