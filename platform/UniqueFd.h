#pragma once
// The one owner of a POSIX file descriptor: closed when it goes out of scope,
// so an early return cannot leak it. Close() reports what close() said, where a
// late write error (a full disk behind a network file system) first shows, so a
// writer closes with Close() and checks it; Reset() is for paths that are
// already failing and only tidy up.

#include <unistd.h>
#include <utility>

namespace kestor {

class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) {
            Reset();
            fd_ = other.Release();
        }
        return *this;
    }

    int Get() const { return fd_; }
    bool IsOpen() const { return fd_ >= 0; }

    // Closes now; false when close() failed. Closing a closed one succeeds.
    // Not retried on EINTR: on Linux the descriptor is gone either way, and a
    // second close could hit a descriptor another thread has just opened.
    [[nodiscard]] bool Close() {
        if (fd_ < 0) return true;
        return ::close(std::exchange(fd_, -1)) == 0;
    }

    // Closes now without asking how it went.
    void Reset() {
        if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    }

    // Hands the descriptor over; this one owns none afterwards.
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_ = -1;
};

} // namespace kestor
