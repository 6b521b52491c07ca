#pragma once
// Where an album folder's files go in the output tree. Shared by the engine
// (pages) and the generation pipeline (images), which must agree exactly.

#include <string>

// The output folder joined with the album folder's path minus its first
// component (the root's own name): "Trip/" -> the output folder itself,
// "Trip/Day1/" -> output + "Day1/". Both inputs end with "/" (an empty folder
// path is the empty album's root).
inline std::string FolderOutputDirectory(const std::string& outputFolder,
                                         const std::string& folderPath) {
    size_t firstSlash = folderPath.find('/');
    if (firstSlash == std::string::npos) return outputFolder;
    return outputFolder + folderPath.substr(firstSlash + 1);
}
