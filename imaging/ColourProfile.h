#pragma once
// Pictures' colour profiles. A photo with an embedded ICC profile (Display P3
// from a phone, Adobe RGB, CMYK) stores numbers that mean its profile's
// colours; written or shown as if they were sRGB they look dull or false. So
// every picture's numbers are brought to sRGB before anything else uses them;
// a picture without a profile is taken as sRGB already.

#include <vips/vips8>

namespace kestor {

// Whether the decoded image carries an embedded ICC profile.
bool HasColourProfile(const vips::VImage& image);

// `image` converted from its embedded profile to sRGB (8 bits a band, extra
// bands such as alpha kept). Without a profile it is returned as it is. A
// profile that cannot be read or does not fit the pixels (corrupt, a CMYK
// profile on RGB) is ignored, and the numbers are taken as they are: the
// picture still shows, only its colours are not corrected.
vips::VImage ProfileToSrgb(const vips::VImage& image);

// Any decoded image as opaque 8-bit sRGB, its profile applied first (see
// ProfileToSrgb and AsOpaqueRgb). Not turned: see TurnUpright.
vips::VImage AsProfiledOpaqueRgb(const vips::VImage& image);

} // namespace kestor
