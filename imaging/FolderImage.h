#pragma once
// The picture that stands for an album folder on its parent's index page: a
// folder background with one of the folder's photos set into it.

#include "imaging/Picture.h"
#include "platform/Failure.h"

#include <string>

namespace kestor {

struct PhotoPlacement {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
};

// Where a photo of photoWidth x photoHeight goes on a folder image of
// imageWidth x imageHeight: fitted into the area 20 pixels in from each edge,
// centred on the axis it does not fill.
PhotoPlacement PlaceFolderPhoto(int imageWidth, int imageHeight, int photoWidth, int photoHeight);

// Writes outputFolder + "thumb/folder_1.jpg": `background` fitted into
// boxWidth x boxHeight (that size is returned through outWidth/outHeight),
// `photo` drawn into the place PlaceFolderPhoto gives, outlined by a 3-pixel
// white frame whose path runs along the photo's edges shifted 2 pixels left.
// JPEG at the encoder's default quality. Without a photo the background is
// written alone. Fails when nothing could be written.
Status ComposeFolderImage(const Picture& background, const Picture& photo, int boxWidth,
                          int boxHeight, int& outWidth, int& outHeight,
                          const std::string& outputFolder);

} // namespace kestor
