// What a command built directly on the Scilab API shares with this
// adaptor: running a Scilab function without letting the interpreter's
// exceptions through, and the conversions of text.
#ifndef TAMRI_SCILAB_CALLS_H
#define TAMRI_SCILAB_CALLS_H

#include <string>

#include "scilab_types.h"

namespace scilab_host {

// How a call of a Scilab function ended.
struct call_end {
    bool ok = false;
    bool aborted = false;   // the function was aborted (abort, or an interrupt)
    std::string message;    // why it failed, without line ends
};

// Calls function(in) for lhs outputs, which land in out (the caller
// releases them). Whatever the function does wrong (an error, an output
// it never assigned, an abort) comes back as a failed call_end, with the
// interpreter's error state cleared: no exception leaves here. The call
// stack is the one of a direct call of function (direct_call.h), so the
// traceback of an error that nothing catches names function, its line
// and its file.
call_end call_function(types::Callable *function, types::typed_list &in, int lhs,
                       types::typed_list &out);

// UTF-8 and the interpreter's wide strings.
std::string narrow(const std::wstring &text);
std::wstring widen(const std::string &text);

}  // namespace scilab_host

#endif
