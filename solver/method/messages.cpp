#include "messages.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace tamri {

void write_to_stdout(const char *text, void *)
{
    std::fputs(text, stdout);
}

message_sink sink_or_stdout(tamri_message_fn fn, void *data)
{
    if (fn == nullptr)
        return message_sink{write_to_stdout, nullptr};
    return message_sink{fn, data};
}

void say(const message_sink &sink, const char *fmt, ...)
{
    // The longest text the solver prints is one line of about 70
    // characters; a double in %13.6E takes at most 14.
    char text[256];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    sink.fn(text, sink.data);
}

int refuse_run(const tamri_settings &settings, int code, tamri_outcome *outcome,
               const char *method)
{
    if (settings.verbosity >= 1)
        say(sink_or_stdout(settings.message_fn, settings.message_data), "%s: %s.\n", method,
            cobyla_result_text(code));
    if (outcome != nullptr) {
        outcome->evaluations = 0;
        outcome->iterations = 0;
        outcome->f = std::nan("");
        outcome->maxcv = std::nan("");
        outcome->rho = settings.rho_initial;
        outcome->parmu = 0.0;
    }
    return code;
}

}  // namespace tamri
