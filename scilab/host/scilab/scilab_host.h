// The Scilab back end of the host interface (Scilab 6.1 and 2024.1):
// what its files share.
//
// Scilab runs each call of the command as a stack-style gateway function
// and hands it a types::GatewayStruct. One command_frame lives for that
// call: it owns the variables made at positions past the arguments, holds
// the console text that may still turn out to report a failure, and keeps
// the failure itself until the command ends, when it becomes the Scilab
// error that the command raises. A cobyla call made from inside the
// user's function opens a frame of its own and gives the outer one back.
#ifndef TAMRI_SCILAB_HOST_H
#define TAMRI_SCILAB_HOST_H

#include <cstdarg>
#include <map>
#include <string>

#include "host_api.h"
#include "scilab_calls.h"
#include "scilab_types.h"
#include "scilab_version_seam.h"

namespace scilab_host {

// One variable position. The address that getVarAddressFromPosition
// hands out is &id, which stays put while the frame lives (map nodes
// never move); id is the position itself.
struct slot {
    int id = 0;
    types::InternalType *var = nullptr;  // a made variable, held with one
                                         // reference; null for arguments
};

struct command_frame {
    types::GatewayStruct *gs = nullptr;
    std::string name;        // the name the command was called by
    int arguments = 0;       // positions 1..arguments belong to the arguments
    int readable = 0;        // of these, 1..readable hold a value
    std::map<int, slot> slots;

    // Console text printed since the last host call: it goes to the
    // console at the next call, or becomes the error's message (when
    // error_ follows it, or the command ends without its outputs).
    std::string held;
    bool failed = false;
    int error_code = 0;
    std::string error_text;  // the message of the error the command raises
    bool aborted = false;    // the user's function was aborted

    // What the enclosing command (if any) had; given back at the end.
    host_com outer_com{};
    host_intersci outer_intersci{};
    host_api_context *outer_ctx = nullptr;
    command_frame *outer = nullptr;
};

// The frame of the running command, or null between commands.
command_frame *current();

// Opens the frame of a command that the interpreter runs with gs (Fin is
// the command's number in the gateway table), and closes it: close()
// hands the outputs to the interpreter or raises the command's error,
// then gives the enclosing command its state back.
void open(command_frame &frame, types::GatewayStruct *gs, const char *name, int fin);
void close(command_frame &frame);
// Gives the enclosing command its state back after open() or close()
// failed half-way (for want of memory); raises nothing.
void abandon(command_frame &frame) noexcept;

// The variable at position (an argument or a made one), or null.
types::InternalType *variable_at(const command_frame &frame, int position);

// Stores var at a position past the arguments, releasing what was there.
// false (var untouched) when position is not such a position.
bool place(command_frame &frame, int position, types::InternalType *var);

// The address of the variable at position, and the position behind an
// address handed out by this frame (0 when it is none of them).
int *address_of(command_frame &frame, int position);
int position_of(const command_frame &frame, const int *address);

// Console text from the gateway or the solver: held, or part of the
// error text once the command has failed.
void print(const std::string &text);

// Sends the held text to the console (nothing once the command failed).
// Every host call that is not itself a report of failure does this
// first, so text keeps its order with what the interpreter prints.
void settle();

// The command fails with code and message: held text goes to the console
// first, and any text printed later is added to the message.
void fail(int code, const std::string &message);

// The command fails for want of memory; allocates nothing itself.
void fail_out_of_memory() noexcept;

// Writes text to the interpreter's console.
void console_write(const std::string &text);

// The name that messages use for the running command.
std::string command_name();

// An error record with code 999 and the one message text (kept in a
// small ring owned by the host, valid for the next few records).
host_error_record error_record(const std::string &text);
host_error_record no_error();
// The record for a failed allocation; makes none itself.
host_error_record out_of_memory_record();

// printf into a string.
std::string format(const char *fmt, va_list args);
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Registers the Scilab command `name`, whose every call runs `entry`, the
// interface entry of a gateway built against host_api.h, with Fin = fin
// (0: the command is refused when called). false when it could not be
// registered.
bool add_interface_command(const wchar_t *name, int fin, int (*entry)(void));

}  // namespace scilab_host

#endif
