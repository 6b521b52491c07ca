#pragma once
// Main images and thumbnails of an album, written from a decoded picture.

#include "imaging/Picture.h"
#include "platform/Failure.h"

#include <optional>
#include <string>

namespace kestor {

// Writes `picture` to `outputPath` as JPEG, scaled with a high-quality kernel:
// with `crop`, its centred square stretched to exactly boxWidth x boxHeight;
// otherwise the whole picture fitted into the box (FitRect's size). The size
// written is returned through outWidth/outHeight. The image carries the
// picture's resolution and no other metadata. `watermark`, when not empty, is
// stamped near the bottom (see DrawWatermark). `quality` 0..100; absent means
// the encoder's default (75).
// Fails when nothing could be written (the file is then untouched).
Status SaveScaledImage(const Picture& picture, int boxWidth, int boxHeight, int& outWidth,
                       int& outHeight, const std::string& outputPath, const std::string& watermark,
                       bool crop, std::optional<unsigned> quality);

} // namespace kestor
