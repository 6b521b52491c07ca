#pragma once
// Where a folder's pages go and what they are called.

#include "FolderOutput.h"

#include <string>
#include <vector>

namespace kestor {

// Index page n (from 1) of a folder: "index.htm", "index1.htm", ... or, in
// frame mode, "frame.htm", "frame1.htm", ...
std::string IndexPageName(int n, bool frameMode);

// Relative path from a folder's pages to the output tree's "res" folder:
// "res/", "../res/", "../../res/", ...
std::string IndexResPath(const std::string& folderPath);

// The components of a folder path, root first: "Trip/Day1/" -> Trip, Day1.
// A trailing component without "/" is not one.
std::vector<std::string> FolderPathComponents(const std::string& folderPath);

} // namespace kestor
