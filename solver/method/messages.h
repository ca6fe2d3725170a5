// The solver's console: every text it prints goes to the caller's sink,
// one call per piece, formatted here.
#ifndef TAMRI_MESSAGES_H
#define TAMRI_MESSAGES_H

#include "tamri/cobyla.h"

namespace tamri {

struct message_sink {
    tamri_message_fn fn;  // never null once a run has started
    void *data;
};

// The sink that cobyla() uses, and a null fn stands for: stdout.
void write_to_stdout(const char *text, void *unused);

// The sink of a caller's choice, stdout when fn is null.
message_sink sink_or_stdout(tamri_message_fn fn, void *data);

// Formats as printf does into a buffer on the stack (nothing is
// allocated) and hands the text to the sink.
void say(const message_sink &sink, const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// A refusal of a method's entry: "<method>: <the code's text>." on the
// settings' sink at verbosity >= 1, the outcome of a run that made no
// evaluation; returns code.
int refuse_run(const tamri_settings &settings, int code, tamri_outcome *outcome,
               const char *method);

}  // namespace tamri

#endif
