#pragma once
// The EXIF block of a picture file that is no JPEG: HEIC, AVIF and WebP keep
// it in a box or chunk of their own, PNG in its eXIf chunk. Phones write
// HEIC, so without it their photos would lose their capture date and camera
// data on the way into the album.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestor {

struct EmbeddedExif {
    // The block as a JPEG's APP1 segment holds it: "Exif\0\0", then the TIFF
    // structure.
    std::vector<uint8_t> Block;
    int Width = 0; // the picture's size as its decoder gives it
    int Height = 0;
    bool Colour = false; // three colour channels, not grey
};

// The EXIF block of the picture file at `path` and the picture's size; nothing
// when the file holds no block or no picture the image library can read. Only
// the file's header is read, never its pixels.
std::optional<EmbeddedExif> ReadEmbeddedExif(const std::string& path);

} // namespace kestor
