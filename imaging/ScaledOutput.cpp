/*
 * Works out the output size rule and produces the final JPEG bytes. When there is watermark text,
 * the scaled image goes through an RgbCanvas round trip. The source resolution is then tagged on,
 * and the image is encoded with the JPEG encoder.
 */
#include "imaging/ScaledOutput.h"

#include "imaging/FitRect.h"
#include "imaging/ImageEncoders.h"
#include "imaging/Resampling.h"
#include "imaging/RgbCanvas.h"
#include "imaging/Watermark.h"

namespace kestor {

using vips::VImage;

namespace {

VImage Watermarked(const VImage& scaled, const std::string& watermark, double dpi) {
    RgbCanvas canvas = RgbCanvas::FromImage(scaled);
    DrawWatermark(canvas, watermark, dpi);
    return canvas.ToImage();
}

} // namespace

OutputSize ScaledOutputSize(int width, int height, int boxWidth, int boxHeight, bool crop) {
    // A picture with no pixels gives 0 × 0, which OutputSize::IsEmpty reports.
    if (width <= 0 || height <= 0) return {};
    // The box is returned unchecked, so a zero or negative box side also ends up empty.
    if (crop) return {boxWidth, boxHeight};
    const FitResult fitted = FitRect(width, height, boxWidth, boxHeight);
    return {fitted.Width(), fitted.Height()};
}

std::vector<unsigned char> EncodeScaledJpeg(const VImage& scaled, double xDpi, double yDpi,
                                            const std::string& watermark,
                                            std::optional<unsigned> quality) {
    const ImageEncoder* jpeg = JpegEncoder();
    if (!jpeg) throw vips::VError("no JPEG encoder");
    // Font sizes are in points; their height in pixels follows the vertical resolution.
    const VImage canvas = watermark.empty() ? scaled : Watermarked(scaled, watermark, yDpi);
    // The resolution is set after watermarking because ToImage returns an image with no
    // resolution.
    return EncodeImage(WithResolution(canvas, xDpi, yDpi), *jpeg, quality);
}

} // namespace kestor
