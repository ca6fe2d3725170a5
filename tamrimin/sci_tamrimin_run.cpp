// The builtin tamrimin_run: the evaluation loop of tamrimin. It reads
// the checked arguments, evaluates the start once to learn how many
// values c and ceq have, and runs cobyla::solve, which turns the problem
// into the method's constraints and gives the verdict. Every failure ends
// as a Scilab error raised when the builtin returns; no exception crosses
// into the interpreter except an abort of the user's function, which goes
// on as the abort it is.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>

#include "tamrimin_builtin.h"
#include "progress_output.h"
#include "run_request.h"
#include "user_functions.h"

namespace {

const char *const command = "tamrimin";

types::Function::ReturnValue raise(const std::string &message)
{
    const std::string text = std::string(command) + ": " + message + "\n";
    setLastError(999, scilab_host::widen(text).c_str(), 0, nullptr);
    return types::Function::Error;
}

// The outputs: x shaped like x0, fval, exitflag, [evaluations, violation,
// evaluations from the journal, evaluations computed, evaluations with
// non-finite values, iterations], the verdict's
// sentence. All or none reach out.
void give_outputs(const run_request &request, const cobyla::solution &s, int count,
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
            made.push_back(new types::String(scilab_host::widen(s.message).c_str()));
    } catch (...) {
        for (types::InternalType *v : made)
            v->killMe();
        throw;
    }
    out.insert(out.end(), made.begin(), made.end());
}

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The method's first steps move each variable by the initial radius, in
// the variable's scale: a start coordinate that it cannot move is refused
// in the user's terms (x0's own index and value, the option's name),
// before the layer's check would name its internal ones.
void check_first_steps(const run_request &request)
{
    const std::size_t n = request.x0.size();
    const std::vector<double> scale =
        cobyla::variable_scales(request.problem, request.opts, request.x0);
    const double rho = request.opts.rho_initial;
    for (std::size_t i = 0; i < n; ++i) {
        const double u = request.x0[i] / scale[i];
        if (!std::isfinite(u) || u + rho != u)
            continue;
        const std::string k = std::to_string(i + 1);
        const std::string x0 = "x0(" + k + ") = " + number(request.x0[i]);
        const std::string radius =
            request.radius_given
                ? "options.InitTrustRegionRadius = " + number(rho)
                : "the initial trust-region radius " + number(rho) +
                      " (the default of options.InitTrustRegionRadius)";
        if (std::fabs(scale[i]) == 1.0) {
            if (request.radius_given)
                throw run_failure{"Wrong value for input argument #10: " + radius +
                                  " cannot move " + x0 + "; give a larger radius or TypicalX."};
            throw run_failure{radius + " cannot move " + x0 +
                              ": set InitTrustRegionRadius or TypicalX."};
        }
        const std::string from = request.opts.scale_by_bounds && request.problem.lower.size() == n &&
                                         request.problem.upper.size() == n &&
                                         std::isfinite(request.problem.upper[i] -
                                                       request.problem.lower[i]) &&
                                         request.problem.upper[i] > request.problem.lower[i]
                                     ? "ub(" + k + ") - lb(" + k + ") (ScaleProblem \"bounds\")"
                                     : "options.TypicalX(" + k + ") = " +
                                           number(request.opts.typical_x[i]);
        throw run_failure{radius + ", measured in units of each variable's scale, cannot move " +
                          x0 + ": its scale " + number(std::fabs(scale[i])) + ", from " + from +
                          " (a power of two, at most 2^512), leaves it at " + number(std::fabs(u)) +
                          " units. Set a larger InitTrustRegionRadius."};
    }
}

