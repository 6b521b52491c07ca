#pragma once
// The EXIF orientation: how a camera's stored pixels must be turned to stand
// upright. Phones and most cameras store a portrait photo as landscape pixels
// plus this tag, so every picture Kestor writes or shows is turned by it.
//
// The values are the tag's: 1 upright, 2 mirrored left to right, 3 upside
// down, 4 mirrored top to bottom, 5 mirrored along the main diagonal, 6 to be
// turned a quarter clockwise, 7 mirrored along the other diagonal, 8 to be
// turned a quarter counter-clockwise.

#include <vips/vips8>

namespace kestor {

// A rectangle of pixels.
struct PixelRegion {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// The orientation a decoded file states, 1 to 8; 1 when it states none or a
// value outside that range (no camera writes one; it cannot mean a turn).
int OrientationOf(const vips::VImage& image);

// Whether the orientation exchanges width and height (5 to 8).
bool SwapsSides(int orientation);

// `stored` turned and mirrored as `orientation` asks, so it stands upright.
// Out-of-range values leave it as it is.
vips::VImage TurnUpright(const vips::VImage& stored, int orientation);

// The rectangle of a storedWidth x storedHeight picture that becomes `upright`
// (a rectangle of the picture as it stands) once turned by `orientation`.
// Lets a region be cut, and reduced, before the turn: turning the few pixels
// of a reduced image costs far less than turning the decoded photo.
PixelRegion StoredRegion(const PixelRegion& upright, int storedWidth, int storedHeight,
                         int orientation);

} // namespace kestor
