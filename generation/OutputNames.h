#pragma once
// Output file and folder names of the album's photos and folders.

#include "engine/AlbumTree.h"

#include <map>
#include <string>
#include <vector>

namespace kestor {

// The source file's name without its directory and its last extension.
std::string PhotoBaseName(const std::string& sourcePath);

// A name from disk as it is written into the output tree: valid UTF-8, each
// byte that is not part of a UTF-8 sequence (a Latin-1 "\xE9") replaced by
// U+FFFD. Every text reaching a page passes the same rule, so a link made from
// the name and the file written under it agree; browsers, servers and zip
// readers all take such names.
std::string OutputName(const std::string& nameFromDisk);

// One base name per source path, in order, each an OutputName. Two photos of
// one folder with the same base name would overwrite each other's image and
// page, so the later ones become "name_2", "name_3", ... Names are compared
// ignoring ASCII letter case, because albums are often copied to servers and
// disks that ignore it.
std::vector<std::string> UniqueBaseNames(const std::vector<std::string>& sourcePaths);

// One output folder name per sub-folder name, in order, by the same rule as
// the photos' names. "main", "thumb" and "res" are taken already: the parent's
// images and resources live there.
std::vector<std::string> UniqueFolderNames(const std::vector<std::string>& names);

// The FolderPath each album folder is written under: its own, with every
// sub-folder's name, as valid UTF-8, made unique among its siblings
// (UniqueFolderNames), so two sibling folders of one name get output folders
// of their own. Keyed by the
// folder record; folders without a record are left out, with their children.
std::map<const AlbumFolder*, std::string> OutputFolderPaths(const IAlbumTree& album);

// The last component of a folder path: "Trip/Day1/" -> "Day1".
std::string FolderNameOf(const std::string& folderPath);

} // namespace kestor
