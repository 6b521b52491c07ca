#pragma once
// Output file names of a folder's photos.

#include <string>
#include <vector>

// The source file's name without its directory and its last extension.
std::string PhotoBaseName(const std::string& sourcePath);

// One base name per source path, in order. Two photos of one folder with the
// same base name would overwrite each other's image and page, so the later ones
// become "name_2", "name_3", ... Names are compared ignoring ASCII letter case,
// because albums are often copied to servers and disks that ignore it.
std::vector<std::string> UniqueBaseNames(const std::vector<std::string>& sourcePaths);
