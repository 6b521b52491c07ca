#pragma once
// Packs a folder tree (ZipFolder) into an archive file without ever leaving a
// broken archive in its place: the archive is written under a temporary name
// beside it and renamed over the old one only when every file went in, so an
// addition that fails half-way (a file too large for the format, a full disk)
// keeps the archive that was there before.

#include "publish/ZipWriter.h"

#include <string>

namespace kestor {

struct ZipFolderOutcome {
    ZipResult Result = kZipOk;
    std::string FailedPath; // the file an addition failed on, when one did
};

// Where the archive cannot be replaced by renaming (it is a pipe or a device)
// it is written in place, as there is nothing in it to keep.
ZipFolderOutcome ZipFolderToFile(const std::string& folder, const std::string& archivePath,
                                 const ZipLimits& limits = ZipLimits());

} // namespace kestor
