#pragma once
// Where a folder's pages go and what they are called.

#include <string>
#include <vector>

// Index page n (from 1) of a folder: "index.htm", "index1.htm", ... or, in
// frame mode, "frame.htm", "frame1.htm", ...
std::string IndexPageName(int n, bool frameMode);

// The output directory of an album folder: the output folder joined with the
// folder's path minus its first component (the root's own name). Both inputs
// and the result end with "/" (an empty folder path is the root).
std::string FolderOutputDirectory(const std::string& outputFolder, const std::string& folderPath);

// Relative path from a folder's pages to the output tree's "res" folder:
// "res/", "../res/", "../../res/", ...
std::string IndexResPath(const std::string& folderPath);

// The components of a folder path, root first: "Trip/Day1/" -> Trip, Day1.
// A trailing component without "/" is not one.
std::vector<std::string> FolderPathComponents(const std::string& folderPath);
