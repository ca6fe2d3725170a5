// The Host: loading interface libraries, running commands in frames of
// their own, and what tests read back.
#include <dlfcn.h>

#include <algorithm>

#include "console.h"
#include "host_state.h"

namespace standalone {

using namespace detail;

namespace {

State &live_state() { return *state(); }

// The interpreter globals one command sees, saved around a nested one.
struct Globals {
    host_com com;
    host_intersci intersci;
    const char *command_name;
};

Globals save_globals()
{
    return {com_, intersci_, live_state().context.command_name};
}

void restore_globals(const Globals &g)
{
    com_ = g.com;
    intersci_ = g.intersci;
    live_state().context.command_name = g.command_name;
}

void collect(const Frame &frame, int lhs, CallResult &result)
{
    result.raised = frame.raised;
    result.error_code = frame.error_code;
    result.error_message = frame.error_message;
    result.variable_reads = frame.variable_reads;
    for (int k = 1; k <= frame.arguments; ++k) {
        const auto found = frame.positions.find(k);
        if (found != frame.positions.end())
            result.arguments_after.push_back(found->second->value);
    }
    result.lhsvar.assign(std::begin(intersci_.LhsVar), std::end(intersci_.LhsVar));
    result.rhs_after = com_.Rhs;
    result.nbvars_after = intersci_.Nbvars;
    if (live_state().context.command_name != nullptr)
        result.command_name = live_state().context.command_name;
    if (frame.raised)
        return;
    // Output k is the variable LhsVar(k) names; the first unnamed one
    // ends the list.
    const int wanted = std::min(std::max(lhs, 1), HOST_MAX_LHS);
    for (int k = 0; k < wanted; ++k) {
        const auto found = frame.positions.find(intersci_.LhsVar[k]);
        if (intersci_.LhsVar[k] <= 0 || found == frame.positions.end())
            break;
        result.outputs.push_back(found->second->value);
    }
}

}  // namespace

Host::Host()
{
    set_state(new State);
    pvApiCtx = &live_state().context;
    com_ = host_com{0, 0, 0};
    intersci_ = host_intersci{0, {0, 0, 0}};
}

Host::~Host()
{
    State *s = state();
    for (void *library : s->libraries)
        dlclose(library);
    pvApiCtx = nullptr;
    set_state(nullptr);
    delete s;
}

std::string Host::load_interface(const std::string &library, const std::string &entry,
                                 const std::vector<std::string> &names)
{
    void *handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return dlerror();
    void *found = dlsym(handle, entry.c_str());
    if (found == nullptr) {
        const std::string message = dlerror();
        dlclose(handle);
        return message;
    }
    live_state().libraries.push_back(handle);
    const auto entry_fn = reinterpret_cast<int (*)()>(found);
    for (std::size_t k = 0; k < names.size(); ++k)
        live_state().commands[names[k]] = Interface{entry_fn, static_cast<int>(k) + 1};
    return "";
}

void *Host::symbol(const std::string &name) const
{
    for (void *library : live_state().libraries)
        if (void *found = dlsym(library, name.c_str()))
            return found;
    return nullptr;
}

void Host::link_entry(const std::string &name, void (*entry)())
{
    auto &links = live_state().links;
    for (auto &link : links)
        if (link.first == name) {
            link.second = entry;
            return;
        }
    links.emplace_back(name, entry);
}

CallResult Host::call(const std::string &command, std::vector<Value> args, int lhs)
{
    const auto found = live_state().commands.find(command);
    if (found == live_state().commands.end()) {
        CallResult result;
        result.raised = true;
        result.error_code = 999;
        result.error_message = "Undefined function: " + command + "\n";
        return result;
    }
    const Interface interface = found->second;
    return run_in_frame(std::move(args), lhs, [&] {
        com_.Fin = interface.fin;
        interface.entry();
    });
}

CallResult Host::run_in_frame(std::vector<Value> args, int lhs,
                              const std::function<void()> &body)
{
    State &s = live_state();
    const bool outermost = s.frames.empty();
    const Globals saved = save_globals();
    // One capture per thread: a nested command's output is cut out for
    // its own result and then put back into the enclosing capture.
    std::string enclosing_console;
    if (outermost)
        s.data_used = 0;
    else
        enclosing_console = console::capture_end();
    console::capture_begin();

    auto frame = std::make_unique<Frame>();
    frame->arguments = static_cast<int>(args.size());
    for (std::size_t k = 0; k < args.size(); ++k) {
        auto var = std::make_unique<Variable>();
        var->value = std::move(args[k]);
        frame->positions[static_cast<int>(k) + 1] = std::move(var);
    }
    s.frames.push_back(std::move(frame));
    com_.Rhs = static_cast<int>(args.size());
    com_.Lhs = lhs;
    intersci_.Nbvars = com_.Rhs;
    std::fill(std::begin(intersci_.LhsVar), std::end(intersci_.LhsVar), 0);
    s.context.command_name = nullptr;

    body();

    CallResult result;
    result.console = console::capture_end();
    collect(*s.frames.back(), lhs, result);
    s.frames.pop_back();
    restore_globals(saved);
    if (outermost) {
        s.messages.clear();
    } else {
        console::capture_begin();
        sciprint("%s", (enclosing_console + result.console).c_str());
    }
    return result;
}

int Host::rhs() const { return com_.Rhs; }
int Host::nbvars() const { return intersci_.Nbvars; }

const std::vector<std::string> &Host::dynlink_lookups() const { return live_state().lookups; }

const std::vector<FunctionCallRecord> &Host::function_calls() const
{
    return live_state().function_calls;
}

void Host::clear_logs()
{
    live_state().lookups.clear();
    live_state().function_calls.clear();
}

void Host::fail_allocation(int nth) { live_state().allocation_countdown = nth; }

}  // namespace standalone
