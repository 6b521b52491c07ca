/*
 * Turns a photo's ImageInfo into the display texts of ExifTexts, with one helper for each kind of
 * field. A field recorded as 0 becomes an empty text; FileSize is the exception and is always
 * formatted, so 0 gives "0.00".
 */
#include "ExifTexts.h"

#include <cstdio>

namespace kestor {

namespace {

std::string Format(const char* format, double value) {
    char text[64];
    // snprintf truncates to the 64-byte array, so even an unusually large value yields a
    // terminated text.
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Empty when the value is 0: the camera did not record it.
std::string FormatIfSet(const char* format, float value) {
    return value == 0.0f ? std::string() : Format(format, value);
}

std::string Resolution(float resolution, float unit) {
    if (resolution == 0.0f || unit == 0.0f) return std::string();
    // The resolution is divided by the unit value: 720 with a unit of 2.54 gives "283.5", and
    // %5.1f pads short results, so 72 over 1 gives " 72.0".
    return Format("%5.1f", static_cast<double>(resolution) / static_cast<double>(unit));
}

std::string DistanceText(float distance) {
    if (distance == 0.0f) return std::string();
    // A negative distance is shown as "Infinite"; 1.5 gives "1.50m".
    if (distance < 0.0f) return "Infinite";
    return Format("%4.2fm", distance);
}

std::string MeteringModeText(int32_t mode) {
    switch (mode) {
    case 2:
        return "center weight";
    case 3:
        return "spot";
    case 5:
        return "matrix";
    // Any code other than these three gives an empty text.
    default:
        return std::string();
    }
}

} // namespace

ExifTexts FormatExifTexts(const ImageInfo& info) {
    ExifTexts texts;
    texts.FileSize = Format("%.2f", info.FileSize);
    texts.XResolution = Resolution(info.XResolution, info.ResolutionUnit);
    texts.YResolution = Resolution(info.YResolution, info.ResolutionUnit);
    texts.FocalLength = FormatIfSet("%4.1fmm", info.FocalLength);
    texts.ExposureTime = FormatIfSet("%6.3f s", info.ExposureTime);
    texts.ApertureFNumber = FormatIfSet("f/%3.1f", info.ApertureFNumber);
    texts.Distance = DistanceText(info.Distance);
    texts.MeteringMode = MeteringModeText(info.MeteringMode);
    return texts;
}

} // namespace kestor
