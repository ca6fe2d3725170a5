// Console for programs that run without the interpreter: sciprint (the
// host's console function) and the message sink print_text write to
// stdout, or into a capture buffer while a capture is open, so tests can
// compare what was printed byte for byte.
#ifndef TAMRI_CONSOLE_H
#define TAMRI_CONSOLE_H

#include <string>

namespace console {

// Starts collecting everything sciprint prints (instead of writing it to
// stdout) on the calling thread, discarding what an earlier capture held.
void capture_begin();

// Ends the capture of the calling thread and returns what it collected.
std::string capture_end();

// A message sink for the solver (tamri_cobyla(), tamri_minimize()): the
// text goes where sciprint's would.
void print_text(const char *text, void *unused);

}  // namespace console

#endif
