#pragma once
// The pages the engine writes for an album, so that a later run can remove
// those it no longer writes (the pages of a folder taken out of the album,
// index pages beyond the last one).

#include "engine/AlbumTree.h"

#include <set>
#include <string>

namespace kestor {

// Paths relative to the output folder, for the album as the engine gets it
// (each folder with the FolderPath it is written under): per folder its photo
// pages ("main/<page>"), its index pages ("index.htm", "index1.htm", ... or in
// frame mode "frame.htm", "frame1.htm", ... and "index.htm") for
// (child folders + photos) / pageSize rounded up. The names follow the
// engine's own rule.
std::set<std::string> AlbumPagePaths(const IAlbumTree& album, int pageSize, bool frameMode);

} // namespace kestor
