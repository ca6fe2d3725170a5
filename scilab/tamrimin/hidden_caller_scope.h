// Scilab lets a function read the variables of every function that called
// it, so the user's functions, run while the macro tamrimin waits for its
// builtin, would find the macro's locals (fun, x0, A, n, ...) before the
// session's own: a constraint calling the session's `fun` would get
// tamrimin's argument instead. For the time of a run the builtin takes its
// caller's variables out of the interpreter's context and puts them back
// afterwards, whatever happened, so that the user's functions see what the
// session sees, as if called from the console.
#ifndef TAMRI_TAMRIMIN_HIDDEN_CALLER_SCOPE_H
#define TAMRI_TAMRIMIN_HIDDEN_CALLER_SCOPE_H

#include <utility>
#include <vector>

#include "scilab_api.h"

class hidden_caller_scope {
public:
    // Hides the variables of the scope that called the builtin, unless that
    // scope is the console's (a direct call hides nothing of the session).
    hidden_caller_scope();
    ~hidden_caller_scope();
    hidden_caller_scope(const hidden_caller_scope &) = delete;
    hidden_caller_scope &operator=(const hidden_caller_scope &) = delete;

private:
    std::vector<std::pair<symbol::Variable *, types::InternalType *>> hidden_;
};

#endif
