#pragma once
// Whole files read and written in one piece. Writing goes to a temporary
// file in the same folder, which is flushed to disk and then renamed over the
// target, so a crash or a full disk never leaves a truncated file behind:
// readers see either the old contents or the new ones.

#include <string>
#include <sys/types.h>

// For files that hold passwords: readable and writable by the owner only.
constexpr mode_t kPrivateFileMode = 0600;
// Ordinary files: what the user's umask allows.
constexpr mode_t kDefaultFileMode = 0666;

// Replaces `path` with `bytes`, creating the folder (and its parents) first
// when missing. The new file gets `mode` less the umask. False on any
// failure, in which case the old file is left untouched.
bool WriteFileAtomically(const std::string& path, const std::string& bytes,
                         mode_t mode = kDefaultFileMode);

// The whole contents of a regular file; false when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& bytes);
