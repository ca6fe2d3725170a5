// tamri_version(): the version of the headers the library was built with.
#include "tamri/cobyla.h"

#define TAMRI_TEXT(x) #x
#define TAMRI_VERSION_TEXT(major, minor, patch) \
    TAMRI_TEXT(major) "." TAMRI_TEXT(minor) "." TAMRI_TEXT(patch)

extern "C" COBYLA_API const char *tamri_version(void)
{
    return TAMRI_VERSION_TEXT(TAMRI_VERSION_MAJOR, TAMRI_VERSION_MINOR, TAMRI_VERSION_PATCH);
}
