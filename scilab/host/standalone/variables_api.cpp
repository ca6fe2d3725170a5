// The api_scilab calls on variables, and the printing of error records.
#include <algorithm>
#include <string>

#include "host_state.h"

using namespace standalone::detail;

namespace {

bool context_ok(void *ctx) { return state() != nullptr && ctx == &state()->context; }

host_error_record bad_context(const char *caller)
{
    return error_record(1, std::string(caller) + ": invalid API context");
}

// The variable whose address was handed out, in the current frame.
Variable *variable_with_address(const int *address)
{
    Frame *frame = current_frame();
    if (frame == nullptr || address == nullptr)
        return nullptr;
    for (auto &entry : frame->positions)
        if (entry.second->header == address)
            return entry.second.get();
    return nullptr;
}

int type_code(const standalone::Value &v)
{
    switch (v.kind) {
    case standalone::Value::Kind::real:
        return HOST_TYPE_REAL_MATRIX;
    case standalone::Value::Kind::string:
        return HOST_TYPE_STRING;
    case standalone::Value::Kind::function:
        return HOST_TYPE_FUNCTION;
    }
    return 0;
}

}  // namespace

HOST_EXPORT host_error_record getVarAddressFromPosition(void *ctx, int position,
                                                        int **address)
{
    if (!context_ok(ctx))
        return bad_context("getVarAddressFromPosition");
    Variable *var = variable_at(position);
    if (var == nullptr)
        return error_record(2, "getVarAddressFromPosition: no variable at position " +
                                   std::to_string(position));
    *address = var->header;
    return no_error();
}

HOST_EXPORT host_error_record getVarType(void *ctx, int *address, int *type)
{
    if (!context_ok(ctx))
        return bad_context("getVarType");
    Variable *var = variable_with_address(address);
    if (var == nullptr)
        return error_record(3, "getVarType: invalid variable address");
    *type = type_code(var->value);
    return no_error();
}

HOST_EXPORT host_error_record getMatrixOfDouble(void *ctx, int *address, int *rows,
                                                int *cols, double **values)
{
    if (!context_ok(ctx))
        return bad_context("getMatrixOfDouble");
    Variable *var = variable_with_address(address);
    if (var == nullptr)
        return error_record(3, "getMatrixOfDouble: invalid variable address");
    if (var->value.kind != standalone::Value::Kind::real)
        return error_record(4, "getMatrixOfDouble: the variable is not a real matrix");
    *rows = var->value.rows;
    *cols = var->value.cols;
    *values = var->value.values.data();
    return no_error();
}

HOST_EXPORT host_error_record allocMatrixOfDouble(void *ctx, int position, int rows,
                                                  int cols, double **values)
{
    if (!context_ok(ctx))
        return bad_context("allocMatrixOfDouble");
    host_error_record err;
    auto var = new_variable(position, rows, cols, "allocMatrixOfDouble", &err);
    if (var != nullptr)
        *values = place(position, std::move(var))->value.values.data();
    return err;
}

HOST_EXPORT host_error_record createMatrixOfDouble(void *ctx, int position, int rows,
                                                   int cols, const double *values)
{
    if (!context_ok(ctx))
        return bad_context("createMatrixOfDouble");
    host_error_record err;
    auto var = new_variable(position, rows, cols, "createMatrixOfDouble", &err);
    if (var != nullptr) {
        // Copied before placing: the values may be those of the variable
        // that the new one replaces.
        std::copy(values, values + var->value.values.size(), var->value.values.begin());
        place(position, std::move(var));
    }
    return err;
}

HOST_EXPORT int printError(host_error_record *record, int last_only)
{
    if (record == nullptr || record->code == 0)
        return 0;
    const int count = std::min(record->message_count, HOST_ERROR_MESSAGES);
    for (int k = last_only ? count - 1 : 0; k >= 0 && k < count; ++k)
        if (record->messages[k] != nullptr)
            sciprint("%s\n", record->messages[k]);
    return 0;
}
