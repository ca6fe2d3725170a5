// The frame of one command: the interpreter state that the gateway sees,
// the variables it makes, and the hand-over of outputs or of the error.
#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "scilab_host.h"

// The interface entry stores the command's name in the first field of
// the API context. Scilab 6.1 keeps the name of the running gateway in
// GatewayStruct::m_pstName, not first, so pvApiCtx points at that member:
// the store lands where the interpreter keeps the name.
static_assert(std::is_standard_layout<types::GatewayStruct>::value,
              "GatewayStruct must be a plain record to point into it");
static_assert(std::is_same<decltype(types::GatewayStruct::m_pstName), const char *>::value,
              "the interpreter keeps the command name as const char *");
static_assert(std::is_same<decltype(host_api_context::command_name), const char *>::value,
              "the API context's first field is the command name");
static_assert(sizeof(host_api_context) == sizeof(const char *),
              "the API context is the name field alone");

// Interpreter state of the running command (LibScilab's commons).
struct host_com com_ = {};
struct host_intersci intersci_ = {};
struct host_api_context *pvApiCtx = nullptr;

namespace scilab_host {

namespace {

command_frame *running = nullptr;

void release(types::InternalType *var) noexcept
{
    if (var != nullptr) {
        var->DecreaseRef();
        var->killMe();
    }
}

// Outputs 1..count from LhsVar, each held with one reference so that
// releasing the frame's variables leaves them alive: a made variable as
// it is, an argument (the interpreter deletes its copies) as a copy, and
// a position named twice as a copy the second time. false (nothing kept)
// when one of them is missing.
bool collect_outputs(command_frame &frame, int count, types::InternalType **outputs)
{
    for (int k = 0; k < count; ++k) {
        const int position = intersci_.LhsVar[k];
        const int *earlier = std::find(intersci_.LhsVar, intersci_.LhsVar + k, position);
        types::InternalType *var = variable_at(frame, position);
        if (var != nullptr && (position <= frame.arguments || earlier != intersci_.LhsVar + k))
            var = var->clone();
        if (var == nullptr) {
            for (int j = 0; j < k; ++j)
                release(outputs[j]);
            return false;
        }
        var->IncreaseRef();
        outputs[k] = var;
    }
    return true;
}

void release_all(command_frame &frame) noexcept
{
    for (auto &entry : frame.slots) {
        release(entry.second.var);
        entry.second.var = nullptr;
    }
}

// The enclosing command's state, as it was when this one opened.
void give_back(command_frame &frame) noexcept
{
    com_ = frame.outer_com;
    intersci_ = frame.outer_intersci;
    pvApiCtx = frame.outer_ctx;
    running = frame.outer;
}

void raise(const command_frame &frame)
{
    std::string text = frame.error_text;
    if (text.empty())
        text = format("%s: error %d.\n", frame.name.c_str(), frame.error_code);
    set_last_error(frame.error_code, text);
}

}  // namespace

command_frame *current()
{
    return running;
}

void open(command_frame &frame, types::GatewayStruct *gs, const char *name, int fin)
{
    frame.gs = gs;
    frame.name = name != nullptr ? name : "";
    frame.arguments = gs->m_iIn;
    frame.readable = std::min(gs->m_iIn, static_cast<int>(gs->m_pIn->size()));

    frame.outer_com = com_;
    frame.outer_intersci = intersci_;
    frame.outer_ctx = pvApiCtx;
    frame.outer = running;
    running = &frame;

    com_.Fin = fin;
    com_.Rhs = gs->m_iIn;
    // Scilab 6.1 reports 0 outputs for a call without an assignment;
    // the command then still gives one (ans), as the old interface had it.
    com_.Lhs = std::max(1, gs->m_iOut);
    intersci_ = host_intersci{};
    intersci_.Nbvars = com_.Rhs;
    pvApiCtx = reinterpret_cast<host_api_context *>(&gs->m_pstName);
}

void close(command_frame &frame)
{
    const int count = std::min(std::max(1, frame.gs->m_iOut), HOST_MAX_LHS);
    types::InternalType *outputs[HOST_MAX_LHS] = {};
    bool have_outputs = false;
    if (!frame.failed) {
        have_outputs = collect_outputs(frame, count, outputs);
        if (!have_outputs) {
            // The gateway returned without its outputs: it stopped on a
            // failure whose report is the text it printed last.
            std::string text;
            text.swap(frame.held);
            if (text.empty())
                text = format("%s: the command gave no result.\n", frame.name.c_str());
            fail(999, text);
        }
    }
    settle();
    // An aborted run ends in the abort itself (see run_command), not in
    // an error.
    if (frame.failed && !frame.aborted)
        raise(frame);

    release_all(frame);

    // Scilab 6.1 collects output k from m_pOut[m_pOutOrder[k] - m_iIn - 1]
    // and owns it from there.
    if (have_outputs) {
        for (int k = 0; k < count; ++k) {
            outputs[k]->DecreaseRef();
            frame.gs->m_pOut[k] = outputs[k];
            frame.gs->m_pOutOrder[k] = frame.gs->m_iIn + k + 1;
        }
    }

    give_back(frame);
}

void abandon(command_frame &frame) noexcept
{
    if (running != &frame)
        return;
    release_all(frame);
    give_back(frame);
}

types::InternalType *variable_at(const command_frame &frame, int position)
{
    if (position >= 1 && position <= frame.readable)
        return (*frame.gs->m_pIn)[static_cast<std::size_t>(position - 1)];
    if (position <= frame.arguments)
        return nullptr;
    const auto found = frame.slots.find(position);
    return found != frame.slots.end() ? found->second.var : nullptr;
}

bool place(command_frame &frame, int position, types::InternalType *var)
{
    if (position <= frame.arguments)
        return false;
    slot &s = frame.slots[position];
    s.id = position;
    var->IncreaseRef();
    types::InternalType *old = s.var;
    s.var = var;
    if (old != var)
        release(old);
    else
        old->DecreaseRef();
    return true;
}

int *address_of(command_frame &frame, int position)
{
    if (variable_at(frame, position) == nullptr)
        return nullptr;
    slot &s = frame.slots[position];
    s.id = position;
    return &s.id;
}

int position_of(const command_frame &frame, const int *address)
{
    if (address == nullptr)
        return 0;
    // Only addresses of this frame's slots are read through.
    for (const auto &entry : frame.slots)
        if (&entry.second.id == address)
            return entry.first;
    return 0;
}

std::string command_name()
{
    if (pvApiCtx != nullptr && pvApiCtx->command_name != nullptr)
        return pvApiCtx->command_name;
    return running != nullptr ? running->name : std::string();
}

}  // namespace scilab_host
