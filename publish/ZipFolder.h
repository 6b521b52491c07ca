#pragma once
// Packs a whole folder tree into an open archive, the way an album is mailed:
// every file under its path relative to the folder ("main/a.jpg"), in listing
// order. Left out: "Thumbs.db" in any letter case, folders whose name begins
// with "." (and all below them), entries that are neither regular files nor
// folders, the archive's own file, and whatever lies outside the folder once
// links are resolved (a link to ".." or "/etc" is not followed; a link to
// another place inside is, though never into a folder being packed). Folders
// get no entries of their own, so empty folders do not appear.

#include "publish/ZipWriter.h"

#include <string>

namespace kestor {

// kZipOk when every file went in. A folder that cannot be listed is
// kZipNoFile; a sub-folder that cannot be listed is skipped. The first failed
// addition stops the packing and is the result; `failedPath`, when given, then
// names the file it failed on. A file that is the same as `leaveOut` (an
// earlier archive being replaced) is left out too.
ZipResult ZipFolder(ZipArchive& archive, const std::string& folder,
                    std::string* failedPath = nullptr, const std::string& leaveOut = std::string());

} // namespace kestor
