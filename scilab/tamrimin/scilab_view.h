// Scilab's values as the front end reads them (value_view): real and
// complex matrices through a pointer to Scilab's own data, integers and
// booleans converted exactly, strings in UTF-8, a list's entries and a
// struct's fields in their order, a function as its Callable.
#ifndef TAMRI_TAMRIMIN_SCILAB_VIEW_H
#define TAMRI_TAMRIMIN_SCILAB_VIEW_H

#include "scilab_api.h"
#include "value_view.h"

tamri_frontend::value_view scilab_view(types::InternalType *v);

// The Callable a function view stands for.
inline types::Callable *callable_of(const void *handle)
{
    return static_cast<types::Callable *>(const_cast<void *>(handle));
}

// The Scilab value of an opaque handle (a list's entry given as an extra
// argument).
inline types::InternalType *value_of(const void *handle)
{
    return static_cast<types::InternalType *>(const_cast<void *>(handle));
}

#endif
