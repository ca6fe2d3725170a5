// The builtin tamrimin_run: the evaluation loop of tamrimin. It reads
// the checked arguments and runs the loop that every interpreter's
// tamrimin shares (frontend/command_run.h) over tamri::solve, which
// turns the problem into the method's constraints and gives the verdict.
// Every failure ends as a Scilab error raised when the builtin returns; no
// exception crosses into the interpreter except an abort of the user's
// function, which goes on as the abort it is. Ctrl-C ends the run before
// its next evaluation, in an error that says how far it had come
// (run_interrupt.h says why Scilab's own pause is not used).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>

#include "command_run.h"
#include "first_steps.h"
#include "hidden_caller_scope.h"
#include "journal_refusal.h"
#include "tamrimin_builtin.h"
#include "progress_output.h"
#include "run_interrupt.h"
#include "run_request.h"
#include "user_functions.h"
#include "nonfinite_value.h"

namespace {

const char *const command = "tamrimin";

// tamrimin's arguments as its Scilab help names them.
const tamri_command::command_words words = {"x0",      "lb", "ub",  "A",    "b",    "Aeq", "beq",
                                            "fun",     "nonlcon", "c", "ceq", "%inf", "%nan"};

types::Function::ReturnValue raise(const std::string &message)
{
    const std::string text = std::string(command) + ": " + message + "\n";
    scilab_host::set_last_error(999, text);
    return types::Function::Error;
}

// The outputs: x shaped like x0, fval, exitflag, [evaluations, violation,
// evaluations from the journal, evaluations computed, evaluations with
// non-finite values, iterations], the verdict's
// sentence, and the multipliers' estimates as a list of six columns
// (lower, upper, ineqlin, eqlin, ineqnonlin, eqnonlin). All or none
// reach out.
void give_outputs(const run_request &request, const tamri::solution &s, int count,
                  types::typed_list &out)
{
    types::typed_list made;
    try {
        made.push_back(make_point(request.rows, request.cols, s.x.data()));
        if (count >= 2)
            made.push_back(new types::Double(s.f));
        if (count >= 3)
            made.push_back(new types::Double(static_cast<double>(s.exitflag)));
        if (count >= 4) {
            types::Double *counts = new types::Double(1, 6);
            made.push_back(counts);
            counts->set(0, static_cast<double>(s.evaluations));
            counts->set(1, s.violation);
            counts->set(2, static_cast<double>(s.from_journal));
            counts->set(3, static_cast<double>(s.computed));
            counts->set(4, static_cast<double>(s.nonfinite));
            counts->set(5, static_cast<double>(s.iterations));
        }
        if (count >= 5)
            made.push_back(new types::String(scilab_host::widen(tamri_command::run_message(s)).c_str()));
        if (count >= 6) {
            types::List *lambda = new types::List();
            made.push_back(lambda);
            for (const std::vector<double> *part :
                 {&s.lambda.lower, &s.lambda.upper, &s.lambda.ineqlin, &s.lambda.eqlin,
                  &s.lambda.ineqnonlin, &s.lambda.eqnonlin}) {
                const int rows = static_cast<int>(part->size());
                types::Double *column = rows == 0 ? types::Double::Empty()
                                                  : new types::Double(rows, 1);
                for (int i = 0; i < rows; ++i)
                    column->set(i, (*part)[static_cast<std::size_t>(i)]);
                lambda->append(column);
            }
        }
    } catch (...) {
        for (types::InternalType *v : made)
            v->killMe();
        throw;
    }
    out.insert(out.end(), made.begin(), made.end());
}

// How far a run had come: for the message of an interrupt.
struct run_progress {
    int evaluations = 0;
    double best_f = 0.0;
    double best_violation = 0.0;
};

std::string interrupted_message(const run_request &request, const run_progress &seen)
{
    if (seen.evaluations == 0)
        return "interrupted.";
    char text[160];
    std::snprintf(text, sizeof text,
                  "interrupted after %d evaluation%s (best f so far %.10g, violation %.3g)%s.",
                  seen.evaluations, seen.evaluations == 1 ? "" : "s", seen.best_f,
                  seen.best_violation,
                  request.opts.journal.empty() ? "" : "; the same call resumes it from the journal");
    return text;
}

// The run itself; throws run_failure, run_interrupted, std::invalid_argument
// (a problem the layer refuses), std::domain_error (FunValCheck) or
// std::bad_alloc.
tamri::solution run(run_request &request, run_progress &seen)
{
    // Everything that can be checked before an evaluation is.
    const std::string refusal = tamri_command::first_steps_refusal(
        request.problem, request.opts, request.x0, request.radius_given,
        {"x0", "lb", "ub", "Wrong value for input argument #10: "});
    if (!refusal.empty())
        throw run_failure{refusal};
    const hidden_caller_scope hidden;
    const interrupt_watch watch;
    user_functions functions(request);
    progress_output progress(request);
    const tamri::solution s = tamri_command::run_command(
        request.problem, request.x0, request.opts, request.nonlcon.callable != nullptr, functions,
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

types::Function::ReturnValue sci_tamrimin_run(types::typed_list &in, int count,
                                                types::typed_list &out)
{
    if (count > 6)
        return raise("at most 6 outputs expected");
    bool aborted = false;
    run_request request;
    run_progress seen;
    try {
        std::string error;
        if (!read_request(in, request, error))
            return raise(error);
        const tamri::solution s = run(request, seen);
        give_outputs(request, s, count < 1 ? 1 : count, out);
        return types::Function::OK;
    } catch (const run_failure &e) {
        aborted = e.aborted;
        if (!aborted)
            return raise(e.message);
    } catch (const run_interrupted &) {
        // The solver has returned: the journal is closed and unlocked.
        return raise(interrupted_message(request, seen));
    } catch (const tamri::journal_error &e) {
        return raise(tamri_command::journal_refusal(e, words, request.x0.size(), request.opts));
    } catch (const std::system_error &e) {
        // The journal could not be read or written.
        return raise(tamri_command::journal_io_refusal(e, request.opts.journal));
    } catch (const std::invalid_argument &e) {
        return raise(e.what());
    } catch (const tamri::nonfinite_value_error &e) {
        return raise(tamri_command::nonfinite_value_refusal(e));
    } catch (const std::domain_error &e) {
        return raise(std::string(e.what()) + " (FunValCheck is \"on\").");
    } catch (const std::bad_alloc &) {
        return raise("Memory allocation error.");
    } catch (...) {
        return raise("the run failed for an unknown reason.");
    }
    throw ast::InternalAbort();
}

}  // namespace

bool register_tamrimin_run(const wchar_t *name)
{
    try {
        symbol::Context::getInstance()->addFunction(
            types::Function::createFunction(name, &sci_tamrimin_run, L"tamri"));
    } catch (...) {
        return false;
    }
    return true;
}
