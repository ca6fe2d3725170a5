// Calling a user's Scilab function from inside a command.
//
// The interpreter records each call it makes on its call stack (the
// "where" list) and, when an error is raised, copies that list into the
// traceback it prints. A command that simply calls Callable::call leaves
// itself on top of the list and puts nothing there for the function, so
// an error at line 5 of the user's function is reported as "at line 5 of
// function cobyla". call_directly puts the function in the command's
// place for the time of the call, as a direct call from the same line of
// the caller would, and gives the command its place back afterwards,
// whatever the function did.
//
// call_function (scilab_calls.h), through which every command of the
// module runs a user's function, calls it.
#ifndef TAMRI_SCILAB_DIRECT_CALL_H
#define TAMRI_SCILAB_DIRECT_CALL_H

#include "scilab_types.h"

namespace scilab_host {

// function->call(in, opt, lhs, out) with the call stack of a direct call.
// What the call throws passes through unchanged.
types::Callable::ReturnValue call_directly(types::Callable &function, types::typed_list &in,
                                           types::optional_list &opt, int lhs,
                                           types::typed_list &out);

}  // namespace scilab_host

#endif
