#pragma once
// The texts of the image information pane: a picture's file facts and camera
// data as rows of a two-column property list under two group captions.

#include "engine/ImageInfo.h"

#include <string>
#include <vector>

namespace kestor {

struct ImageInfoRow {
    std::string Name;
    std::string Description;
    std::string Value;
};

struct ImageInfoGroup {
    std::string Caption;     // "General", or "Exif Info:   Y" / "Exif Info:   N"
    std::string Description; // "image format, size", "For digital cameras"
    std::vector<ImageInfoRow> Rows;
};

// The pane before any picture was shown: every row named, every value empty,
// the camera group captioned "Exif Info".
std::vector<ImageInfoGroup> EmptyImageInfoTexts();

// The pane's groups filled from `info`.
std::vector<ImageInfoGroup> FormatImageInfo(const ImageInfo& info);

// The single values, for callers that show one of them.
std::string FileSizeText(float kilobytes);   // "%.2f KB"
std::string ExposureTimeText(float seconds); // "0.004 s (1/250)"
std::string MeteringModeText(int mode);      // "center weight", ...

} // namespace kestor
