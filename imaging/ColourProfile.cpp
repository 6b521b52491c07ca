#include "imaging/ColourProfile.h"

#include "imaging/Resampling.h"

namespace kestor {

using vips::VImage;

namespace {

constexpr const char* kSrgbProfile = "srgb";

} // namespace

bool HasColourProfile(const VImage& image) {
    return image.get_typeof(VIPS_META_ICC_NAME) != 0;
}

VImage ProfileToSrgb(const VImage& image) {
    if (!HasColourProfile(image)) return image;
    try {
        // The profile is read and checked against the pixels here, before any
        // pixel is converted, so a bad one fails now and not mid-decode. Should
        // the embedded profile not load at all, the library falls back on the
        // input profile: sRGB, the numbers as they are.
        VImage converted =
            image.icc_transform(kSrgbProfile, VImage::option()
                                                  ->set("embedded", true)
                                                  ->set("input_profile", kSrgbProfile)
                                                  ->set("depth", 8));
        // The numbers mean sRGB now; the old profile must not be applied again.
        converted.remove(VIPS_META_ICC_NAME);
        return converted;
    } catch (const vips::VError&) {
        vips_error_clear();
    }
    VImage unprofiled = image.copy();
    unprofiled.remove(VIPS_META_ICC_NAME);
    return unprofiled;
}

VImage AsProfiledOpaqueRgb(const VImage& image) {
    return AsOpaqueRgb(ProfileToSrgb(image));
}

} // namespace kestor
