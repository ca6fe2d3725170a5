// Resolution of a compiled evaluation function by name: the library's
// own table first, then what the user has linked into the host.
#include <cstring>

#include "gateway_internal.h"
#include "host_api.h"

extern "C" {

const compiled_fn_entry compiled_fn_table[] = {
    {nullptr, nullptr},
};

void not_found_fn(void) {}

cobyla_eval_fn find_compiled_fn(const char *name, int *not_found,
                                const compiled_fn_entry *table)
{
    char wanted[64];
    std::size_t len = 0;
    while (len < sizeof wanted - 1 && name[len] != '\0') {
        wanted[len] = name[len];
        ++len;
    }
    wanted[len] = '\0';
    // "name more words" names name.
    if (char *blank = std::strchr(wanted, ' '))
        *blank = '\0';

    // strcmp compares as unsigned bytes, the table's order; the walk
    // stops at the first name that sorts after the wanted one.
    for (const compiled_fn_entry *row = table; row->name != nullptr; ++row) {
        const int order = std::strcmp(wanted, row->name);
        if (order == 0) {
            *not_found = 0;
            return row->entry;
        }
        if (order < 0)
            break;
    }

    host_entry_point linked = nullptr;
    if (SearchInDynLinks(wanted, &linked) >= 0) {
        *not_found = 0;
        // A linked evaluation function has the callback's signature; the
        // host keeps it as a generic entry point.
        return reinterpret_cast<cobyla_eval_fn>(linked);
    }
    *not_found = 1;
    return reinterpret_cast<cobyla_eval_fn>(not_found_fn);
}

}  // extern "C"
