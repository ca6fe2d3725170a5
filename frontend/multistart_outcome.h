// The outcome of a multi-start from the records its runs left in a
// folder (those of this session, of worker sessions or of a job array's
// tasks): every run in start order, the best by the library's rule
// (tamri::best_run), the runs' ends grouped into solutions sorted best
// first, and the summary (exit flag, counts, message). Also the record of
// a run as an interpreter returned it, and the line of Display "iter".
#ifndef TAMRI_FRONTEND_MULTISTART_OUTCOME_H
#define TAMRI_FRONTEND_MULTISTART_OUTCOME_H

#include <string>
#include <vector>

#include "multistart_dialect.h"
#include "value_view.h"
#include "problem/multistart_format.h"

namespace tamri_command {

// Runs whose ends are this near are one solution: every |x_j - y_j| <=
// x_tolerance * max(1, |y_j|) and |f - g| <= f_tolerance * max(1, |g|),
// (y, g) the end of the solution's best run.
struct solution_group {
    int best = 0;              // into multistart_outcome::runs
    std::vector<int> members;  // into runs, in start order
};

struct multistart_outcome {
    int n = 0;
    std::vector<std::vector<double>> starts;  // of starts.txt
    std::vector<tamri::detail::run_record> runs;  // finished, in start order
    std::vector<bool> feasible;                   // of each run
    std::vector<int> unfinished;                  // start numbers
    std::vector<solution_group> solutions;        // best first
    int best = -1;                                // into runs
    // The summary.
    double evaluations = 0;
    int total = 0, converged = 0, incomplete = 0, failed = 0;
    int best_start = 0;
    int exitflag = -2;
    std::string message;
};

// which: start numbers, empty for all. x0: the problem's start as the
// caller gave it (absent or []: not given), checked against starts.txt.
// Throws multistart_refusal in the dialect's words, naming the file at
// fault.
multistart_outcome gather_outcome(const std::string &folder, const tamri_frontend::value_view &x0,
                                  const std::vector<double> &which, double x_tolerance,
                                  double f_tolerance, const multistart_dialect &words);

// A field of an interpreter's output struct for a record: numbers (real,
// logical) or a text; false for anything else, which a record cannot
// hold.
bool record_field_of(const std::string &name, const tamri_frontend::value_view &value,
                     tamri::detail::record_field &out);

// Writes start i's record into folder; output: the run's output struct.
void write_run(const std::string &folder, int start, const tamri_frontend::value_view &x0,
               const tamri_frontend::value_view &x, double fval, int exitflag,
               const tamri_frontend::value_view &output, const multistart_dialect &words);

// The table of Display "iter": its header and a start's line.
std::string iter_header();
std::string iter_line(int start, double fval, double violation, int exitflag, double evaluations,
                      bool scilab_spellings);

}  // namespace tamri_command

#endif