// The run itself; throws run_failure, std::invalid_argument (a problem
// the layer refuses), std::domain_error (FunValCheck) or std::bad_alloc.
cobyla::solution run(run_request &request)
{
    // Everything that can be checked before an evaluation is.
    check_first_steps(request);
    cobyla::check_problem(request.problem, request.x0, request.opts);

    user_functions functions(request);
    double f0 = 0.0;
    std::vector<double> c0, ceq0;
    // With a journal that knows how many values c and ceq have (none
    // without nonlcon), the start is not evaluated here: it may be in the
    // journal.
    const bool journaled = !request.opts.journal.empty();
    cobyla::journal_size known;
    if (journaled && request.nonlcon.callable == nullptr)
        known.known = true;
    else if (journaled)
        known = cobyla::journal_problem_size(request.opts.journal);
    // The method's first point: the start, or its projection on the
    // bounds when they are honored.
    std::vector<double> start = request.x0;
    if (request.opts.honor_bounds)
        for (std::size_t i = 0; i < start.size(); ++i) {
            // As the layer projects, to the bit.
            if (!request.problem.lower.empty() && start[i] < request.problem.lower[i])
                start[i] = request.problem.lower[i];
            if (!request.problem.upper.empty() && start[i] > request.problem.upper[i])
                start[i] = request.problem.upper[i];
        }
    if (!known.known) {
        functions.first(start.data(), f0, c0, ceq0);
    } else if (request.nonlcon.callable != nullptr) {
        // The journal's counts are those of the nonlcon it was written
        // with: this one is asked at the start, the journal's first point,
        // before any record is served (fun is not called).
        functions.count_constraints(start.data());
        if (functions.nonlinear() != known.nonlinear ||
            functions.nonlinear_eq() != known.nonlinear_eq)
            throw run_failure{
                "options.Journal \"" + request.opts.journal + "\": it was written for a nonlcon " +
                "that returns " + std::to_string(known.nonlinear) + " values of c and " +
                std::to_string(known.nonlinear_eq) + " of ceq; nonlcon returns " +
                std::to_string(functions.nonlinear()) + " and " +
                std::to_string(functions.nonlinear_eq()) +
                " at x0: remove the journal, or name another one, for this problem."};
    }
    request.problem.nonlinear = functions.nonlinear();
    request.problem.nonlinear_eq = functions.nonlinear_eq();

    // The method's first point is that start, to the bit (scaling is by
    // powers of two): its values are those just computed, so the start
    // costs one call of each function.
    bool first = !known.known;
    int evaluation = 1;
    // With a journal, the evaluations served from it are counted here.
    int completed = 0;
    const std::size_t bytes = sizeof(double) * request.x0.size();
    auto evaluate = [&](const double *x, double &f, double *c, double *ceq) {
        if (first) {
            first = false;
            if (std::memcmp(x, start.data(), bytes) == 0) {
                f = f0;
                std::copy(c0.begin(), c0.end(), c);
                std::copy(ceq0.begin(), ceq0.end(), ceq);
                return;
            }
        }
        functions.at(x, journaled ? completed + 1 : ++evaluation, f, c, ceq);
    };

    progress_output progress(request);
    const cobyla::solution s =
        progress.active() || journaled
            ? cobyla::solve(request.problem, request.x0, evaluate,
                            [&](const cobyla::progress_report &r) {
                                completed = r.evaluations;
                                return progress.active() && progress.after(r);
                            },
                            request.opts)
            : cobyla::solve(request.problem, request.x0, evaluate, request.opts);
    progress.done(s.x.data(), s.f, s.violation, s.evaluations);
    return s;
}

types::Function::ReturnValue sci_tamrimin_run(types::typed_list &in, int count,
                                                types::typed_list &out)
{
    if (count > 5)
        return raise("at most 5 outputs expected");
    bool aborted = false;
    try {
        run_request request;
        std::string error;
        if (!read_request(in, request, error))
            return raise(error);
        const cobyla::solution s = run(request);
        give_outputs(request, s, count < 1 ? 1 : count, out);
        return types::Function::OK;
    } catch (const run_failure &e) {
        aborted = e.aborted;
        if (!aborted)
            return raise(e.message);
    } catch (const cobyla::journal_error &e) {
        return raise("options.Journal \"" + e.path() + "\": " + e.reason() + ".");
    } catch (const std::system_error &e) {
        // The journal could not be read or written.
        std::string what = e.what();
        const std::string prefix = "cobyla::solve: journal ";
        if (what.compare(0, prefix.size(), prefix) == 0)
            what = "options.Journal " + what.substr(prefix.size());
        return raise(what + ".");
    } catch (const std::invalid_argument &e) {
        return raise(e.what());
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
