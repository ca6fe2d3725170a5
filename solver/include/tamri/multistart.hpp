/*
 * tamri/multistart.hpp - one problem of solve() run from many starts:
 * the starts' design (start_points), the runs on threads of this process
 * (multistart), and the records that the tasks of a job array write into
 * one folder and that gather_multistart() reads back.
 */
#ifndef TAMRI_MULTISTART_HPP
#define TAMRI_MULTISTART_HPP

#include <limits>
#include <string>
#include <vector>

#include "solve.hpp"

TAMRI_NAMESPACE_BEGIN

/* ---- multistart: one problem run from many starts -------------------- */

/* count points spread over the box [lower, upper] (n finite entries each,
 * lower <= upper) by a Latin hypercube: each variable's range cut into
 * count equal cells, one point in each, in an order and at an offset drawn
 * from the seed. The generator is the minimal standard one of Park and
 * Miller with multiplier 48271 (s <- 48271 s mod (2^31 - 1), first state
 * 1 + seed mod (2^31 - 2)); variable after variable, it draws a
 * permutation p of 0 .. count-1 (Fisher-Yates: for i from count-1 down to
 * 1, swap p[i] with p[s mod (i + 1)]) and then count offsets r = s /
 * (2^31 - 1); point i's entry is lower + (upper - lower) * ((p[i] + r) /
 * count), in that order of operations. The Scilab and Octave commands
 * draw the same points to the bit. Throws std::invalid_argument for
 * count < 1 or a box that is not finite and ordered. */
COBYLA_API std::vector<std::vector<double>> start_points(const std::vector<double> &lower,
                                                         const std::vector<double> &upper,
                                                         int count, unsigned long long seed);

/* Settings of multistart() beside the runs' own solve_options. */
struct multistart_options {
    /* Runs at a time on threads of this process: 1 runs them in turn on
     * the caller's thread; 0 takes std::thread::hardware_concurrency().
     * With more than one the callable is called from several threads at
     * once and must be safe so; each run has its own workspace, record
     * and buffers, and the library keeps no state between runs. */
    int threads = 1;
    /* Empty, or one journal path per start (solve_options::journal of
     * that run): a run that was stopped resumes from its journal.
     * solve_options::journal itself must be empty, since every run would
     * share it. */
    std::vector<std::string> journals;
};

/* Outcome of multistart(): every run, in the order of the starts, and
 * the best of them. */
struct multistart_result {
    std::vector<solution> runs;
    /* The best run by the rule of the best point: among runs whose
     * objective and violation are finite, those feasible within tol_con
     * first and the least objective among them, else the least
     * violation; the lowest index among equals. -1 when no run qualifies. */
    int best = -1;
};

/* The index of the best of runs by multistart()'s rule, or -1. */
COBYLA_API int best_run(const std::vector<solution> &runs, double tol_con) noexcept;

namespace detail {
COBYLA_API multistart_result multistart(const problem &p,
                                        const std::vector<std::vector<double>> &starts,
                                        problem_evaluate_ref evaluate, const solve_options &opts,
                                        const multistart_options &ms);
}  // namespace detail

/* solve(p, starts[i], evaluate, opts) for every start: with threads > 1,
 * several at a time, each run the same to the bit as alone. Every start
 * is checked (check_problem) before any run, and refusals name the start
 * by its index in starts ("multistart: starts[2]: ..."). opts applies
 * to each run alone: max_evals, target_f and max_seconds end that run,
 * not the others (a run's clock starts with it).
 * An exception from a run (a callable's, a journal's) comes out once the
 * running runs have ended: the one of the lowest start that failed, as in
 * turn; starts after it are not begun. With opts.verbosity > 0 the
 * method's messages reach opts.messages (or stdout) a whole line at a
 * time, each line after its start's number from 1 ("start 3: ..."), so
 * that runs on threads do not cut into each other's lines. A start of
 * another size than the problem's is refused as such. */
