#pragma once
// The camera data of a photo as the texts template scripts show.

#include "ImageInfo.h"

#include <string>

namespace kestor {

struct ExifTexts {
    std::string FileSize;    // kilobytes, "%.2f"
    std::string XResolution; // dots per inch, "%5.1f"; empty when unknown
    std::string YResolution;
    std::string FocalLength;     // "%4.1fmm"
    std::string ExposureTime;    // "%6.3f s"
    std::string ApertureFNumber; // "f/%3.1f"
    std::string Distance;        // "%4.2fm", "Infinite" for negative values
    std::string MeteringMode;    // "center weight", "spot", "matrix" or empty
};

ExifTexts FormatExifTexts(const ImageInfo& info);

// A zero-terminated text of a fixed-size field, bounded by the field even when
// it holds no terminator.
template <size_t N> std::string FieldText(const char (&field)[N]) {
    size_t length = 0;
    while (length < N && field[length] != '\0')
        ++length;
    return std::string(field, length);
}

} // namespace kestor
