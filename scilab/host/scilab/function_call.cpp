// scifunction_: runs the user's Scilab function on variables of the
// running command. Whatever the function does wrong (an error, an
// unassigned output, an abort) ends here as a failed call with a
// message: no exception leaves this file into the gateway or the solver.
#include "direct_call.h"
#include "scilab_host.h"

using namespace scilab_host;

namespace {

std::string last_message;

// Runs function on in; false with last_message set when it failed.
bool run(command_frame &frame, types::Callable *function, types::typed_list &in, int lhs,
         types::typed_list &out)
{
    const call_end end = scilab_host::call_function(function, in, lhs, out);
    if (end.aborted)
        frame.aborted = true;
    if (!end.ok)
        last_message = end.message;
    return end.ok;
}

int call_at(int first, int fn_ref, int lhs, int rhs)
{
    command_frame *frame = current();
    if (frame == nullptr) {
        last_message = "no command is running";
        return 0;
    }
    settle();
    types::InternalType *target = variable_at(*frame, fn_ref);
    if (target == nullptr || !target->isCallable()) {
        last_message = format("no function at position %d", fn_ref);
        return 0;
    }
    if (lhs < 0 || rhs < 0) {
        last_message = format("%d inputs and %d outputs cannot be asked for", rhs, lhs);
        return 0;
    }
    // The inputs are the variables from first on; a function declared
    // with more inputs than there are variables gets those there are.
    types::typed_list in;
    for (int k = 0; k < rhs; ++k) {
        types::InternalType *var = variable_at(*frame, first + k);
        if (var == nullptr)
            break;
        in.push_back(var);
    }
    // Held while the function runs: it may clear the variables that name
    // them, or (through a nested command) anything else.
    target->IncreaseRef();
    for (types::InternalType *var : in)
        var->IncreaseRef();

    types::typed_list out;
    const bool ok = run(*frame, target->getAs<types::Callable>(), in, lhs, out);

    for (types::InternalType *var : in)
        var->DecreaseRef();
    target->DecreaseRef();

    std::size_t placed = 0;
    if (ok) {
        for (; placed < out.size(); ++placed) {
            const long long position = static_cast<long long>(first) + static_cast<long long>(placed);
            if (position > 2147483647LL || !place(*frame, static_cast<int>(position), out[placed]))
                break;
        }
        if (placed < out.size())
            last_message = format("output %d of the function has no position to go to",
                                  static_cast<int>(placed) + 1);
    }
    for (std::size_t k = placed; k < out.size(); ++k)
        out[k]->killMe();
    return ok && placed == out.size() ? 1 : 0;
}

}  // namespace

extern "C" int scifunction_(int *first, int *fn_ref, int *lhs, int *rhs)
{
    try {
        last_message.clear();
        return call_at(*first, *fn_ref, *lhs, *rhs);
    } catch (...) {
        // Only the bookkeeping around the call can get here (memory).
        return 0;
    }
}

extern "C" const char *scifunction_message(void)
{
    return last_message.c_str();
}

namespace scilab_host {

namespace {

// A message without its line ends.
std::string trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

}  // namespace

call_end call_function(types::Callable *function, types::typed_list &in, int lhs,
                       types::typed_list &out)
{
    call_end end;
    types::optional_list opt;
    try {
        // As a direct call: an error's traceback names the function.
        if (call_directly(*function, in, opt, lhs, out) != types::Callable::Error) {
            end.ok = true;
            return end;
        }
        // An output the function never assigned comes back this way, with
        // no exception; the interpreter has the message.
        end.message = trimmed(narrow(ConfigVariable::getLastErrorMessage()));
    } catch (const ast::InternalError &e) {
        end.message = trimmed(narrow(e.GetErrorMessage()));
    } catch (const ast::InternalAbort &) {
        end.aborted = true;
        end.message = "the function was aborted";
    } catch (const ast::ScilabException &e) {
        end.message = trimmed(narrow(e.GetErrorMessage()));
    } catch (const std::bad_alloc &) {
        end.message = "Memory allocation error.";
    } catch (const std::exception &e) {
        // A gateway's own exception (a Java call's, with its stack after
        // the first line): the first line says what happened.
        const std::string what = e.what();
        end.message = "the function failed: " + trimmed(what.substr(0, what.find('\n')));
    } catch (...) {
        end.message = "the function failed for an unknown reason";
    }
    // The error is the caller's to report now: the interpreter must not
    // see it as pending when the command returns.
    ConfigVariable::resetError();
    return end;
}

}  // namespace scilab_host
