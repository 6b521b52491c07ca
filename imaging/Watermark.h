#pragma once
// The user's watermark text stamped near the bottom of a main image.

#include <string>

namespace kestor {

class RgbCanvas;

// The line measured to choose the watermark's font size: 53 characters, about
// as wide as a typical line of text, with ascenders and descenders.
extern const char kWatermarkReferenceLine[];

struct WatermarkLayout {
    int PointSize = 0;       // chosen font size in points
    int ReferenceHeight = 0; // measured height of the reference line at that size, pixels
};

// The largest of 28, 24, 16, 14, 12, 10, 8, 6 and 4 points at which a fixed
// 53-character reference line measures narrower than the canvas; 4 points when
// none does. A zero height means the font could not be measured.
WatermarkLayout ChooseWatermarkLayout(int canvasWidth, double dpi);

// Stamps `text` centred about the canvas's middle column, its top at
// (height - 5% of height) - half the reference line's height: first a shadow in
// black at 0x99 opacity one pixel right and down, then the text in white at
// 0x99 opacity. `dpi` is the canvas's resolution, which sets the font's pixel
// size. Text that cannot be rendered leaves the canvas as it was.
void DrawWatermark(RgbCanvas& canvas, const std::string& text, double dpi);

} // namespace kestor
