#pragma once
// A decoded picture: pixels plus the resolution they were meant for.

#include <vips/vips8>

namespace kestor {

struct Picture {
    vips::VImage Image;
    double XResolution = 96.0; // dots per inch
    double YResolution = 96.0;

    int Width() const { return Image.width(); }
    int Height() const { return Image.height(); }
    bool IsValid() const { return Image.get_image() != nullptr; }
};

} // namespace kestor
