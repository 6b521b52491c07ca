#pragma once
// Whole files read and written in one piece. Writing goes to a temporary
// file in the same folder, which is flushed to disk and then renamed over the
// target, so a crash or a full disk never leaves a truncated file behind:
// readers see either the old contents or the new ones.

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace kestor {

// For files that hold passwords: readable and writable by the owner only.
constexpr mode_t kPrivateFileMode = 0600;
// Ordinary files: what the user's umask allows.
constexpr mode_t kDefaultFileMode = 0666;

struct AtomicWriteOptions {
    mode_t Mode = kDefaultFileMode; // less the umask
    // Flush the file and its folder to disk. State files want it; generated
    // album images, thousands of files that a run can make again, do not.
    bool Sync = true;
    bool CreateFolder = true; // create the folder (and its parents) when missing
};

// Replaces `path` with the `size` bytes at `data`. False on any failure, in
// which case the old file is left untouched.
bool WriteFileAtomically(const std::string& path, const char* data, size_t size,
                         const AtomicWriteOptions& options);

// Replaces `path` with `bytes`, synced, creating the folder first when
// missing. The new file gets `mode` less the umask.
bool WriteFileAtomically(const std::string& path, const std::string& bytes,
                         mode_t mode = kDefaultFileMode);

// The whole contents of a regular file; false when it cannot be opened or read
// or is no regular file (errno then tells why; ENOENT: there is none).
bool ReadWholeFile(const std::string& path, std::string& bytes);

} // namespace kestor
