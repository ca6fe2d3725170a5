// Raising errors, and the checks of argument and output counts.
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "host_state.h"

using namespace standalone::detail;

namespace {

std::string formatted(const char *fmt, va_list args)
{
    va_list again;
    va_copy(again, args);
    const int len = std::vsnprintf(nullptr, 0, fmt, args);
    std::string text;
    if (len > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(len) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), fmt, again);
        text.assign(buffer.data(), static_cast<std::size_t>(len));
    }
    va_end(again);
    return text;
}

// The interpreter's wording for a count outside min..max.
int check_count(const char *what, char *fname, int *min, int *max,
                unsigned long fname_len, int count)
{
    if (*min <= count && count <= *max)
        return 1;
    // Takes exactly fname_len bytes, so the name needs no NUL, but the length must not exceed what
    // fname holds.
    const std::string name(fname, fname_len);
    const std::string expected = *min == *max
        ? std::to_string(*min)
        : std::to_string(*min) + " to " + std::to_string(*max);
    raise(77, name + ": Wrong number of " + what + " arguments: " + expected + " expected.\n");
    return 0;
}

}  // namespace

HOST_EXPORT int error_(int *code)
{
    // The caller supplies a code alone, so no message text goes with it.
    raise(*code, "");
    return 0;
}

HOST_EXPORT int Scierror(int code, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string message = formatted(fmt, args);
    va_end(args);
    raise(code, message);
    return static_cast<int>(message.size());
}

HOST_EXPORT int checkrhs_(char *fname, int *min, int *max, unsigned long fname_len)
{
    return check_count("input", fname, min, max, fname_len, com_.Rhs);
}

HOST_EXPORT int checklhs_(char *fname, int *min, int *max, unsigned long fname_len)
{
    // Tests the number of outputs asked for, held in com_.Lhs, so com_ must already describe the
    // running command.
    return check_count("output", fname, min, max, fname_len, com_.Lhs);
}
