// What went wrong in a failed evaluation of the user's interpreter
// function. The bridge's context is fixed at four ints, so the details
// live in one module-level record: sci_cobyla clears it before its solver
// run and restores the caller's after, so a cobyla call nested in the
// user's function leaves the outer run's record intact.
#ifndef TAMRI_EVAL_FAILURE_H
#define TAMRI_EVAL_FAILURE_H

namespace gateway {

enum class eval_failure_kind {
    none,
    point_not_placed,   // the point could not be put on the stack
    function_failed,    // scifunction_ gave 0
    output_not_real,    // an output is not a real matrix
    output_too_small,   // an output holds fewer values than are read
};

struct eval_failure {
    int evaluations = 0;  // bridge calls so far in this run
    eval_failure_kind kind = eval_failure_kind::none;
    int evaluation = 0;   // the failed one, 1-based
    int output = 0;       // the output concerned (1..3), when one is
    long long values = 0; // values it holds (output_too_small)
    int needed = 0;       // values read from it (output_too_small)
    char message[256] = "";  // the host's message (function_failed)
};

extern eval_failure eval_failure_record;

// Raises the host error that reports failure for the command fname.
void report_eval_failure(const char *fname, const eval_failure &failure);

}  // namespace gateway

#endif
