#pragma once
// Files left in an output image folder by an earlier run that this run did
// not make: the images and pages of photos no longer in the album, or of
// photos that could not be read this time. A run that empties the folders
// first never sees them; a run that keeps the unchanged images removes them,
// so that both leave the same tree.
//
// PruneFolder(folder, keep, outputDirectories) removes every entry of
// `folder` whose name is not in `keep`, except folders that hold (or are) an
// album folder's own output directory.

#include "platform/Failure.h"

#include <set>
#include <string>

namespace kestor {

Status PruneFolder(const std::string& folder, const std::set<std::string>& keep,
                   const std::set<std::string>& outputDirectories);

} // namespace kestor
