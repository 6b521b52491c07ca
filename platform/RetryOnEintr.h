#pragma once
// Repeats a system call that a signal cut short (-1 with errno EINTR) until it
// gives a real answer. kestor-cli catches Ctrl-C, and a caught signal makes a
// blocking read, write, wait or lock return early on whichever thread takes
// it; that is no failure of the call and must not be reported as one.
//   ssize_t got = RetryOnEintr([&] { return ::read(fd, buffer, size); });

#include <cerrno>

namespace kestor {

template <typename Call> auto RetryOnEintr(Call&& call) {
    for (;;) {
        auto result = call();
        if (result != -1 || errno != EINTR) return result;
    }
}

} // namespace kestor
