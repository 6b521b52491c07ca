#pragma once
// Changes the views make to a decoded picture: the small thumbnail for image
// lists, and the quarter turns and mirrors of the photo preview.

#include "imaging/Picture.h"

#include <string>

constexpr int kListThumbnailWidth = 120;
constexpr int kListThumbnailHeight = 80;

// The picture squeezed to exactly 120 x 80 (proportions not kept), with the
// picture's resolution. An invalid picture gives an invalid one.
Picture MakeThumbnail(const Picture& picture);

// The same thumbnail straight from a file, without decoding it at full size
// (JPEGs are decoded at a fraction of their size): what a view listing a
// folder of photos wants. Returns 0, or -1 when the file cannot be decoded
// (`thumbnail` is then untouched).
int MakeThumbnailFromFile(const std::string& path, Picture& thumbnail);

enum class RotateFlipTurn {
    RotateLeft90,   // "Rotate Left 90": a quarter turn counter-clockwise
    RotateRight90,  // "Rotate Right 90": a quarter turn clockwise
    FlipHorizontal, // "Flip Horizontal": mirrored left to right
    FlipVertical,   // "Flip Vertical": mirrored top to bottom
};

// Turns `picture` in place; the two rotations swap its width and height (and
// its horizontal and vertical resolution). Returns 0, or -1 with the picture
// unchanged.
int RotateFlip(Picture& picture, RotateFlipTurn turn);
