#pragma once
// An 8-bit RGB image held as plain bytes, for the few drawing steps the image
// library has no operation for (alpha-blended text).

#include <vips/vips8>

#include <vector>

namespace kestor {

struct TextMask;

struct RgbColour {
    unsigned char Red = 0;
    unsigned char Green = 0;
    unsigned char Blue = 0;
};

class RgbCanvas {
public:
    // The pixels of `rgb` (three 8-bit bands). Throws vips::VError.
    static RgbCanvas FromImage(const vips::VImage& rgb);

    // The canvas as a new image in memory (no resolution set). Throws vips::VError.
    vips::VImage ToImage() const;

    int Width() const { return width_; }
    int Height() const { return height_; }
    RgbColour At(int x, int y) const;

    // `colour` laid over the canvas through `mask` placed at (left, top), with
    // `alpha` (0..255) as the colour's opacity where the mask is fully
    // covered. Whatever falls outside the canvas is clipped.
    void Blend(const TextMask& mask, int left, int top, RgbColour colour, unsigned char alpha);

private:
    RgbCanvas(int width, int height, std::vector<unsigned char> pixels);

    int width_ = 0;
    int height_ = 0;
    std::vector<unsigned char> pixels_; // rows top to bottom, R G B per pixel
};

} // namespace kestor
