#pragma once
// Recursive folder copy for template resources and border images.

#include <string>

namespace kestor {

// Copies every file of `source` into `target` (created with its parents when
// missing), replacing existing files; with `recurse`, sub-folders too, except
// those whose name begins with "." (version-control and editor folders).
// A file that cannot be copied is skipped. Returns 0, or -1 when the source is
// missing or a target folder cannot be created.
int CopyFolder(const std::string& source, const std::string& target, bool recurse);

} // namespace kestor
