// What differs between the Scilab releases that this adaptor is built
// against (6.1 and 2024.1): one function per difference, each chosen in
// scilab_version_seam.cpp by Scilab's own version.h. Nothing outside this
// seam knows which release it runs in.
#ifndef TAMRI_SCILAB_VERSION_SEAM_H
#define TAMRI_SCILAB_VERSION_SEAM_H

#include <string>

namespace scilab_host {

// Makes text (UTF-8, line end included) the interpreter's last error,
// with code; a builtin that then returns an error raises it. Unlike
// Scierror, the text has no length limit.
void set_last_error(int code, const std::string &text);

}  // namespace scilab_host

#endif
