#pragma once
// The local side of an upload: every folder and file below the album folder,
// in the order the transfer creates and sends them.

#include <cstdint>
#include <string>
#include <vector>

namespace kestor {

struct LocalFileEntry {
    std::string Path; // full local path, no trailing "/" for folders
    bool IsDirectory = false;
    std::uint64_t Size = 0;
    std::int64_t ModifiedTime = 0; // seconds since the epoch
};

// The entries below `baseFolder` (which ends with "/"): for each sub-folder,
// in listing order, its own entry and then its contents; after the
// sub-folders, the folder's files whose names match `pattern`. Sub-folders are
// always searched whatever the pattern; hidden files are included.
//
// Only what lies inside the album folder once links are resolved is listed: a
// link that leads out of it (to "..", to "/etc") is left out with all it
// holds, and a link to another place inside is followed like a folder of its
// own, but never into a folder already being listed (no loops). Of what is not
// a folder only regular files are listed: a pipe or a device would block the
// upload or send endless bytes. A link that leads nowhere is listed, so that
// the upload names the file it cannot open.
std::vector<LocalFileEntry> BuildLocalFileList(const std::string& baseFolder,
                                               const std::string& pattern);

// Whether a file name matches a wildcard pattern ("*", "?"), ignoring case;
// "*.*" matches every name, with or without a dot.
bool MatchesFilePattern(const std::string& name, const std::string& pattern);

} // namespace kestor
