/*
 * Converts a decoded picture into a Qt image. vips first normalises it to 8-bit, three-band sRGB.
 * The pixels are then copied row by row into an RGB888 image, and the picture's resolution is
 * carried over as dots per metre. Any vips error or short buffer yields a null image.
 */
#include "widgets/PictureImage.h"

#include "imaging/ImagingRuntime.h"

#include <cmath>
#include <cstring>

namespace kestor {

namespace {

constexpr double kMetresPerInch = 0.0254;

// 8-bit sRGB with three bands, whatever the picture holds (grey, alpha,
// 16-bit), flattened on white as the list views show transparent parts.
vips::VImage AsRgb8(vips::VImage image) {
    if (image.has_alpha()) image = image.flatten(vips::VImage::option()->set("background", 255.0));
    if (image.interpretation() != VIPS_INTERPRETATION_sRGB &&
        image.interpretation() != VIPS_INTERPRETATION_RGB)
        image = image.colourspace(VIPS_INTERPRETATION_sRGB);
    // A single grey band is joined with two copies of itself to make three.
    if (image.bands() == 1) image = image.bandjoin({image, image});
    if (image.bands() > 3) image = image.extract_band(0, vips::VImage::option()->set("n", 3));
    if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
    return image;
}

} // namespace

QImage ToQImage(const Picture& picture) {
    if (!picture.IsValid() || !StartImaging()) return QImage();
    try {
        vips::VImage rgb = AsRgb8(picture.Image);
        size_t size = 0;
        void* raw = rgb.write_to_memory(&size);
        const int width = rgb.width();
        const int height = rgb.height();
        // The buffer must hold at least width × height × 3 bytes, e.g. 15000 for a 100×50 image.
        if (!raw || size < static_cast<size_t>(width) * static_cast<size_t>(height) * 3) {
            g_free(raw);
            return QImage();
        }
        QImage image(width, height, QImage::Format_RGB888);
        const auto* source = static_cast<const uchar*>(raw);
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), source + static_cast<size_t>(y) * width * 3,
                        static_cast<size_t>(width) * 3);
        g_free(raw);
        // Dividing dots per inch by 0.0254 gives dots per metre, e.g. 300 becomes 11811.
        image.setDotsPerMeterX(static_cast<int>(std::lround(picture.XResolution / kMetresPerInch)));
        image.setDotsPerMeterY(static_cast<int>(std::lround(picture.YResolution / kMetresPerInch)));
        return image.convertToFormat(QImage::Format_RGB32);
    } catch (const vips::VError&) {
        vips_error_clear();
        return QImage();
    }
}

} // namespace kestor
