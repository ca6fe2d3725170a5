// Turns a function argument into the solver's evaluation callback.
#include "gateway_internal.h"
#include "host_api.h"

namespace {

char type_string[] = "c";
char type_function[] = "f";

cobyla_eval_fn resolve_name(int position, const compiled_fn_entry *table)
{
    int rows = 0, length = 0, location = 0;
    if (!getrhsvar_(&position, type_string, &rows, &length, &location, 1))
        return nullptr;
    int not_found = 0;
    const cobyla_eval_fn entry =
        find_compiled_fn(stack_ + (location - 1), &not_found, table);
    if (not_found == 1) {
        int code = 999;
        error_(&code);
        return nullptr;
    }
    return entry;
}

}  // namespace

extern "C" TAMRIGATE_API cobyla_eval_fn
GetFunctionPtr(const char *name, int position, const compiled_fn_entry *table,
               cobyla_eval_fn interpreter_fn, int *fn_ref, int *lhs, int *rhs)
{
    // Error records not examined: an unreadable argument has no type and
    // ends in the wrong-type branch.
    int *address = nullptr;
    int type = 0;
    getVarAddressFromPosition(pvApiCtx, position, &address);
    getVarType(pvApiCtx, address, &type);

    if (type == HOST_TYPE_STRING)
        return resolve_name(position, table);
    if (type == HOST_TYPE_FUNCTION) {
        if (!getrhsvar_(&position, type_function, lhs, rhs, fn_ref, 1))
            return nullptr;
        return interpreter_fn;
    }
    sciprint("Wrong parameter in %s ! (number %d)\r\n", name, position);
    int code = 999;
    error_(&code);
    return nullptr;
}
