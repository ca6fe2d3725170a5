// The oct-file behind tamrimin.m: the evaluation loop. It reads the
// checked arguments and runs the loop that every interpreter's tamrimin
// shares (command_run.h) over tamri::solve, which turns the problem into
// the method's constraints and gives the verdict. A failure of ours ends in an
// Octave error naming tamrimin; an error in the user's function and an
// interrupt (Ctrl-C) pass through as Octave raised them, once the solver
// has returned and freed what it held.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include <octave/oct.h>
#include <octave/interpreter.h>
#include <octave/quit.h>

#include "command_run.h"
#include "first_steps.h"
#include "journal_refusal.h"
#include "progress_output.h"
#include "run_request.h"
#include "user_functions.h"
#include "nonfinite_value.h"

namespace {

// tamrimin's arguments as its Octave help names them.
const tamri_command::command_words words = {"X0",  "LB",      "UB", "A",   "B",   "AEQ", "BEQ",
                                            "FUN", "NONLCON", "C",  "CEQ", "Inf", "NaN"};

// An error raised for the user, with tamrimin's name and identifier.
[[noreturn]] void fail(const std::string &message)
{
    error_with_id("tamrimin:run", "tamrimin: %s", message.c_str());
}

// How far a run had come: for the message of an interrupt.
struct run_progress {
    int evaluations = 0;
    double best_f = 0.0;
    double best_violation = 0.0;
};

// The run itself. Throws run_failure, std::invalid_argument (a problem
// the layer refuses), std::domain_error (FunValCheck), std::bad_alloc,
// and whatever Octave raised in a user's function.
tamri::solution run(octave::interpreter &interp, run_request &request, run_progress &seen)
{
    const std::string refusal = tamri_command::first_steps_refusal(
        request.problem, request.opts, request.x0, request.radius_given, {"X0", "LB", "UB", ""});
    if (!refusal.empty())
        throw run_failure{refusal};
    user_functions functions(interp, request);
    progress_output progress(interp, request);
    const tamri::solution s = tamri_command::run_command(
        request.problem, request.x0, request.opts, request.nonlcon.is_defined(), functions,
        [&](const tamri::progress_report &r) {
            seen.evaluations = r.evaluations;
            seen.best_f = r.best_f;
            seen.best_violation = r.best_violation;
            return progress.active() && progress.after(r);
        },
        true);
    progress.done(s.x.data(), s.f, s.violation, s.evaluations, s.iterations);
    return s;
}

octave_value_list outputs(const run_request &request, const tamri::solution &s)
{
    RowVector counts(6);
    counts(0) = s.evaluations;
    counts(1) = s.violation;
    counts(2) = s.from_journal;
    counts(3) = s.computed;
    counts(4) = s.nonfinite;
    counts(5) = s.iterations;
    // The multipliers' estimates, in fmincon's struct of columns.
    octave_scalar_map lambda;
    const std::pair<const char *, const std::vector<double> *> parts[] = {
        {"lower", &s.lambda.lower},         {"upper", &s.lambda.upper},
        {"ineqlin", &s.lambda.ineqlin},     {"eqlin", &s.lambda.eqlin},
        {"ineqnonlin", &s.lambda.ineqnonlin}, {"eqnonlin", &s.lambda.eqnonlin}};
    for (const auto &part : parts) {
        const octave_idx_type rows = static_cast<octave_idx_type>(part.second->size());
        ColumnVector column(rows);
        for (octave_idx_type i = 0; i < rows; ++i)
            column(i) = (*part.second)[static_cast<std::size_t>(i)];
        lambda.assign(part.first, rows == 0 ? octave_value(Matrix(0, 1)) : octave_value(column));
    }
    octave_value_list out(6);
    out(0) = make_point(request, s.x.data());
    out(1) = s.f;
    out(2) = static_cast<double>(s.exitflag);
    out(3) = counts;
    out(4) = tamri_command::run_message(s);
    out(5) = lambda;
    return out;
}

}  // namespace

DEFMETHOD_DLD(__tamrimin_run__, interp, args, ,
              "-*- texinfo -*-\n"
              "@deftypefn {} {[@var{x}, @var{fval}, @var{exitflag}, @var{counts}, @var{message}, @var{lambda}] =} "
              "__tamrimin_run__ (@dots{})\n"
              "The evaluation loop of @code{tamrimin}, which checks the arguments and calls it.\n"
              "@seealso{tamrimin}\n"
              "@end deftypefn")
{
    run_request request;
    std::string problem;
    if (!read_request(args, request, problem))
        fail(problem);
    run_progress seen;
    try {
        return outputs(request, run(interp, request, seen));
    } catch (const octave::interrupt_exception &) {
        // Back at the prompt the user learns how far the run had come;
        // with a journal, the same call resumes it.
        char text[160];
        std::snprintf(text, sizeof text,
                      "tamrimin: interrupted after %d evaluation%s (best f so far %.10g, "
                      "violation %.3g)%s\n",
                      seen.evaluations, seen.evaluations == 1 ? "" : "s", seen.best_f,
                      seen.best_violation,
                      request.opts.journal.empty() ? "" : "; the same call resumes it from the journal");
        octave_stdout << (seen.evaluations > 0 ? text : "tamrimin: interrupted\n");
        octave_stdout.flush();
        throw;
    } catch (const octave::execution_exception &) {
        throw;
    } catch (const run_failure &e) {
        fail(e.message);
    } catch (const tamri::journal_error &e) {
        fail(tamri_command::journal_refusal(e, words, request.x0.size(), request.opts));
    } catch (const std::system_error &e) {
        // The journal could not be read or written.
        fail(tamri_command::journal_io_refusal(e, request.opts.journal));
    } catch (const std::invalid_argument &e) {
        fail(e.what());
    } catch (const tamri::nonfinite_value_error &e) {
        fail(tamri_command::nonfinite_value_refusal(e));
    } catch (const std::domain_error &e) {
        fail(std::string(e.what()) + " (FunValCheck is \"on\").");
    } catch (const std::bad_alloc &) {
        fail("out of memory.");
    }
}
