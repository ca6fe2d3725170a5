// Running an interpreter function on the stack (scifunction_), and the
// dispatch of a command function (sci_gateway).
#include <cstring>
#include <exception>
#include <string>

#include "host_state.h"

using namespace standalone::detail;

namespace {

int failed(const std::string &message)
{
    state()->last_function_message = message;
    return 0;
}

}  // namespace

HOST_EXPORT int scifunction_(int *first, int *fn_ref, int *lhs, int *rhs)
{
    State *s = state();
    Frame *frame = current_frame();
    if (s == nullptr || frame == nullptr)
        return 0;
    s->last_function_message.clear();

    standalone::FunctionCallRecord record{*first, *lhs, *rhs, com_.Rhs, intersci_.Nbvars, {}};
    const bool known = *fn_ref >= 1 && *fn_ref <= static_cast<int>(s->functions.size());
    if (!known || *lhs < 0 || *rhs < 0 || *first <= frame->arguments) {
        s->function_calls.push_back(record);
        return failed("invalid function call");
    }
    for (int k = 0; k < *rhs; ++k) {
        const auto found = frame->positions.find(*first + k);
        if (found == frame->positions.end()) {
            s->function_calls.push_back(record);
            return failed("input " + std::to_string(k + 1) + " of the function is undefined");
        }
        record.inputs.push_back(found->second->value);
    }
    s->function_calls.push_back(record);

    // Held by reference here: a nested command may add functions.
    const std::shared_ptr<const standalone::Function> function = s->functions[*fn_ref - 1];
    standalone::Outcome outcome;
    try {
        outcome = function->body(record.inputs);
    } catch (const std::exception &e) {
        return failed(e.what());
    } catch (...) {
        return failed("unknown exception");
    }
    if (!outcome.ok)
        return failed(outcome.message);
    if (static_cast<int>(outcome.outputs.size()) < *lhs)
        return failed("output " + std::to_string(outcome.outputs.size() + 1) +
                      " of the function is not defined");
    for (int k = 0; k < *lhs; ++k) {
        auto var = std::make_unique<Variable>();
        var->value = outcome.outputs[static_cast<std::size_t>(k)];
        place(*first + k, std::move(var));
    }
    return 1;
}

HOST_EXPORT const char *scifunction_message(void)
{
    return state() != nullptr ? state()->last_function_message.c_str() : "";
}

HOST_EXPORT int sci_gateway(char *fname, GatefuncS F)
{
    return F(fname, static_cast<int>(std::strlen(fname)));
}
