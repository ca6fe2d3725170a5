// Frames, errors and variable storage of the standalone host.
#include "host_state.h"

#include <string>

namespace standalone::detail {

namespace {
State *live = nullptr;
}

State *state() { return live; }
void set_state(State *s) { live = s; }

Frame *current_frame()
{
    if (live == nullptr || live->frames.empty())
        return nullptr;
    return live->frames.back().get();
}

Variable *variable_at(int position)
{
    Frame *frame = current_frame();
    if (frame == nullptr)
        return nullptr;
    ++frame->variable_reads;
    const auto found = frame->positions.find(position);
    return found == frame->positions.end() ? nullptr : found->second.get();
}

void raise(int code, const std::string &message)
{
    Frame *frame = current_frame();
    if (frame == nullptr || frame->raised)
        return;
    frame->raised = true;
    frame->error_code = code;
    frame->error_message = message;
}

host_error_record error_record(int code, const std::string &message)
{
    host_error_record err = {};
    err.code = code;
    if (live != nullptr) {
        live->messages.push_back(message);
        err.message_count = 1;
        err.messages[0] = &live->messages.back()[0];
    }
    return err;
}

host_error_record no_error() { return host_error_record{}; }

std::unique_ptr<Variable> new_variable(int position, int rows, int cols,
                                       const char *caller, host_error_record *err)
{
    Frame *frame = current_frame();
    if (frame == nullptr) {
        *err = error_record(1, std::string(caller) + ": no command is running");
        return nullptr;
    }
    // Arguments belong to the caller: new variables go after them.
    if (position <= frame->arguments || position > max_position) {
        *err = error_record(5, std::string(caller) + ": invalid position " +
                                   std::to_string(position));
        return nullptr;
    }
    const long long count = static_cast<long long>(rows) * cols;
    if (rows < 0 || cols < 0 || count > max_matrix_values) {
        *err = error_record(6, std::string(caller) + ": invalid size " +
                                   std::to_string(rows) + " x " + std::to_string(cols));
        return nullptr;
    }
    if (live->allocation_countdown > 0 && --live->allocation_countdown == 0) {
        *err = error_record(7, std::string(caller) + ": stack size exceeded");
        return nullptr;
    }
    auto var = std::make_unique<Variable>();
    var->value = Value::real(rows, cols, std::vector<double>(static_cast<size_t>(count)));
    *err = no_error();
    return var;
}

Variable *place(int position, std::unique_ptr<Variable> var)
{
    Variable *placed = var.get();
    current_frame()->positions[position] = std::move(var);
    return placed;
}

}  // namespace standalone::detail
