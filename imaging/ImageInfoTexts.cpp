/*
 * Builds the image information pane's texts: a General group with file name, size and dimensions,
 * and a camera group whose eleven rows follow kExifRowNames. FormatImageInfo fills the rows by
 * position, so its values array must list the values in the same order as the names. Zero readings
 * become empty strings rather than a shown zero. The camera caption ends in Y or N depending on
 * IsExif.
 */
#include "imaging/ImageInfoTexts.h"

#include <cstdio>
#include <cstring>

namespace kestor {

namespace {

const char* const kExifRowNames[] = {
    "Camera make",        "Camera model", "Date/Time",     "X resolution (dpi)",
    "Y resolution (dpi)", "Flash used",   "Focal length",  "CCD width",
    "Exposure time",      "Aperture",     "Metering mode",
};
// Counted from the array, so adding a name resizes the loops and FormatImageInfo's values array
// together.
constexpr size_t kExifRowCount = sizeof kExifRowNames / sizeof kExifRowNames[0];

template <typename... Args> std::string Format(const char* format, Args... args) {
    // snprintf cuts the output at 127 characters and always terminates it.
    char text[128];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// A fixed-size text field of the record, up to its first NUL or its end, so a
// field that fills its array without a terminator is never read past.
template <size_t N> std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

std::string ResolutionText(float resolution, float unit) {
    // A zero in either value means no reading; dividing would give infinity or zero. Example: 72
    // over 1 gives " 72.0", padded to width 5.
    if (unit == 0 || resolution == 0) return std::string();
    return Format("%5.1f", static_cast<double>(resolution / unit));
}

std::string MillimetresText(float millimetres) {
    if (millimetres == 0) return std::string();
    // Example: 5.4 gives " 5.4mm"; the width of 4 pads short values with a space.
    return Format("%4.1fmm", static_cast<double>(millimetres));
}

ImageInfoGroup GeneralGroup() {
    return {"General",
            "image format, size",
            {{"File name", "File name", ""},
             {"File Size", "File Size", ""},
             {"Width x Height", "Width and Height", ""}}};
}

ImageInfoGroup ExifGroup(const std::string& caption) {
    ImageInfoGroup group{caption, "For digital cameras", {}};
    for (size_t i = 0; i < kExifRowCount; ++i) {
        std::string name = kExifRowNames[i];
        // The metering row is the one without a description.
        group.Rows.push_back({name, i + 1 == kExifRowCount ? std::string() : name, ""});
    }
    return group;
}

} // namespace

std::string FileSizeText(float kilobytes) {
    return Format("%.2f KB", static_cast<double>(kilobytes));
}

std::string ExposureTimeText(float seconds) {
    if (seconds == 0) return std::string();
    std::string text = Format("%6.3f s", static_cast<double>(seconds));
    // Exposures of half a second or less also show the reciprocal, rounded to the nearest whole
    // number. For 0.004 s, 1/0.004 + 0.5 = 250.5 gives "(1/250)". For 0.3 s, 3.33 + 0.5 gives 3,
    // so "(1/3)".
    if (seconds > 0 && seconds <= 0.5f) {
        int denominator = static_cast<int>(1.0 / static_cast<double>(seconds) + 0.5);
        text = Format("%s (1/%d)", text.c_str(), denominator);
    }
    return text;
}

std::string MeteringModeText(int mode) {
    switch (mode) {
    case 2:
        return "center weight";
    case 3:
        return "spot";
    case 5:
        return "matrix";
    default:
        return std::string();
    }
}

std::vector<ImageInfoGroup> EmptyImageInfoTexts() {
    return {GeneralGroup(), ExifGroup("Exif Info")};
}

std::vector<ImageInfoGroup> FormatImageInfo(const ImageInfo& info) {
    ImageInfoGroup general = GeneralGroup();
    general.Rows[0].Value = FieldText(info.FileName);
    general.Rows[1].Value = FileSizeText(info.FileSize);
    // Example: 4000 and 3000 give "4000 x 3000 pixels".
    general.Rows[2].Value = Format("%d x %d pixels", info.Width, info.Height);

    // Without EXIF data, the camera rows keep their names but hold empty values.
    if (!info.IsExif) return {general, ExifGroup("Exif Info:   N")};

    ImageInfoGroup exif = ExifGroup("Exif Info:   Y");
    // The order here must match kExifRowNames. CCDWidth is multiplied by 25.4 before it is shown
    // in millimetres, so 0.5 gives "12.7mm".
    const std::string values[kExifRowCount] = {
        FieldText(info.CameraMake),
        FieldText(info.CameraModel),
        FieldText(info.DateTime),
        ResolutionText(info.XResolution, info.ResolutionUnit),
        ResolutionText(info.YResolution, info.ResolutionUnit),
        info.FlashUsed ? "Yes" : "No",
        MillimetresText(info.FocalLength),
        MillimetresText(info.CCDWidth * 25.4f),
        ExposureTimeText(info.ExposureTime),
        info.ApertureFNumber == 0 ? std::string()
                                  : Format("f/%3.1f", static_cast<double>(info.ApertureFNumber)),
        MeteringModeText(info.MeteringMode),
    };
    // Rows and values share indexes, and both hold kExifRowCount entries.
    for (size_t i = 0; i < kExifRowCount; ++i)
        exif.Rows[i].Value = values[i];
    return {general, exif};
}

} // namespace kestor
