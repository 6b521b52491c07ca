#pragma once
// Keeping the identity of files that a fresh copy did not change.

#include <string>

namespace kestor {

// After a fresh `current` tree has been written: each regular file of it
// whose bytes equal the file at the same place under `previous` is replaced
// by that earlier file, so that files that did not change keep their inode
// and date (and an upload that compares them does not send them again). A
// file that cannot be restored stays as the fresh copy, whose bytes are the
// same, so nothing is lost.
void KeepUnchangedFiles(const std::string& previous, const std::string& current);

// True when both regular files hold the same bytes.
bool SameFileBytes(const std::string& first, const std::string& second);

} // namespace kestor
