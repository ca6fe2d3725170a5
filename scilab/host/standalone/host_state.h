// The standalone host's inner state, shared by the files that implement
// the host interface. One instance, owned by the live Host.
#ifndef TAMRI_STANDALONE_HOST_STATE_H
#define TAMRI_STANDALONE_HOST_STATE_H

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_api.h"
#include "standalone_host.h"

#define HOST_EXPORT extern "C" __attribute__((visibility("default")))

namespace standalone::detail {

// Bytes in the data area stack_ (strings fetched with "c" live there).
constexpr std::size_t data_area_bytes = 1 << 16;
// Highest variable position, and most values in one matrix.
constexpr int max_position = 4096;
constexpr long long max_matrix_values = 1LL << 26;

// A variable at a position; the address handed out is that of header.
struct Variable {
    int header[2] = {0, 0};
    Value value;
};

// The variables and the error state of one running command.
struct Frame {
    int arguments = 0;
    std::map<int, std::unique_ptr<Variable>> positions;
    bool raised = false;
    int error_code = 0;
    std::string error_message;
    int variable_reads = 0;
};

struct Interface {
    int (*entry)() = nullptr;
    int fin = 0;
};

struct State {
    std::vector<std::unique_ptr<Frame>> frames;  // innermost last
    host_api_context context = {nullptr};
    std::vector<std::shared_ptr<const Function>> functions;  // reference k: [k-1]
    std::vector<std::pair<std::string, host_entry_point>> links;
    std::vector<std::string> lookups;
    std::vector<FunctionCallRecord> function_calls;
    std::deque<std::string> messages;  // texts of error records
    std::string last_function_message;
    std::size_t data_used = 0;
    int allocation_countdown = 0;
    std::map<std::string, Interface> commands;
    std::vector<void *> libraries;
};

// The live host's state, or null.
State *state();
void set_state(State *s);

// The innermost running command, or null.
Frame *current_frame();

// The variable at position in the current frame, or null (counts as a
// read of a position).
Variable *variable_at(int position);

// Raises an error for the current command; the first one raised stays.
void raise(int code, const std::string &message);

// An error record carrying one message (kept by the host until the
// outermost command ends), and the record of success.
host_error_record error_record(int code, const std::string &message);
host_error_record no_error();

// A fresh real matrix for position in the current frame; null and an
// error record when the position or the size is refused.
std::unique_ptr<Variable> new_variable(int position, int rows, int cols,
                                       const char *caller, host_error_record *err);

// Puts var at position in the current frame, freeing what was there.
Variable *place(int position, std::unique_ptr<Variable> var);

}  // namespace standalone::detail

#endif
