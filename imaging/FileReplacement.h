#pragma once
// Writing an encoded picture to disk so that a reader never sees half a file.

#include <string>
#include <vector>

namespace kestor {

// Writes `bytes` to a fresh file beside `path` and renames it over `path`, so
// the old file (if any) stays whole until the new one is complete. On failure
// nothing at `path` changes and false is returned.
bool ReplaceFileContents(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace kestor
