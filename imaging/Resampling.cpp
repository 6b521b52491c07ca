#include "imaging/Resampling.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace kestor {

using vips::VImage;

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kDefaultDpi = 96.0;

VImage WithInterpretation(const VImage& image, VipsInterpretation interpretation) {
    if (image.interpretation() == interpretation) return image;
    return image.copy(VImage::option()->set("interpretation", interpretation));
}

VImage ToSrgb(const VImage& image) {
    // Loaders sometimes label images loosely (a 3-band TIFF as "multiband");
    // the guess is what colour conversion understands.
    const VImage labelled =
        WithInterpretation(image, vips_image_guess_interpretation(image.get_image()));
    if (labelled.interpretation() == VIPS_INTERPRETATION_sRGB &&
        labelled.format() == VIPS_FORMAT_UCHAR)
        return labelled;
    return labelled.colourspace(VIPS_INTERPRETATION_sRGB);
}

VImage ToThreeBands(const VImage& image) {
    if (image.bands() == 3) return image;
    if (image.bands() > 3) return image.extract_band(0, VImage::option()->set("n", 3));
    return image.bandjoin(image).bandjoin(image);
}

bool LoadedBy(const VImage& image, const char* loader) {
    return image.get_typeof("vips-loader") != 0 &&
           std::string(image.get_string("vips-loader")) == loader;
}

// Loaders that found a resolution with a unit say so; without one, the value is
// a placeholder (72 dpi from the JPEG loader, 1 pixel per millimetre from the
// rest), except for PNG, whose pHYs chunk is always per metre and unlabelled.
bool ResolutionStated(const VImage& image, double pixelsPerMillimetre) {
    if (image.get_typeof(VIPS_META_RESOLUTION_UNIT) != 0) return true;
    if (LoadedBy(image, "jpegload")) return false;
    return pixelsPerMillimetre != 1.0;
}

double Dpi(const VImage& image, double pixelsPerMillimetre) {
    if (!ResolutionStated(image, pixelsPerMillimetre)) return kDefaultDpi;
    const double dpi = pixelsPerMillimetre * kMillimetresPerInch;
    if (!(dpi > 0.0) || !std::isfinite(dpi)) return kDefaultDpi;
    // Undo the round trip through millimetres (72 dpi must stay 72).
    return std::round(dpi * 1000.0) / 1000.0;
}

VImage ToExactSize(const VImage& image, int width, int height) {
    if (image.width() == width && image.height() == height) return image;
    const VImage cut =
        image.extract_area(0, 0, std::min(width, image.width()), std::min(height, image.height()));
    if (cut.width() == width && cut.height() == height) return cut;
    return cut.embed(0, 0, width, height, VImage::option()->set("extend", VIPS_EXTEND_COPY));
}

} // namespace

VImage AsOpaqueRgb(const VImage& image) {
    VImage rgb = ToSrgb(image);
    if (rgb.has_alpha())
        rgb = rgb.flatten(VImage::option()->set("background", std::vector<double>{255, 255, 255}));
    rgb = ToThreeBands(rgb);
    if (rgb.format() != VIPS_FORMAT_UCHAR) rgb = rgb.cast(VIPS_FORMAT_UCHAR);
    return rgb;
}

VImage CentredSquare(const VImage& image) {
    const int width = image.width();
    const int height = image.height();
    if (width > height) return image.extract_area((width - height) / 2, 0, height, height);
    return image.extract_area(0, (height - width) / 2, width, width);
}

VImage ResizeExactly(const VImage& image, int width, int height) {
    if (image.width() == width && image.height() == height) return image;
    const double horizontal = static_cast<double>(width) / image.width();
    const double vertical = static_cast<double>(height) / image.height();
    const VImage resized = image.resize(
        horizontal, VImage::option()->set("vscale", vertical)->set("kernel", VIPS_KERNEL_LANCZOS3));
    // The library rounds its output size; the caller's size is the law.
    return ToExactSize(resized, width, height);
}

VImage ScaleToOutput(const VImage& image, int width, int height, bool crop) {
    return ResizeExactly(crop ? CentredSquare(image) : image, width, height);
}

double HorizontalDpi(const VImage& image) {
    return Dpi(image, image.xres());
}

double VerticalDpi(const VImage& image) {
    return Dpi(image, image.yres());
}

VImage WithResolution(const VImage& image, double xDpi, double yDpi) {
    VImage tagged = image.copy(VImage::option()
                                   ->set("xres", xDpi / kMillimetresPerInch)
                                   ->set("yres", yDpi / kMillimetresPerInch));
    // In inches, so the JFIF header carries whole dots per inch exactly.
    tagged.set(VIPS_META_RESOLUTION_UNIT, "in");
    return tagged;
}

} // namespace kestor
