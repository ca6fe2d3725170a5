// The builtin tamrimin_run behind the tamrimin macro: it reads the call's
// values through the front end (tamri_frontend::read_tamrimin, in
// Scilab's words), runs it (run_tamrimin) calling the user's functions
// straight through the Scilab API, and builds the outputs from the front
// end's descriptions. Every failure ends as a Scilab error raised when the
// builtin returns; no exception crosses into the interpreter except an
// abort of the user's function, which goes on as the abort it is. Ctrl-C
// ends the run before its next evaluation, in an error that says how far
// it had come (run_interrupt.h says why Scilab's own pause is not used).
#include <string>

#include "hidden_caller_scope.h"
#include "run_interrupt.h"
#include "scilab_binding.h"
#include "scilab_outputs.h"
#include "scilab_view.h"
#include "tamrimin_builtin.h"
#include "tamrimin_request.h"
#include "tamrimin_run.h"
#include "tamrimin_texts.h"

namespace {

namespace fe = tamri_frontend;

types::Function::ReturnValue raise(const fe::dialect &d, const std::string &message)
{
    scilab_host::set_last_error(999, std::string(d.command) + ": " + message + "\n");
    return types::Function::Error;
}

// A count the macro hands over (argn's): a real integer from 0 to 10.
bool read_count(types::InternalType *v, int &count)
{
    if (!v->isDouble() || v->getAs<types::Double>()->isComplex() ||
        v->getAs<types::Double>()->getSize() != 1)
        return false;
    const double k = v->getAs<types::Double>()->get(0);
    if (!(k >= 0 && k <= 10) || k != static_cast<int>(k))
        return false;
    count = static_cast<int>(k);
    return true;
}

// x shaped like x0, fval, exitflag, then output and lambda when the
// caller asked for them ([] otherwise: the macro always takes five). All
// or none reach out.
void give_outputs(const fe::request &r, const tamri::solution &s, int asked, int count,
                  types::typed_list &out)
{
    types::typed_list made;
    try {
        made.push_back(make_point(r.rows, r.cols, s.x.data()));
        if (count >= 2)
            made.push_back(new types::Double(s.f));
        if (count >= 3)
            made.push_back(new types::Double(static_cast<double>(tamri::to_int(s.exitflag))));
        if (count >= 4)
            made.push_back(asked >= 4 ? static_cast<types::InternalType *>(
                                            make_struct(fe::output_fields(r, s)))
                                      : types::Double::Empty());
        if (count >= 5)
            made.push_back(asked >= 5 ? static_cast<types::InternalType *>(
                                            make_struct(fe::lambda_fields(s)))
                                      : types::Double::Empty());
    } catch (...) {
        for (types::InternalType *v : made)
            v->killMe();
        throw;
    }
    out.insert(out.end(), made.begin(), made.end());
}

//   [x, fval, exitflag, output, lambda] = tamrimin_run(nout, nin, fun, x0,
//       A, b, Aeq, beq, lb, ub, nonlcon, options)
types::Function::ReturnValue sci_tamrimin_run(types::typed_list &in, int count,
                                              types::typed_list &out)
{
    const fe::dialect &d = fe::scilab_dialect();
    int asked = 0, given = 0;
    if (in.size() != 12 || !read_count(in[0], asked) || !read_count(in[1], given))
        return raise(d, "tamrimin_run(nout, nin, fun, x0, A, b, Aeq, beq, lb, ub, nonlcon, "
                        "options) expected, as the macro tamrimin calls it");
    if (count > 5)
        return raise(d, "at most 5 outputs expected");
    fe::request r;
    fe::run_progress seen;
    try {
        fe::tamrimin_arguments args;
        args.given = given;
        for (int k = 0; k < 10; ++k)
            args.values[k] = scilab_view(in[static_cast<std::size_t>(k) + 2]);
        r = fe::read_tamrimin(args, d, asked >= 4);
        tamri::solution s;
        {
            const hidden_caller_scope hidden;
            const interrupt_watch watch;
            scilab_binding binding(r, d);
            s = fe::run_tamrimin(r, binding, d, seen);
        }
        give_outputs(r, s, asked, count < 1 ? 1 : count, out);
        return types::Function::OK;
    } catch (const run_aborted &) {
        // Goes on below, outside the handler.
    } catch (const run_interrupted &) {
        // The solver has returned: the journal is closed and unlocked.
        return raise(d, fe::interrupted(r, seen, d));
    } catch (...) {
        try {
            return raise(d, fe::run_refusal(std::current_exception(), r, d).text());
        } catch (...) {
            return raise(d, "the run failed for an unknown reason.");
        }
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
