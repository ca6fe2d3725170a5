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

// Every form that reaches operator delete is replaced too (GoogleTest
// 1.15 allocates with the nothrow form): memory from the runtime's own
// operator new must not be freed here, nor ours there.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    ++count;
    return std::malloc(size ? size : 1);
}

void *operator new[](std::size_t size)
{
    return ::operator new(size);
}

void *operator new[](std::size_t size, const std::nothrow_t &tag) noexcept
{
    return ::operator new(size, tag);
}

void operator delete(void *p) noexcept
{
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}

void operator delete[](void *p) noexcept
{
    std::free(p);
}

void operator delete[](void *p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    std::free(p);
}
