#pragma once
// What a camera stores beside a photo's pixels: the EXIF block, XMP, IPTC, the
// colour profile and JPEG comments. Saving a turned photo over its file keeps
// all of it, so the photo loses nothing but the old turn.

#include <vips/vips8>

#include <string>
#include <vector>

namespace kestor {

struct CameraData {
    // A one-pixel image holding the file's metadata fields as the loader
    // named them (the EXIF block and its tags, XMP, IPTC, the ICC profile);
    // invalid when the file could not be read.
    vips::VImage Fields;
    std::vector<std::string> Comments; // JPEG comment segments
};

// The camera data of the picture file at `path`; empty parts where the file
// has none, all empty when it cannot be read.
CameraData ReadCameraData(const std::string& path);

// `upright` (opaque 8-bit sRGB, already standing upright, resolution tagged)
// made ready to be written with `data`: the numbers brought into the colours
// of the photo's profile (kept as they are when that profile cannot be used),
// the EXIF block marked upright (orientation 1) and without the camera's
// preview, which shows the photo before its turn. Throws vips::VError.
vips::VImage WithCameraData(const vips::VImage& upright, const CameraData& data);

} // namespace kestor
