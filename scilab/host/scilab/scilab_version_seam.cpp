// The one place that tells the Scilab releases apart.
#include "scilab_version_seam.h"

#include "scilab_calls.h"
#include "scilab_types.h"

#pragma GCC visibility push(default)
#include "version.h"
#pragma GCC visibility pop

#if !defined(SCI_VERSION_MAJOR)
#error "Scilab's version.h does not define SCI_VERSION_MAJOR"
#endif

namespace scilab_host {

void set_last_error(int code, const std::string &text)
{
    const std::wstring wide = widen(text);
#if SCI_VERSION_MAJOR >= 2024
    // In 2024 the interpreter fills in the error's line and function
    // itself: the call takes the number and the text.
    setLastError(code, wide.c_str());
#else
    setLastError(code, wide.c_str(), 0, nullptr);
#endif
}

}  // namespace scilab_host
