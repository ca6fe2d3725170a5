// The api_scilab calls on variables, on the frame of the running command.
// Scilab 6.1 exports calls of these names too; ours stay inside the
// module, since the context they take is the one our entry hands out.
#include "scilab_host.h"

using namespace scilab_host;

namespace {

// The running command's frame, when ctx is the context it handed out.
command_frame *frame_for(void *ctx)
{
    command_frame *frame = current();
    if (frame == nullptr || ctx == nullptr || ctx != static_cast<void *>(pvApiCtx))
        return nullptr;
    return frame;
}

host_error_record no_command()
{
    return error_record("no command is running: the API context is not valid.");
}

// The interpreter's type codes (those of type()).
int type_code(types::InternalType *var)
{
    if (var->isDouble())
        return 1;
    if (var->isPoly())
        return 2;
    if (var->isBool())
        return 4;
    if (var->isSparse())
        return 5;
    if (var->isSparseBool())
        return 6;
    if (var->isInt())
        return 8;
    if (var->isHandle())
        return 9;
    if (var->isString())
        return 10;
    if (var->isMacro() || var->isMacroFile())
        return 13;
    if (var->isLibrary())
        return 14;
    if (var->isTList())
        return 16;
    if (var->isMList() || var->isStruct() || var->isCell())
        return 17;
    if (var->isList())
        return 15;
    if (var->isPointer())
        return 128;
    if (var->isImplicitList())
        return 129;
    if (var->isFunction())
        return 130;
    return 0;
}

// What a message calls the variable at position.
std::string described(const command_frame &frame, int position)
{
    if (position <= frame.arguments)
        return format("input argument #%d", position);
    return format("the variable at position %d", position);
}

// A new real matrix at position, rows x cols, its storage in *values.
host_error_record make_matrix(void *ctx, int position, int rows, int cols, double **values)
{
    command_frame *frame = frame_for(ctx);
    if (frame == nullptr)
        return no_command();
    settle();
    const std::string name = command_name();
    if (position <= frame->arguments)
        return error_record(format("%s: position %d holds input argument #%d: no variable can be made there.",
                                   name.c_str(), position, position));
    if (rows < 0 || cols < 0)
        return error_record(format("%s: Wrong size for a new matrix: %d x %d.", name.c_str(), rows, cols));
    types::Double *matrix = nullptr;
    try {
        double *data = nullptr;
        matrix = new types::Double(rows, cols, &data);
        if (!place(*frame, position, matrix)) {
            delete matrix;
            return error_record(format("%s: no variable can be made at position %d.", name.c_str(), position));
        }
        *values = data;
        return no_error();
    } catch (...) {
        delete matrix;
        return out_of_memory_record();
    }
}

}  // namespace

extern "C" host_error_record getVarAddressFromPosition(void *ctx, int position, int **address)
{
    try {
        command_frame *frame = frame_for(ctx);
        if (frame == nullptr)
            return no_command();
        settle();
        const std::string name = command_name();
        if (position > frame->readable && position <= frame->arguments)
            return error_record(format("%s: Can not read input argument #%d.", name.c_str(), position));
        int *found = address_of(*frame, position);
        if (found == nullptr)
            return error_record(format("%s: no variable at position %d.", name.c_str(), position));
        *address = found;
        return no_error();
    } catch (...) {
        return out_of_memory_record();
    }
}

extern "C" host_error_record getVarType(void *ctx, int *address, int *type)
{
    try {
        command_frame *frame = frame_for(ctx);
        if (frame == nullptr)
            return no_command();
        settle();
        types::InternalType *var = variable_at(*frame, position_of(*frame, address));
        if (var == nullptr)
            return error_record(format("%s: invalid variable address.", command_name().c_str()));
        *type = type_code(var);
        return no_error();
    } catch (...) {
        return out_of_memory_record();
    }
}

extern "C" host_error_record getMatrixOfDouble(void *ctx, int *address, int *rows, int *cols,
                                               double **values)
{
    try {
        command_frame *frame = frame_for(ctx);
        if (frame == nullptr)
            return no_command();
        settle();
        const int position = position_of(*frame, address);
        types::InternalType *var = variable_at(*frame, position);
        const std::string name = command_name();
        if (var == nullptr)
            return error_record(format("%s: invalid variable address.", name.c_str()));
        // A real matrix: no complex part, two dimensions, not eye().
        types::Double *matrix = var->isDouble() ? var->getAs<types::Double>() : nullptr;
        if (matrix == nullptr || matrix->isComplex() || matrix->getDims() != 2 ||
            matrix->isIdentity())
            return error_record(format("%s: Wrong type for %s: A real matrix expected.",
                                       name.c_str(), described(*frame, position).c_str()));
        // Arguments reach the command as the interpreter's copies of the
        // caller's variables (WrapFunction clones them), so writing
        // through these values never changes the caller's variable.
        *rows = matrix->getRows();
        *cols = matrix->getCols();
        *values = matrix->getReal();
        return no_error();
    } catch (...) {
        return out_of_memory_record();
    }
}

extern "C" host_error_record allocMatrixOfDouble(void *ctx, int position, int rows, int cols,
                                                 double **values)
{
    try {
        return make_matrix(ctx, position, rows, cols, values);
    } catch (...) {
        return out_of_memory_record();
    }
}

extern "C" host_error_record createMatrixOfDouble(void *ctx, int position, int rows, int cols,
                                                  const double *values)
{
    try {
        double *data = nullptr;
        const host_error_record record = make_matrix(ctx, position, rows, cols, &data);
        if (record.code == 0 && values != nullptr) {
            const long long count = static_cast<long long>(rows) * cols;
            for (long long i = 0; i < count; ++i)
                data[i] = values[i];
        }
        return record;
    } catch (...) {
        return out_of_memory_record();
    }
}
