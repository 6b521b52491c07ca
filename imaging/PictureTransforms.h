#pragma once
// Changes the views make to a decoded picture: the small thumbnail for image
// lists, and the quarter turns and mirrors of the photo preview.

#include "imaging/Picture.h"
#include "platform/Failure.h"

#include <string>

namespace kestor {

constexpr int kListThumbnailWidth = 120;
constexpr int kListThumbnailHeight = 80;

// The picture squeezed to exactly 120 x 80 (proportions not kept), with the
// picture's resolution. An invalid picture gives an invalid one. A `scale`
// above 1 makes that many device pixels per list pixel (120 x 80 times the
// screen's pixel ratio), so the thumbnail stays sharp on HiDPI screens.
Picture MakeThumbnail(const Picture& picture, double scale = 1.0);

// The same thumbnail straight from a file, without decoding it at full size:
// what a view listing a folder of photos wants. Like LoadPicture, it shows the
// photo upright and in sRGB. The camera's preview in the
// EXIF block is taken when it is fit for it (see MakeThumbnailFromPreview),
// else JPEGs are decoded at a fraction of their size. Fails when the file
// cannot be decoded or is no regular file (a pipe or device named like a
// picture would block or never end); `thumbnail` is then untouched.
Status MakeThumbnailFromFile(const std::string& path, Picture& thumbnail, double scale = 1.0);

// The thumbnail from the preview JPEG a camera stores in the file's EXIF
// block alone. The camera stores it as it stores the photo, so it is turned by
// the photo's orientation and converted from the photo's colour profile. The preview must decode
// cleanly and, once the black bars of a photo letterboxed into it are cut off, hold at least the
// thumbnail's pixels; its shape must be near the photo's. Fails (`thumbnail` untouched) when the
// file has no such preview; the photo itself is never decoded, so a broken photo with a sound
// preview still gets a thumbnail.
Status MakeThumbnailFromPreview(const std::string& path, Picture& thumbnail, double scale = 1.0);

// The pixel size of a list thumbnail at `scale` (at least 1 x 1).
int ThumbnailPixels(int listPixels, double scale);

enum class RotateFlipTurn {
    RotateLeft90,   // "Rotate Left 90": a quarter turn counter-clockwise
    RotateRight90,  // "Rotate Right 90": a quarter turn clockwise
    FlipHorizontal, // "Flip Horizontal": mirrored left to right
    FlipVertical,   // "Flip Vertical": mirrored top to bottom
};

// Turns `picture` in place; the two rotations swap its width and height (and
// its horizontal and vertical resolution). On failure the picture is
// unchanged.
Status RotateFlip(Picture& picture, RotateFlipTurn turn);

} // namespace kestor
