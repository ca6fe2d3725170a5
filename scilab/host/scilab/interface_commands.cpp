// Commands of the old interface (a gateway built against host_api.h),
// run as Scilab stack-style gateway functions: each call opens a
// command frame, runs the gateway's interface entry with Fin set, and
// closes the frame.
#include <algorithm>
#include <vector>

#include "scilab_host.h"

using namespace scilab_host;

namespace {

struct interface_command {
    std::string name;
    int fin;
    int (*entry)(void);
};

std::vector<interface_command> &registered()
{
    static std::vector<interface_command> commands;
    return commands;
}

const interface_command *find_command(const char *name)
{
    const std::vector<interface_command> &commands = registered();
    const std::string wanted = name != nullptr ? name : "";
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const interface_command &c) { return c.name == wanted; });
    return found != commands.end() ? &*found : nullptr;
}

// Runs one call of a command: ctx is the interpreter's GatewayStruct.
int run_command(char *fname, void *ctx)
{
    command_frame frame;
    const interface_command *command = find_command(fname);
    try {
        open(frame, static_cast<types::GatewayStruct *>(ctx), fname,
             command != nullptr ? command->fin : 0);
        if (command == nullptr || command->fin == 0 || command->entry == nullptr)
            fail(999, format("%s: not a command of this library.\n", fname));
        else
            command->entry();
        close(frame);
    } catch (...) {
        abandon(frame);
        set_last_error(999, "Memory allocation error.");
    }
    // An abort of the user's function stopped the run; it goes on to
    // stop whatever called the command, as aborts do.
    if (frame.aborted)
        throw ast::InternalAbort();
    return 0;
}

}  // namespace

namespace scilab_host {

bool add_interface_command(const wchar_t *name, int fin, int (*entry)(void))
{
    try {
        const std::string command = narrow(name);
        std::vector<interface_command> &commands = registered();
        const auto found = std::find_if(commands.begin(), commands.end(),
                                        [&](const interface_command &c) { return c.name == command; });
        if (found == commands.end())
            commands.push_back({command, fin, entry});
        else
            *found = {command, fin, entry};
        addCStackFunction(name, run_command, L"tamri");
    } catch (...) {
        return false;
    }
    return true;
}

}  // namespace scilab_host
