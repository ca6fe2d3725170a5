// The old interface's argument calls: the count checks and getrhsvar_.
#include <cstring>

#include "scilab_host.h"

using namespace scilab_host;

namespace {

// Room for one string fetched with type "c" (with its NUL). The gateway
// reads the string before anything else can fetch one, so a nested
// command may reuse the area.
constexpr std::size_t data_area_bytes = 65536;

int check_count(const char *what, int code, const char *fname, const int *min, const int *max,
                unsigned long fname_len, int count)
{
    if (*min <= count && count <= *max)
        return 1;
    const std::string name(fname, strnlen(fname, fname_len));
    if (*min == *max)
        fail(code, format("%s: Wrong number of %s arguments: %d expected.\n", name.c_str(), what,
                          *min));
    else
        fail(code, format("%s: Wrong number of %s arguments: %d to %d expected.\n", name.c_str(),
                          what, *min, *max));
    return 0;
}

int fetch_string(const std::string &name, int position, types::InternalType *var, int *m, int *n,
                 int *l)
{
    if (!var->isString()) {
        fail(999, format("%s: Wrong type for input argument #%d: A string expected.\n",
                         name.c_str(), position));
        return 0;
    }
    types::String *text = var->getAs<types::String>();
    if (text->getSize() != 1) {
        fail(999, format("%s: Wrong size for input argument #%d: A single string expected.\n",
                         name.c_str(), position));
        return 0;
    }
    const std::string bytes = narrow(text->get(0));
    if (bytes.size() + 1 > data_area_bytes) {
        fail(999, format("%s: Wrong size for input argument #%d: at most %d bytes expected.\n",
                         name.c_str(), position, static_cast<int>(data_area_bytes - 1)));
        return 0;
    }
    std::memcpy(stack_, bytes.c_str(), bytes.size() + 1);
    *m = 1;
    *n = static_cast<int>(bytes.size());
    *l = 1;
    return 1;
}

// A function's declared counts; varargin and varargout (reported as -1)
// take the point alone and give the three outputs that are read.
int fetch_function(const std::string &name, int position, types::InternalType *var, int *m,
                   int *n, int *l)
{
    if (!var->isCallable()) {
        fail(999, format("%s: Wrong type for input argument #%d: A function expected.\n",
                         name.c_str(), position));
        return 0;
    }
    types::Callable *function = var->getAs<types::Callable>();
    const int outputs = function->getNbOutputArgument();
    const int inputs = function->getNbInputArgument();
    *m = outputs >= 0 ? outputs : 3;
    *n = inputs >= 0 ? inputs : 1;
    // The reference is the position: the function stays there for the
    // whole command.
    *l = position;
    return 1;
}

}  // namespace

extern "C" {
char stack_[data_area_bytes];
}

extern "C" int checkrhs_(char *fname, int *min, int *max, unsigned long fname_len)
{
    try {
        settle();
        return check_count("input", 77, fname, min, max, fname_len, com_.Rhs);
    } catch (...) {
        fail_out_of_memory();
        return 0;
    }
}

extern "C" int checklhs_(char *fname, int *min, int *max, unsigned long fname_len)
{
    try {
        settle();
        return check_count("output", 78, fname, min, max, fname_len, com_.Lhs);
    } catch (...) {
        fail_out_of_memory();
        return 0;
    }
}

extern "C" int getrhsvar_(int *position, char *type, int *m, int *n, int *l,
                          unsigned long type_len)
{
    try {
        command_frame *frame = current();
        if (frame == nullptr)
            return 0;
        settle();
        const std::string name = command_name();
        types::InternalType *var =
            *position <= frame->arguments ? variable_at(*frame, *position) : nullptr;
        if (var == nullptr) {
            fail(999, format("%s: Can not read input argument #%d.\n", name.c_str(), *position));
            return 0;
        }
        const char code = type_len >= 1 ? type[0] : '\0';
        if (code == 'c')
            return fetch_string(name, *position, var, m, n, l);
        if (code == 'f')
            return fetch_function(name, *position, var, m, n, l);
        fail(999, format("%s: input argument #%d cannot be fetched as type '%c'.\n", name.c_str(),
                         *position, code));
        return 0;
    } catch (...) {
        fail_out_of_memory();
        return 0;
    }
}
