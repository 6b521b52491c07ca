#pragma once
// An exclusive lock that Kestor processes take around a read-change-write of a
// shared state file, so that two runs with one configuration folder never
// write from the same stale copy and lose each other's records.
//
// The lock lives on a lock file of its own beside the state file: the state
// file is replaced by a rename on every write, and a lock taken on the old
// file would not stop a writer that opens the new one. The lock file is
// never removed; removing it would let a late comer lock a fresh file while
// an earlier one still holds the old. The lock is advisory (flock) and is
// released when the object goes away or the process ends, even by a crash.

#include "platform/UniqueFd.h"

#include <string>

namespace kestor {

class FileLock {
public:
    // Waits until the lock is held, creating the lock file and its folder
    // when missing. Held() is false when the file could not be created or
    // locked.
    explicit FileLock(const std::string& lockPath);
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return fd_.IsOpen(); }

    // The lock file that guards `statePath`.
    static std::string LockPathFor(const std::string& statePath);

private:
    UniqueFd fd_; // closing it releases the lock
};

} // namespace kestor
