#pragma once
// Real processes that begin their work together, for tests of what two runs
// of Kestor do to one file at the same time. Each child waits on a pipe that
// the parent closes once every child exists, so none has a head start, and
// no timing is involved.

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <vector>

// Runs `work(i)` for i = 0 .. count - 1, each in a child process of its own,
// all let go at once; true when every child returned true.
inline bool StartTogether(int count, const std::function<bool(int)>& work) {
    int gate[2];
    if (::pipe(gate) != 0) return false;
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char byte;
            while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
            }
            ::_exit(work(i) ? 0 : 1);
        }
        if (pid > 0) children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]); // every child's read now ends
    bool allDone = static_cast<int>(children.size()) == count;
    for (pid_t child : children) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        allDone = allDone && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return allDone;
}
