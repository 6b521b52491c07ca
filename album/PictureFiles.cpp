#include "album/PictureFiles.h"

#include <array>

namespace kestor {

namespace {

bool IsExactPictureExtension(const std::string& extension) {
    // The classic formats, and what cameras and phones write today; every one
    // is read through the image library and written out as JPEG.
    static const std::array<const char*, 13> kExact = {"dib",  "gif",  "bmp", "emf", "jpe",
                                                       "tif",  "wmf",  "jpg", "png", "webp",
                                                       "heic", "heif", "avif"};
    for (const char* known : kExact)
        if (extension == known) return true;
    return false;
}

// Longer extensions that begin with these four letters are pictures too.
bool HasPicturePrefix(const std::string& extension) {
    static const std::array<const char*, 3> kPrefixes = {"tiff", "jfif", "jpeg"};
    for (const char* prefix : kPrefixes)
        if (extension.compare(0, 4, prefix) == 0) return true;
    return false;
}

} // namespace

bool IsImageFile(const std::string& lowerName) {
    size_t dot = lowerName.rfind('.');
    if (dot == std::string::npos) return false;
    std::string extension = lowerName.substr(dot + 1);
    return IsExactPictureExtension(extension) || HasPicturePrefix(extension);
}

} // namespace kestor
