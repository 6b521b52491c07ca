#pragma once
// Lists a folder the way Kestor presents folders everywhere (albums, uploads,
// zips): names sorted case-insensitively, ties broken case-sensitively, so the
// order is stable and predictable whatever the file system returns.

#include <string>
#include <vector>

namespace kestor {

struct DirectoryEntry {
    std::string Name; // as listed, case kept
    bool IsDirectory = false;
};

// The entries of `folder` without "." and "..". A folder that cannot be listed
// yields no entries. Symbolic links are followed for the directory test.
std::vector<DirectoryEntry> ListDirectory(const std::string& folder);

// The listing order on its own: true when a sorts before b.
bool ListingOrderLess(const std::string& a, const std::string& b);

} // namespace kestor
