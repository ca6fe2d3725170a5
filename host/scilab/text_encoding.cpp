// UTF-8 text and the interpreter's wide strings, converted by the
// interpreter's own routines.
#include <cstdlib>

#include "scilab_host.h"

namespace scilab_host {

std::string narrow(const std::wstring &text)
{
    char *converted = wide_string_to_UTF8(text.c_str());
    if (converted == nullptr)
        return std::string();
    std::string result(converted);
    std::free(converted);
    return result;
}

std::wstring widen(const std::string &text)
{
    wchar_t *converted = to_wide_string(text.c_str());
    if (converted == nullptr)
        return std::wstring();
    std::wstring result(converted);
    std::free(converted);
    return result;
}

}  // namespace scilab_host
