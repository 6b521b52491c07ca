#pragma once
// Small real pictures for tests, made with the imaging core.

#include "imaging/ImageEncoders.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/Picture.h"
#include "imaging/PictureIo.h"

#include <string>
#include <vector>

using namespace kestor;

// A uniform 8-bit sRGB picture.
inline Picture SolidTestPicture(int width, int height, double red, double green, double blue) {
    Picture picture;
    if (!StartImaging()) return picture;
    picture.Image =
        (vips::VImage::black(width, height) + std::vector<double>{red, green, blue})
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
            .copy_memory();
    return picture;
}

// A width x height picture of one colour written to `path` as a JPEG (or a
// BMP or GIF, by MIME type).
inline bool WriteTestPicture(const std::string& path, int width, int height,
                             const std::string& mimeType = "image/jpeg") {
    ImageEncoder encoder;
    if (!StartImaging() || FindEncoder(mimeType, &encoder) < 0) return false;
    return SavePicture(SolidTestPicture(width, height, 40, 120, 200), path, encoder).IsOk();
}
