// What Scilab 6.1 sees of the module: the entry that addinter calls, and
// the command function it registers, which runs the unchanged gateway.
#include <algorithm>
#include <vector>

#include "scilab_host.h"
#include "tamrigate.h"

using namespace scilab_host;

namespace {

// The commands registered so far, in order: the k-th name given to
// addinter is command number Fin = k of the gateway table.
std::vector<std::string> &registered()
{
    static std::vector<std::string> names;
    return names;
}

int command_number(const char *name)
{
    const std::vector<std::string> &names = registered();
    const auto found = std::find(names.begin(), names.end(), name != nullptr ? name : "");
    return found != names.end() ? static_cast<int>(found - names.begin()) + 1 : 0;
}

// Runs one call of a command: ctx is the interpreter's GatewayStruct.
int run_command(char *fname, void *ctx)
{
    command_frame frame;
    try {
        open(frame, static_cast<types::GatewayStruct *>(ctx), fname, command_number(fname));
        if (com_.Fin == 0)
            fail(999, format("%s: not a command of this library.\n", fname));
        else
            tamrigate_();
        close(frame);
    } catch (...) {
        abandon(frame);
        setLastError(999, L"Memory allocation error.", 0, nullptr);
    }
    // An abort of the user's function stopped the run; it goes on to
    // stop whatever called the command, as aborts do.
    if (frame.aborted)
        throw ast::InternalAbort();
    return 0;
}

}  // namespace

// addinter(library, "tamri_scilab", names) calls this once per name.
extern "C" __attribute__((visibility("default"))) int tamri_scilab(wchar_t *name)
{
    try {
        const std::string command = narrow(name);
        std::vector<std::string> &names = registered();
        if (std::find(names.begin(), names.end(), command) == names.end())
            names.push_back(command);
        addCStackFunction(name, run_command, L"tamri");
    } catch (...) {
        return 1;
    }
    return 0;
}
