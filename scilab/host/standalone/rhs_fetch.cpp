// getrhsvar_: an argument as a string in the data area, or as a function.
#include <algorithm>
#include <cstring>
#include <string>

#include "host_state.h"

using namespace standalone::detail;

namespace {

// The host's reference to f: its index + 1 in the host's function list.
int reference_of(const std::shared_ptr<const standalone::Function> &f)
{
    auto &functions = state()->functions;
    const auto found = std::find(functions.begin(), functions.end(), f);
    if (found != functions.end())
        return static_cast<int>(found - functions.begin()) + 1;
    functions.push_back(f);
    return static_cast<int>(functions.size());
}

int fetch_string(int position, const Variable &var, int *m, int *n, int *l)
{
    const std::string &text = var.value.text;
    State &s = *state();
    if (text.size() + 1 > data_area_bytes - s.data_used) {
        raise(17, "stack size exceeded (argument " + std::to_string(position) + ")\n");
        return 0;
    }
    std::memcpy(stack_ + s.data_used, text.c_str(), text.size() + 1);
    *m = 1;
    *n = static_cast<int>(text.size());
    *l = static_cast<int>(s.data_used) + 1;
    s.data_used += text.size() + 1;
    return 1;
}

}  // namespace

HOST_EXPORT int getrhsvar_(int *position, char *type, int *m, int *n, int *l,
                           unsigned long type_len)
{
    if (state() == nullptr || current_frame() == nullptr)
        return 0;
    Variable *var = variable_at(*position);
    const char code = type_len >= 1 ? type[0] : '\0';
    const std::string where = "argument " + std::to_string(*position);
    if (var == nullptr) {
        raise(999, where + " is undefined\n");
        return 0;
    }
    if (code == 'c') {
        if (var->value.kind != standalone::Value::Kind::string) {
            raise(55, where + ": wrong type, a string expected\n");
            return 0;
        }
        return fetch_string(*position, *var, m, n, l);
    }
    if (code == 'f') {
        if (var->value.kind != standalone::Value::Kind::function) {
            raise(55, where + ": wrong type, a function expected\n");
            return 0;
        }
        *m = var->value.function->outputs;
        *n = var->value.function->inputs;
        *l = reference_of(var->value.function);
        return 1;
    }
    raise(999, where + ": type '" + std::string(1, code) + "' is not supported\n");
    return 0;
}
