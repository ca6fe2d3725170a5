// Ctrl-C while tamrimin runs. Scilab's own SIGINT handler asks the
// interpreter to pause at the next statement it runs, which is the
// user's function; a session that runs a script (scilab-cli -f or -e)
// never serves that pause (its console thread waits for the script to
// end), so it hangs for good with the run's journal locked. While a run
// lasts, SIGINT only marks it interrupted, and the run ends before its
// next evaluation, as in Octave.
#ifndef TAMRI_TAMRIMIN_RUN_INTERRUPT_H
#define TAMRI_TAMRIMIN_RUN_INTERRUPT_H

#include <signal.h>

// Thrown in place of an evaluation once SIGINT came.
struct run_interrupted {};

// Holds SIGINT for as long as it lives, then gives the handler back. A
// run inside the user's function (tamrimin called by fun) nests one; the
// mark stays until the outermost run has seen it.
class interrupt_watch {
public:
    interrupt_watch();
    ~interrupt_watch();
    interrupt_watch(const interrupt_watch &) = delete;
    interrupt_watch &operator=(const interrupt_watch &) = delete;

    // Whether SIGINT came while a run lasted.
    static bool raised();
    // Throws run_interrupted when it did.
    static void check();

private:
    struct sigaction previous_;
    bool installed_ = false;
};

#endif
