#pragma once
// Generation deletes and rewrites folders in the output tree ("main", "thumb",
// "res", and everything when the user asks to clean it). When the output
// folder is chosen inside the photos' own folders, those would be the user's
// photos; when it is a folder of the user's own, the pages would replace the
// user's files: these checks find that before anything is deleted or written.

#include "engine/AlbumTree.h"

#include <string>

namespace kestor {

// The first photo of the album that lies inside `folder` (at any depth), or
// empty when none does. Paths are compared after resolving links and "..".
std::string AlbumPhotoInside(const IAlbumTree& album, const std::string& folder);

// The first photo of the album inside a folder that a run over this album
// empties ("res" of the output folder, "main" and "thumb" of every album
// folder's output directory), or empty when the run touches none.
std::string AlbumPhotoInRebuiltFolders(const IAlbumTree& album, const std::string& outputFolder);

// Why emptying `folder` before a run over this album is refused, as a message
// for the user, or empty when it may be emptied: it holds one of the album's
// photos or its project file (`projectFile`, empty when the album has none),
// or it is a folder that is never emptied (CleanRefusal, with the template
// root `templateRoot`).
std::string AlbumCleanRefusal(const IAlbumTree& album, const std::string& folder,
                              const std::string& templateRoot, const std::string& projectFile);

// The first file or folder that a run over this album into `outputFolder`
// would replace or delete and that exists already: "res", and of every album
// folder's output directory "main", "thumb" and the index and frame pages
// ("index.htm", "index1.htm", ..., "frame.htm", ...). Empty when there is none.
std::string FirstEntryRunWouldReplace(const IAlbumTree& album, const std::string& outputFolder);

// The message for a run that would replace `entry`, which no Kestor run wrote.
std::string ForeignEntryMessage(const std::string& outputFolder, const std::string& entry);

} // namespace kestor
