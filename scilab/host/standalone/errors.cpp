// Raising errors, and the checks of argument and output counts.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "format_text.h"
#include "host_state.h"

using namespace standalone::detail;

namespace {

// The interpreter's wording for a count outside min..max.
int check_count(const char *what, char *fname, int *min, int *max,
                unsigned long fname_len, int count)
{
    if (*min <= count && count <= *max)
        return 1;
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
    raise(*code, "");
    return 0;
}

HOST_EXPORT int Scierror(int code, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    const std::string message = format_text(fmt, args);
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
    return check_count("output", fname, min, max, fname_len, com_.Lhs);
}
