#pragma once
// What the main images, thumbnails and the single-decode writer share: the
// output size rule and the final JPEG encoding with the optional watermark.

#include <vips/vips8>

#include <optional>
#include <string>
#include <vector>

namespace kestor {

struct OutputSize {
    int Width = 0;
    int Height = 0;

    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
};

// With crop, exactly the box; otherwise the picture fitted into the box.
OutputSize ScaledOutputSize(int width, int height, int boxWidth, int boxHeight, bool crop);

// `scaled` (opaque 8-bit RGB at its output size) as JPEG bytes: tagged with the
// source's resolution, `watermark` stamped when not empty, at `quality` (absent:
// the encoder's default). Throws vips::VError.
std::vector<unsigned char> EncodeScaledJpeg(const vips::VImage& scaled, double xDpi, double yDpi,
                                            const std::string& watermark,
                                            std::optional<unsigned> quality);

} // namespace kestor
