// The parts of Scilab that tamrimin's builtin uses, beside those
// that the host adaptor's headers bring.
#ifndef TAMRI_TAMRIMIN_SCILAB_API_H
#define TAMRI_TAMRIMIN_SCILAB_API_H

#include "scilab_calls.h"
#include "scilab_version_seam.h"

#pragma GCC visibility push(default)
#include "bool.hxx"
#include "context.hxx"
#include "function.hxx"
#include "list.hxx"
#include "struct.hxx"
#pragma GCC visibility pop

#endif
