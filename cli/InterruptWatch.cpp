#include "InterruptWatch.h"

#include "CommandRegistry.h"

#include <cstring>
#include <unistd.h>

namespace kestor {

namespace {

// Only what a signal handler may touch: flags and text fixed before it is
// installed.
volatile std::sig_atomic_t g_interrupted = 0;
const char* g_quitMessage = nullptr;
std::size_t g_quitLength = 0;

extern "C" void OnCtrlC(int) {
    if (g_interrupted && g_quitMessage) {
        ssize_t ignored = ::write(STDERR_FILENO, g_quitMessage, g_quitLength);
        (void)ignored;
        ::_exit(kExitInterrupted);
    }
    g_interrupted = 1;
}

} // namespace

InterruptWatch::InterruptWatch(const char* quitMessage) {
    g_interrupted = 0;
    g_quitMessage = quitMessage;
    g_quitLength = quitMessage ? std::strlen(quitMessage) : 0;
    struct sigaction action {};
    action.sa_handler = &OnCtrlC;
    sigemptyset(&action.sa_mask);
    // The worker threads' reads and writes carry on where the signal finds
    // them; the command's own loop polls Interrupted() and cancels.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previous_);
}

InterruptWatch::~InterruptWatch() {
    sigaction(SIGINT, &previous_, nullptr);
    g_quitMessage = nullptr;
}

bool InterruptWatch::Interrupted() const {
    return g_interrupted != 0;
}

} // namespace kestor
