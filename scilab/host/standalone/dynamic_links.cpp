// The compiled functions linked into the host, found by name.
#include <string>

#include "host_state.h"

using namespace standalone::detail;

HOST_EXPORT int SearchInDynLinks(const char *name, host_entry_point *entry)
{
    State *s = state();
    if (s == nullptr)
        return -1;
    s->lookups.emplace_back(name);
    for (std::size_t k = 0; k < s->links.size(); ++k)
        if (s->links[k].first == name) {
            *entry = s->links[k].second;
            return static_cast<int>(k);
        }
    return -1;
}
