#pragma once
// Packs a whole folder tree into an open archive, the way an album is mailed:
// every file under its path relative to the folder ("main/a.jpg"), in listing
// order. Left out: "Thumbs.db" in any letter case, folders whose name begins
// with "." (and all below them), entries that are neither files nor folders,
// and the archive's own file. Folders get no entries of their own, so empty
// folders do not appear.

#include "publish/ZipWriter.h"

#include <string>

// kZipOk when every file went in. A folder that cannot be listed is
// kZipNoFile; a sub-folder that cannot be listed is skipped. The first failed
// addition stops the packing and is the result.
ZipResult ZipFolder(ZipArchive& archive, const std::string& folder);
