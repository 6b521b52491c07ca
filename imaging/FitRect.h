#pragma once

namespace kestor {

// Where a picture lands when it is fitted into a box, proportions kept.

struct Picture;

struct FitResult {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// The picture (width x height) scaled to touch the box (boxWidth x boxHeight)
// on two sides and centred on the other axis; smaller pictures are enlarged.
// A picture without pixels fits as an empty rectangle at the origin.
FitResult FitRect(int width, int height, int boxWidth, int boxHeight);
FitResult FitRect(const Picture& picture, int boxWidth, int boxHeight);

} // namespace kestor
