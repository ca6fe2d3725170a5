// The toolbox's composition root: the entry that Scilab's addinter calls
// once per command name, and which piece of the toolbox serves each name.
//   cobyla          the classic gateway (scilab/gateway/), run through the
//                   host adaptor (scilab/host/scilab) as command number 1
//                   of its table
//   tamrimin_run  the builtin behind the tamrimin macro (scilab/tamrimin/)
//   tamri_records the multi-start's files, for the tamrimultistart
//                 macros (scilab/tamrimin/)
// Any other name is registered as a command that refuses to run, saying
// it is not a command of this library.
#include <cwchar>

#include "tamrimin_builtin.h"
#include "scilab_host.h"
#include "tamrigate.h"

extern "C" __attribute__((visibility("default"))) int tamri_scilab(wchar_t *name)
{
    if (name == nullptr)
        return 1;
    bool done;
    if (std::wcscmp(name, L"tamrimin_run") == 0)
        done = register_tamrimin_run(name);
    else if (std::wcscmp(name, L"tamri_records") == 0)
        done = register_tamri_records(name);
    else
        done = scilab_host::add_interface_command(name, std::wcscmp(name, L"cobyla") == 0 ? 1 : 0,
                                                  tamrigate_);
    return done ? 0 : 1;
}
