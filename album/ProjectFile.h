#pragma once
// The album project file (".kpj"): the folder tree, every photo's source path,
// label and comment, as XML:
//
//   <kestor><kestorroot><folder name="Trip">
//     <file name="/home/ann/Trip/a.jpg" label="a" comment="..."/>
//     <folder name="Day1">...</folder>
//   </folder></kestorroot></kestor>
//
// Nothing that generation produces and no settings are stored.

#include "platform/Failure.h"

#include <string>

namespace kestor {

class AlbumProject;

// Fails when the album has no root (Invalid), the XML library is unavailable
// (Internal) or the file could not be written (Unwritable).
Status SaveProject(const AlbumProject& project, const std::string& path);

// Replaces the album by the file's. On any failure (unreadable or malformed
// file, missing name, unknown element, a folder name that would lead out of
// the album) the album is left empty, as a new one, and the failure says why in
// words for the user: the line and column where the XML breaks, the element or
// folder name that was refused, or why the file could not be opened.
Status LoadProject(AlbumProject& project, const std::string& path);

} // namespace kestor
