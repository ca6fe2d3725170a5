// Linked into a second build of the differential tests: the whole suite
// runs on the plain kernels, whatever the processor offers.
#include <cstdlib>

#include "method/kernels.h"

// The library's internals under test.
using namespace tamri;

namespace {

const bool forced = [] {
    if (!use_kernel_path(kernel_path::plain))
        std::abort();
    return true;
}();

}  // namespace
