// printf-style formatting into a std::string, shared by the back ends.
// Console lines are short: one pass into a stack buffer covers them, and
// only longer text is formatted a second time at its full length.
#ifndef TAMRI_FORMAT_TEXT_H
#define TAMRI_FORMAT_TEXT_H

#include <cstdarg>
#include <cstdio>
#include <string>

inline std::string format_text(const char *fmt, va_list args)
{
    va_list again;
    va_copy(again, args);
    char small[512];
    const int len = std::vsnprintf(small, sizeof small, fmt, args);
    std::string text;
    if (len > 0 && static_cast<std::size_t>(len) < sizeof small) {
        text.assign(small, static_cast<std::size_t>(len));
    } else if (len > 0) {
        text.resize(static_cast<std::size_t>(len));
        std::vsnprintf(&text[0], text.size() + 1, fmt, again);
    }
    va_end(again);
    return text;
}

#endif
