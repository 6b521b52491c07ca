/*
 * Moves pixels between library images and a packed byte buffer, and blends coverage masks into
 * that buffer in place. FromImage copies the image's raw memory into the vector, Blend changes
 * those bytes, and ToImage copies them back into a new sRGB image. The expected order is convert,
 * blend one or more times, then convert back. The canvas and the images it comes from or makes
 * share no memory.
 */
#include "imaging/RgbCanvas.h"

#include "imaging/TextMask.h"

#include <algorithm>
#include <memory>

namespace kestor {

using vips::VImage;

namespace {

constexpr int kBands = 3;
// A weight is mask coverage times alpha, both 0..255, so full weight is 255 × 255 = 65025.
constexpr unsigned kFullWeight = 255u * 255u;

struct GFreeDeleter {
    void operator()(void* data) const { g_free(data); }
};

// Weighted average of the two bytes, rounded to nearest by adding half the divisor before
// dividing. For example, white over black at coverage 255 and alpha 0x99 gives weight 39015, and
// (0·26010 + 255·39015 + 32512) / 65025 = 153.
unsigned char Mix(unsigned char below, unsigned char over, unsigned weight) {
    return static_cast<unsigned char>(
        (below * (kFullWeight - weight) + over * weight + kFullWeight / 2) / kFullWeight);
}

} // namespace

RgbCanvas::RgbCanvas(int width, int height, std::vector<unsigned char> pixels)
    : width_(width), height_(height), pixels_(std::move(pixels)) {}

RgbCanvas RgbCanvas::FromImage(const VImage& rgb) {
    size_t size = 0;
    // The buffer from write_to_memory is allocated by GLib, so it is freed with g_free when this
    // scope ends.
    const std::unique_ptr<void, GFreeDeleter> data(rgb.write_to_memory(&size));
    const auto* bytes = static_cast<const unsigned char*>(data.get());
    // The byte count is taken from the library, so it equals width × height × 3 only when `rgb`
    // really has three 8-bit bands.
    return RgbCanvas(rgb.width(), rgb.height(), std::vector<unsigned char>(bytes, bytes + size));
}

VImage RgbCanvas::ToImage() const {
    VipsImage* image = vips_image_new_from_memory_copy(pixels_.data(), pixels_.size(), width_,
                                                       height_, kBands, VIPS_FORMAT_UCHAR);
    if (!image) throw vips::VError();
    // The memory image has no colour interpretation of its own, so the copy tags the bands as
    // sRGB.
    return VImage(image).copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

RgbColour RgbCanvas::At(int x, int y) const {
    // There is no range check, so x must be in 0..width-1 and y in 0..height-1.
    const size_t at = (static_cast<size_t>(y) * width_ + x) * kBands;
    return {pixels_[at], pixels_[at + 1], pixels_[at + 2]};
}

void RgbCanvas::Blend(const TextMask& mask, int left, int top, RgbColour colour,
                      unsigned char alpha) {
    // Clip the mask's rows and columns to the canvas. For example, a 100-wide mask at left -30 on
    // a 200-wide canvas draws mask columns 30..99, and at left 150 it draws columns 0..49.
    const int firstRow = std::max(0, -top);
    const int lastRow = std::min(mask.Height, height_ - top);
    const int firstColumn = std::max(0, -left);
    const int lastColumn = std::min(mask.Width, width_ - left);
    for (int row = firstRow; row < lastRow; ++row) {
        const unsigned char* coverage = &mask.Coverage[static_cast<size_t>(row) * mask.Width];
        unsigned char* pixel =
            &pixels_[(static_cast<size_t>(top + row) * width_ + left + firstColumn) * kBands];
        for (int column = firstColumn; column < lastColumn; ++column, pixel += kBands) {
            const unsigned weight = static_cast<unsigned>(coverage[column]) * alpha;
            // Pixels with no coverage are left exactly as they were.
            if (weight == 0) continue;
            pixel[0] = Mix(pixel[0], colour.Red, weight);
            pixel[1] = Mix(pixel[1], colour.Green, weight);
            pixel[2] = Mix(pixel[2], colour.Blue, weight);
        }
    }
}

} // namespace kestor
