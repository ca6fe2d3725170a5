#include "console.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Per thread, so that concurrent solver runs in one test binary each
// capture their own messages.
thread_local bool capturing = false;
thread_local std::string captured;

}  // namespace


namespace console {

void capture_begin()
{
    captured.clear();
    capturing = true;
}

std::string capture_end()
{
    capturing = false;
    std::string out;
    out.swap(captured);
    return out;
}

void print_text(const char *text, void *)
{
    if (capturing)
        captured.append(text);
    else
        std::fputs(text, stdout);
}

}  // namespace console

extern "C" __attribute__((visibility("default"))) void sciprint(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    if (!capturing) {
        std::vfprintf(stdout, fmt, args);
        va_end(args);
        return;
    }
    va_list again;
    va_copy(again, args);
    char small[256];
    int len = std::vsnprintf(small, sizeof small, fmt, args);
    if (len >= 0 && static_cast<size_t>(len) < sizeof small) {
        captured.append(small, static_cast<size_t>(len));
    } else if (len >= 0) {
        std::vector<char> big(static_cast<size_t>(len) + 1);
        std::vsnprintf(big.data(), big.size(), fmt, again);
        captured.append(big.data(), static_cast<size_t>(len));
    }
    va_end(again);
    va_end(args);
}
