#pragma once
// Ctrl-C while a command runs: from construction to destruction SIGINT no
// longer ends the program but is noted for the command to poll, which then
// cancels its work and exits with kExitInterrupted. Given a quit message, a
// second Ctrl-C writes it to stderr and ends the program at once, for work
// stuck where no cancel reaches it (a read that never returns). One watch at
// a time; the handler it replaced comes back when it goes.

#include <csignal>
#include <cstddef>

namespace kestor {

class InterruptWatch {
public:
    explicit InterruptWatch(const char* quitMessage = nullptr);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

    // Whether Ctrl-C was pressed since the watch began.
    bool Interrupted() const;

private:
    struct sigaction previous_ {};
};

} // namespace kestor
