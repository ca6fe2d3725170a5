// The oct-file behind tamrimin.m, which hands over the call as it came:
//
//   [x, fval, exitflag, output, lambda] = __tamrimin_run__ (nargout, nargin, fun, x0, ...
//       A, b, Aeq, beq, lb, ub, nonlcon, options)
//   defaults = __tamrimin_run__ ("defaults")
//
// Everything else is the front-end library's: the arguments' and options'
// checks, the run, the texts. A refusal ends in an Octave error naming
// tamrimin, with Octave's identifiers; an error in the user's function
// passes through with its identifier and stack, said to come from there;
// an interrupt (Ctrl-C) passes through once the solver has returned and
// freed what it held, after saying how far the run had come.
#include <exception>
#include <string>

// Octave's optimset then knows the options of tamrimin by name. (Here, in
// the folder of the oct-files, which pkg load puts on the path after
// tamrimin.m's, so that both are found.)
// PKG_ADD: __all_opts__ ("tamrimin");

#include <octave/oct.h>
#include <octave/interpreter.h>
#include <octave/quit.h>

#include "octave_binding.h"
#include "octave_views.h"
#include "tamrimin_request.h"
#include "tamrimin_run.h"
#include "tamrimin_texts.h"

namespace fe = tamri_frontend;

octave_value struct_of(const std::vector<fe::out_field> &fields);

namespace {

const fe::dialect &words = fe::octave_dialect();

[[noreturn]] void fail(const fe::refusal &r)
{
    error_with_id(r.identifier(words), "%s: %s", words.command, r.text().c_str());
}

// The options tamrimin knows, with their defaults, for optimset.
octave_value defaults()
{
    octave_scalar_map m;
    for (const fe::option_default &o : fe::option_defaults(true)) {
        switch (o.kind) {
        case fe::default_kind::empty:
            m.assign(o.name, Matrix());
            break;
        case fe::default_kind::number:
            m.assign(o.name, o.number);
            break;
        case fe::default_kind::text:
            m.assign(o.name, o.text);
            break;
        case fe::default_kind::truth:
            m.assign(o.name, o.number != 0.0);
            break;
        }
    }
    return octave_value(m);
}

}  // namespace

DEFMETHOD_DLD(__tamrimin_run__, interp, args, ,
              "-*- texinfo -*-\n"
              "@deftypefn {} {[@var{x}, @var{fval}, @var{exitflag}, @var{output}, @var{lambda}] =} "
              "__tamrimin_run__ (@var{nargout}, @var{nargin}, @dots{})\n"
              "The work of @code{tamrimin}, which hands it the call.\n"
              "@seealso{tamrimin}\n"
              "@end deftypefn")
{
    if (args.length() == 1 && args(0).is_string() && args(0).string_value() == "defaults")
        return octave_value(defaults());
    if (args.length() != 12)
        fail(fe::refusal("__tamrimin_run__: 12 arguments expected"));
    const int wanted = args(0).int_value();
    octave_views views(interp);
    fe::tamrimin_arguments call;
    call.given = args(1).int_value();
    for (int k = 0; k < 10; ++k)
        call.values[k] = views.view(args(k + 2));

    fe::request r;
    fe::run_progress seen;
    try {
        r = fe::read_tamrimin(call, words, wanted >= 4);
        octave_binding binding(interp, r);
        const tamri::solution s = fe::run_tamrimin(r, binding, words, seen);
        octave_value_list out(5);
        out(0) = binding.point(s.x.data());
        out(1) = s.f;
        out(2) = static_cast<double>(tamri::to_int(s.exitflag));
        // What was not asked for is [], which costs nothing to make.
        out(3) = wanted >= 4 ? struct_of(fe::output_fields(r, s)) : octave_value(Matrix());
        out(4) = wanted >= 5 ? struct_of(fe::lambda_fields(s)) : octave_value(Matrix());
        return out;
    } catch (const octave::interrupt_exception &) {
        // Back at the prompt the user learns how far the run had come;
        // with a journal, the same call resumes it.
        octave_stdout << words.command << ": " << fe::interrupted(r, seen, words) << "\n";
        octave_stdout.flush();
        throw;
    } catch (const octave::execution_exception &) {
        throw;
    } catch (...) {
        const std::exception_ptr e = std::current_exception();
        fe::refusal said("the run failed for an unknown reason.", fe::refusal_kind::run);
        try {
            said = fe::run_refusal(e, r, words);
        } catch (...) {
        }
        fail(said);
    }
}
