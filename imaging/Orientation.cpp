/*
 * Translates EXIF orientation values into libvips turns and maps rectangles between the upright
 * picture and the stored pixels. OrientationOf reads the tag and falls back to 1. TurnUpright
 * applies the matching rotation and mirror. StoredRegion maps two opposite corners of an upright
 * rectangle through StoredPoint, so a caller can cut and reduce the stored image before turning
 * it.
 */
#include "imaging/Orientation.h"

#include <algorithm>
#include <utility>

namespace kestor {

using vips::VImage;

namespace {

constexpr const char* kOrientationField = "orientation";

bool IsKnown(int orientation) {
    return orientation >= 1 && orientation <= 8;
}

struct Point {
    int X = 0;
    int Y = 0;
};

// Where the pixel shown at (u, v) of the upright picture lies in the stored one.
Point StoredPoint(int u, int v, int storedWidth, int storedHeight, int orientation) {
    // These are the last pixel indices, so a mirror sends 0 to right and right to 0.
    const int right = storedWidth - 1;
    const int bottom = storedHeight - 1;
    switch (orientation) {
    case 2:
        return {right - u, v};
    case 3:
        return {right - u, bottom - v};
    case 4:
        return {u, bottom - v};
    case 5:
        return {v, u};
    case 6:
        return {v, bottom - u};
    case 7:
        return {right - v, bottom - u};
    case 8:
        return {right - v, u};
    default:
        return {u, v};
    }
}

} // namespace

int OrientationOf(const VImage& image) {
    // A file without the field counts as upright, the same as an out-of-range value.
    if (image.get_typeof(kOrientationField) == 0) return 1;
    const int orientation = image.get_int(kOrientationField);
    return IsKnown(orientation) ? orientation : 1;
}

bool SwapsSides(int orientation) {
    return orientation >= 5 && orientation <= 8;
}

VImage TurnUpright(const VImage& stored, int orientation) {
    switch (orientation) {
    case 2:
        return stored.flip(VIPS_DIRECTION_HORIZONTAL);
    case 3:
        return stored.rot(VIPS_ANGLE_D180);
    case 4:
        return stored.flip(VIPS_DIRECTION_VERTICAL);
    case 5:
        return stored.rot(VIPS_ANGLE_D90).flip(VIPS_DIRECTION_HORIZONTAL);
    case 6:
        return stored.rot(VIPS_ANGLE_D90);
    case 7:
        return stored.rot(VIPS_ANGLE_D270).flip(VIPS_DIRECTION_HORIZONTAL);
    case 8:
        return stored.rot(VIPS_ANGLE_D270);
    default:
        return stored;
    }
}

PixelRegion StoredRegion(const PixelRegion& upright, int storedWidth, int storedHeight,
                         int orientation) {
    // An empty request gives the all-zero rectangle rather than a flipped one.
    if (upright.Width <= 0 || upright.Height <= 0) return {};
    const Point first =
        StoredPoint(upright.Left, upright.Top, storedWidth, storedHeight, orientation);
    const Point last =
        StoredPoint(upright.Left + upright.Width - 1, upright.Top + upright.Height - 1, storedWidth,
                    storedHeight, orientation);
    // The turn can swap which corner comes first, so the bounds are taken with min and max. For
    // example, with orientation 6 on stored 400x300, the upright {0,0,10,20} maps to {0,299} and
    // {19,290}, giving {0,290,20,10}.
    const int left = std::min(first.X, last.X);
    const int top = std::min(first.Y, last.Y);
    return {left, top, std::max(first.X, last.X) - left + 1, std::max(first.Y, last.Y) - top + 1};
}

} // namespace kestor
