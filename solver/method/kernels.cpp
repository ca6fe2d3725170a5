// Picks the kernel set once per process: the AVX2 set where it is compiled
// in and the processor (and the operating system, which must save the
// wide registers) supports it, the plain set everywhere else.
#include <atomic>

#include "kernels.h"

namespace tamri {

namespace {

const kernel_set *set_of(kernel_path path)
{
    return path == kernel_path::avx2 ? avx2_kernels : &plain_kernels;
}

bool cpu_has_avx2()
{
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

const kernel_set *best_set()
{
    if (avx2_kernels != nullptr && cpu_has_avx2())
        return avx2_kernels;
    return &plain_kernels;
}

// Null until the first run asks; any thread that races there stores the
// same set.
std::atomic<const kernel_set *> chosen{nullptr};

}  // namespace

const kernel_set &kernels()
{
    const kernel_set *set = chosen.load(std::memory_order_acquire);
    if (set == nullptr) {
        set = best_set();
        chosen.store(set, std::memory_order_release);
    }
    return *set;
}

bool kernel_path_supported(kernel_path path)
{
    if (path == kernel_path::plain)
        return true;
    return avx2_kernels != nullptr && cpu_has_avx2();
}

bool use_kernel_path(kernel_path path)
{
    if (!kernel_path_supported(path))
        return false;
    chosen.store(set_of(path), std::memory_order_release);
    return true;
}

kernel_path current_kernel_path()
{
    return &kernels() == avx2_kernels ? kernel_path::avx2 : kernel_path::plain;
}

}  // namespace tamri
