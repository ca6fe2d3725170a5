#include "run_interrupt.h"

#include <atomic>

namespace {

// A lock-free flag, so the handler may set it on any thread.
std::atomic<bool> interrupted{false};
int depth = 0;  // runs under way, nested ones included (one thread)

extern "C" void on_interrupt(int)
{
    interrupted.store(true);
}

}  // namespace

interrupt_watch::interrupt_watch()
{
    if (depth++ == 0)
        interrupted.store(false);
    struct sigaction action = {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    // The user's function may be in a system call: it goes on, and the
    // run ends once the evaluation has returned.
    action.sa_flags = SA_RESTART;
    installed_ = ::sigaction(SIGINT, &action, &previous_) == 0;
}

interrupt_watch::~interrupt_watch()
{
    if (installed_)
        ::sigaction(SIGINT, &previous_, nullptr);
    if (--depth == 0)
        interrupted.store(false);
}

bool interrupt_watch::raised()
{
    return interrupted.load();
}

void interrupt_watch::check()
{
    if (interrupted.load())
        throw run_interrupted{};
}
