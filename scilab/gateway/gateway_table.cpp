// The interface entry that the host calls, and the table it dispatches
// through: row k serves the command number Fin = k.
#include "gateway_internal.h"
#include "host_api.h"

namespace {

struct gateway_row {
    int (*wrapper)(char *fname, GatefuncS function);
    GatefuncS function;
    char *name;
};

// The host's calls take the name as char *, so it lives in writable
// storage rather than in a literal.
char cobyla_name[] = "cobyla";

const gateway_row gateway_table[] = {
    {sci_gateway, sci_cobyla, cobyla_name},
};

constexpr int gateway_rows = sizeof gateway_table / sizeof gateway_table[0];

}  // namespace

extern "C" TAMRIGATE_API int tamrigate_(void)
{
    if (com_.Rhs < 0)
        com_.Rhs = 0;
    // The host only asks for rows that exist; anything else is ignored
    // rather than read past the table.
    if (com_.Fin < 1 || com_.Fin > gateway_rows)
        return 0;
    const gateway_row &row = gateway_table[com_.Fin - 1];
    if (row.wrapper == nullptr)
        return 0;
    pvApiCtx->command_name = row.name;
    row.wrapper(row.name, row.function);
    return 0;
}
