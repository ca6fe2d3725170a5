// Failing a fuzz target: a message naming the target, then abort(), which
// libFuzzer records as a crash with its input.
#ifndef TAMRI_FUZZ_CHECK_H
#define TAMRI_FUZZ_CHECK_H

#include <cstdio>
#include <cstdlib>

// Each target defines this as its own name.
extern const char *const fuzz_target_name;

[[noreturn]] inline void fail(const char *what)
{
    std::fprintf(stderr, "%s: %s\n", fuzz_target_name, what);
    std::abort();
}

#define CHECK(cond)                          \
    do {                                     \
        if (!(cond))                         \
            fail("check failed: " #cond);    \
    } while (0)

#endif
