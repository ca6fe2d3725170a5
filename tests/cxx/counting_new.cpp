// Replaces the global operator new with one that counts its calls, so a
// test can tell whether code allocates between two points.
#include "counting_new.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long> count{0};

}  // namespace

long counting_new::allocations()
{
    return count.load();
}

void *operator new(std::size_t size)
{
    ++count;
    if (void *p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}
