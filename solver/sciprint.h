// The host's console: printf semantics, nothing added, result ignored.
// Inside the interpreter the host supplies it; elsewhere the console
// library of host/console does.
#ifndef TAMRI_SCIPRINT_H
#define TAMRI_SCIPRINT_H

#ifdef __cplusplus
extern "C" {
#endif

void sciprint(const char *fmt, ...);

#ifdef __cplusplus
}
#endif

#endif
