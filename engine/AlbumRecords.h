#pragma once
// The album project's records as the engine reads them. The album model owns
// them; the generation pipeline fills the generated fields before the engine runs.

#include "ImageInfo.h"

#include <cstdint>
#include <string>
#include <vector>

struct AlbumImage {
    int32_t MainImgWidth = 0;
    int32_t MainImgHeight = 0;
    int32_t ThumbImgWidth = 0;
    int32_t ThumbImgHeight = 0;
    std::string MainImgName;
    std::string ThumbImgName;
    std::string Comment;
    std::string MainHtmlPage;
    std::string ImgLabel;
    ImageInfo Info{};
};

struct AlbumFolder {
    // Album-relative path, each component followed by "/": "Trip/", "Trip/Day1/".
    // Empty for the empty album's root.
    std::string FolderPath;
    std::vector<std::string> ImagePaths; // source file of each photo
    std::vector<AlbumImage> Images;      // same length and order as ImagePaths
};
