// Compiled functions that the user has linked into Scilab with link().
#include <cstdlib>

#include "scilab_host.h"

using namespace scilab_host;

extern "C" int SearchInDynLinks(const char *name, host_entry_point *entry)
{
    try {
        settle();
        std::wstring wide = widen(name != nullptr ? name : "");
        const int position = getEntryPointPosition(&wide[0]);
        if (position < 0)
            return -1;
        const dynlib_ptr found = getEntryPointFromPosition(position);
        if (found == nullptr)
            return -1;
        *entry = reinterpret_cast<host_entry_point>(found);
        return position;
    } catch (...) {
        return -1;
    }
}