template <class Evaluate>
multistart_result multistart(const problem &p, const std::vector<std::vector<double>> &starts,
                             Evaluate &&evaluate, const solve_options &opts = solve_options(),
                             const multistart_options &ms = multistart_options())
{
    static_assert(detail::is_stop_callable<std::remove_reference_t<Evaluate>, const double *,
                                           double &, double *, double *>(),
                  "the evaluation callable must accept (const double *x, double &f, "
                  "double *c, double *c_eq) and return void or a stop request");
    return detail::multistart(p, starts, detail::problem_evaluate_ref(evaluate), opts, ms);
}

/* ---- multistart on a cluster: one run per task, gathered ------------- *
 *
 * A folder holds what the tasks of one multi-start write: starts.txt (the
 * starts and tol_con, the same from every task), and per start i (from 1)
 * start-<i>.journal (its evaluation journal) and, once its run has ended,
 * start-<i>.result (the run as the front end returned it). Each file is
 * written beside its name and renamed into place
 * (write_multistart_record), so a file there is whole. doc/cluster.md
 * describes the layout and the job array. */

/* What a task recorded of one run: its start, the run, and the message
 * as the front end gave it. */
struct gathered_run {
    int start = 0;               // from 1
    std::vector<double> x0;
    /* message: exit_message(exitflag); code, final_radius, step_size,
     * best_feasible, seconds and lambda are not recorded (a record holds
     * the four outputs of the interpreters' runs, whose multi-start
     * solutions, like MultiStart's, carry no multipliers): lambda's
     * vectors are empty, final_radius and step_size are NaN,
     * best_feasible is not found, and code and seconds keep their
     * defaults (0), which the run's full_report() and brief_report() show
     * as they are. */
    solution run;
    std::string text;            // the message the front end gave
};

/* What gather_multistart() found in a folder. */
struct gathered_multistart {
    int count = 0;                      // starts in starts.txt
    double tol_con = 0.0;
    std::vector<std::vector<double>> starts;
    std::vector<gathered_run> runs;     // the finished runs, by start
    int best = -1;                      // into runs, by best_run()'s rule
    std::vector<int> unfinished;        // starts (from 1) without a result
};

/* What else a starts file records of its multi-start, so that a task of
 * another problem is refused before its run: the start it was given, the
 * bounds, the seed of the start design (empty vectors and NaN: not
 * recorded). */
struct multistart_identity {
    std::vector<double> x0;
    std::vector<double> lower;
    std::vector<double> upper;
    double seed = std::numeric_limits<double>::quiet_NaN();
};

/* Writes starts.txt of a multi-start into folder (which must exist), or
 * leaves it when it is there already: every task of a job array calls
 * this with the same starts. A file there of another multi-start (another
 * count, size, tol_con, start, or x0, bounds or seed where both files
 * record them) is refused with std::runtime_error, which names what
 * differs and what to do. Of writers racing on one folder (any number,
 * on any nodes) the first one's file stays; none replaces another's. */
COBYLA_API void write_multistart_starts(const std::string &folder,
                                        const std::vector<std::vector<double>> &starts,
                                        double tol_con);
COBYLA_API void write_multistart_starts(const std::string &folder,
                                        const std::vector<std::vector<double>> &starts,
                                        double tol_con, const multistart_identity &identity);

/* Puts text into the file at path whole: written to a temporary file
 * beside it whose name no other writer takes (host, process, random
 * bits, made with O_EXCL), then renamed into place, so that a reader sees
 * the old file or the new one, never a part. A file already there with
 * the same text is left as it is. The records of a multi-start go
 * through this, from every front end. */
COBYLA_API void write_multistart_record(const std::string &path, const std::string &text);

/* Writes start-<start>.result for a run from starts[start - 1]; throws
 * std::invalid_argument for start < 1. */
COBYLA_API void write_multistart_run(const std::string &folder, int start,
                                     const std::vector<double> &x0, const solution &run);

/* Reads the folder. Throws std::runtime_error naming the file for a
 * missing starts.txt and for a file that is not a whole record of its
 * kind. */
COBYLA_API gathered_multistart gather_multistart(const std::string &folder);

TAMRI_NAMESPACE_END

#endif
