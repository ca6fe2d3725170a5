// The parts of Scilab that this back end is built on. Its classes are
// seen with default visibility, so that their type information is the
// interpreter's own and its exceptions are caught here as its types.
#ifndef TAMRI_SCILAB_TYPES_H
#define TAMRI_SCILAB_TYPES_H

#pragma GCC visibility push(default)

#include "callable.hxx"
#include "configvariable.hxx"
#include "double.hxx"
#include "gatewaystruct.hxx"
#include "internal.hxx"
#include "scilabexception.hxx"
#include "string.hxx"

extern "C" {
#include "c_gateway_prototype.h"
#include "addfunction.h"
#include "charEncoding.h"
#include "configvariable_interface.h"
#include "lasterror.h"
}

// The interpreter's console writer (scilabWrite.hxx, which sciprint
// ends in); declared here rather than through that header, which pulls in
// a build-time export macro.
extern "C" void scilabForcedWrite(const char *text);

#pragma GCC visibility pop

#endif
