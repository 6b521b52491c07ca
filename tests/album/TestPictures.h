#pragma once
// Small real picture files for the browsing tests, written with the imaging core.

#include "imaging/ImageEncoders.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/PictureIo.h"

#include <string>

// A width x height JPEG (or BMP/GIF by MIME type) of one colour at `path`.
inline bool WriteTestPicture(const std::string& path, int width, int height,
                             const std::string& mimeType = "image/jpeg") {
    if (!StartImaging()) return false;
    Picture picture;
    picture.Image = (vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) +
                     std::vector<double>{40, 120, 200})
                        .cast(VIPS_FORMAT_UCHAR)
                        .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    ImageEncoder encoder;
    if (FindEncoder(mimeType, &encoder) < 0) return false;
    return SavePicture(picture, path, encoder) == 0;
}
