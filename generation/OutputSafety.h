#pragma once
// Generation deletes and rewrites folders in the output tree ("main", "thumb",
// "res", and everything when the user asks to clean it). When the output
// folder is chosen inside the photos' own folders, those would be the user's
// photos: these checks find that before anything is deleted.

#include "engine/AlbumTree.h"

#include <string>

// The first photo of the album that lies inside `folder` (at any depth), or
// empty when none does. Paths are compared after resolving links and "..".
std::string AlbumPhotoInside(const IAlbumTree& album, const std::string& folder);

// The first photo of the album inside a folder that a run over this album
// empties ("res" of the output folder, "main" and "thumb" of every album
// folder's output directory), or empty when the run touches none.
std::string AlbumPhotoInRebuiltFolders(const IAlbumTree& album, const std::string& outputFolder);
