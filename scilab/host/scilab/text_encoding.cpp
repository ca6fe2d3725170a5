// UTF-8 text and the interpreter's wide strings, converted by the
// interpreter's own routines. Those open an iconv converter for every
// string, which costs more than a cheap evaluation; ASCII text, the
// usual case (option names, messages), is the same in both and is copied
// (a NUL, where the interpreter's routines stop, goes to them).
#include <cstdlib>

#include "scilab_host.h"

namespace scilab_host {

std::string narrow(const std::wstring &text)
{
    std::string result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        if (c <= 0 || c >= 0x80) {
            result.clear();
            break;
        }
        result.push_back(static_cast<char>(c));
    }
    if (result.size() == text.size())
        return result;
    char *converted = wide_string_to_UTF8(text.c_str());
    if (converted == nullptr)
        return std::string();
    result = converted;
    std::free(converted);
    return result;
}

std::wstring widen(const std::string &text)
{
    std::wstring result;
    result.reserve(text.size());
    for (char c : text) {
        if (c == 0 || static_cast<unsigned char>(c) >= 0x80) {
            result.clear();
            break;
        }
        result.push_back(static_cast<wchar_t>(c));
    }
    if (result.size() == text.size())
        return result;
    wchar_t *converted = to_wide_string(text.c_str());
    if (converted == nullptr)
        return std::wstring();
    result = converted;
    std::free(converted);
    return result;
}

}  // namespace scilab_host
