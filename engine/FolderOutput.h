#pragma once
// Where an album folder's files go in the output tree. Shared by the engine
// (pages) and the generation pipeline (images), which must agree exactly.

#include "platform/Utf8Text.h"

#include <string>

namespace kestor {

// The output folder joined with the album folder's path minus its first
// component (the root's own name): "Trip/" -> the output folder itself,
// "Trip/Day1/" -> output + "Day1/". Both inputs end with "/" (an empty folder
// path is the empty album's root). The folder names come from disk and are
// written as valid UTF-8 (RepairUtf8), the rule every text of a page follows,
// so that the link a page makes from a folder's name finds the folder.
inline std::string FolderOutputDirectory(const std::string& outputFolder,
                                         const std::string& folderPath) {
    size_t firstSlash = folderPath.find('/');
    if (firstSlash == std::string::npos) return outputFolder;
    return outputFolder + RepairUtf8(folderPath.substr(firstSlash + 1));
}

} // namespace kestor
