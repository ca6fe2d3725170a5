// Internal parts of the gateway, shared between its files. None of these
// names leaves the library.
#ifndef TAMRI_GATEWAY_INTERNAL_H
#define TAMRI_GATEWAY_INTERNAL_H

#include "tamrigate.h"

extern "C" {

// The evaluation callback for an interpreter function: runs it through
// the host with the point as first input; user_data is a bridge_context.
// Returns the function's stop request, or 1 when the evaluation failed
// (the failure is then held in gateway::eval_failure_record).
int sci_eval_bridge(int n, int m, double *x, double *f, double *con,
                    void *user_data);

// Looks name up (cut at its first blank, at most 63 bytes) in table, then
// among the host's dynamic links. Sets *not_found to 0 and returns the
// entry, or sets it to 1 and returns not_found_fn (never null).
cobyla_eval_fn find_compiled_fn(const char *name, int *not_found,
                                const compiled_fn_entry *table);

// What find_compiled_fn returns for a name it does not know; never run.
void not_found_fn(void);

// The compiled evaluation functions built into this library: none, only
// the end row.
extern const compiled_fn_entry compiled_fn_table[];

}  // extern "C"

namespace gateway {

// Module-level state, kept between commands.
extern cobyla_eval_fn current_callback;
extern int fn_ref;
extern int lhs;
extern int rhs;

}  // namespace gateway

#endif
