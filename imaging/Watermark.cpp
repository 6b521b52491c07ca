/*
 * Stamps watermark text on a canvas. It first chooses a font size by rendering a fixed reference
 * line at candidate sizes until one is narrower than the canvas. It then renders the user's text
 * at that size, centres it horizontally, places it from the reference line's height, and blends a
 * black shadow and then white letters. Masks come from RenderTextMask's cache, so measuring
 * repeats cheaply across an album.
 */
#include "imaging/Watermark.h"

#include "imaging/RgbCanvas.h"
#include "imaging/TextMask.h"

#include <cmath>

namespace kestor {

const char kWatermarkReferenceLine[] = "The quick brown fox jumps over the lazy dog 012345678";
static_assert(sizeof(kWatermarkReferenceLine) - 1 == 53, "the reference line is 53 characters");

namespace {

// Ordered largest first, so the first size that fits is the largest one that fits.
constexpr int kCandidatePointSizes[] = {28, 24, 16, 14, 12, 10, 8, 6, 4};
constexpr int kSmallestPointSize = 4;

constexpr unsigned char kWatermarkAlpha = 0x99;
constexpr RgbColour kShadow{0, 0, 0};
constexpr RgbColour kLetters{255, 255, 255};

// Text width grows with the point size; a size whose width, scaled up from the
// smallest size's, is this far beyond the canvas cannot fit, so rendering it
// (a large mask at high resolutions) is skipped. Wide enough for hinting.
constexpr double kSurelyTooWide = 1.5;

int MeasuredWidth(int pointSize, double dpi) {
    const auto mask = RenderTextMask(kWatermarkReferenceLine, pointSize, dpi);
    return mask ? mask->Width : 0;
}

int MeasuredHeight(int pointSize, double dpi) {
    const auto mask = RenderTextMask(kWatermarkReferenceLine, pointSize, dpi);
    return mask ? mask->Height : 0;
}

int ChoosePointSize(int canvasWidth, double dpi) {
    const int smallestWidth = MeasuredWidth(kSmallestPointSize, dpi);
    // When even the smallest size cannot be measured or does not fit, no larger size is tried.
    if (smallestWidth <= 0 || smallestWidth >= canvasWidth) return kSmallestPointSize;
    for (const int pointSize : kCandidatePointSizes) {
        // For example, if the line is 100 px at 4 points on a 400 px canvas, 28 points estimates
        // 700 > 600 and is skipped, while 24 points estimates 600 and is measured.
        const double estimate = static_cast<double>(smallestWidth) * pointSize / kSmallestPointSize;
        if (estimate > kSurelyTooWide * canvasWidth) continue;
        if (MeasuredWidth(pointSize, dpi) < canvasWidth) return pointSize;
    }
    return kSmallestPointSize;
}

int TextTop(int canvasHeight, int referenceHeight) {
    // The baseline sits 5% of the height above the bottom. For example, a 600 px high canvas with
    // a 40 px reference height gives a baseline of 570 and a top of 550.
    const int baseline = canvasHeight - static_cast<int>(std::trunc(canvasHeight * 0.05));
    return baseline - referenceHeight / 2;
}

} // namespace

WatermarkLayout ChooseWatermarkLayout(int canvasWidth, double dpi) {
    WatermarkLayout layout;
    layout.PointSize = ChoosePointSize(canvasWidth, dpi);
    layout.ReferenceHeight = MeasuredHeight(layout.PointSize, dpi);
    return layout;
}

void DrawWatermark(RgbCanvas& canvas, const std::string& text, double dpi) {
    if (text.empty()) return;
    const WatermarkLayout layout = ChooseWatermarkLayout(canvas.Width(), dpi);
    const auto mask = RenderTextMask(text, layout.PointSize, dpi);
    // A zero reference height means measuring failed, so nothing is drawn.
    if (!mask || layout.ReferenceHeight <= 0) return;

    const int left = canvas.Width() / 2 - mask->Width / 2;
    const int top = TextTop(canvas.Height(), layout.ReferenceHeight);
    // The shadow is drawn first, so the letters partly cover it.
    canvas.Blend(*mask, left + 1, top + 1, kShadow, kWatermarkAlpha);
    canvas.Blend(*mask, left, top, kLetters, kWatermarkAlpha);
}

} // namespace kestor
