#include "imaging/PictureTransforms.h"

#include "imaging/ImagingRuntime.h"
#include "imaging/Resampling.h"

#include <utility>

using vips::VImage;

namespace {

bool IsRotation(RotateFlipTurn turn) {
    return turn == RotateFlipTurn::RotateLeft90 || turn == RotateFlipTurn::RotateRight90;
}

VImage Turned(const VImage& image, RotateFlipTurn turn) {
    switch (turn) {
    case RotateFlipTurn::RotateLeft90:
        return image.rot(VIPS_ANGLE_D270);
    case RotateFlipTurn::RotateRight90:
        return image.rot(VIPS_ANGLE_D90);
    case RotateFlipTurn::FlipHorizontal:
        return image.flip(VIPS_DIRECTION_HORIZONTAL);
    case RotateFlipTurn::FlipVertical:
        return image.flip(VIPS_DIRECTION_VERTICAL);
    }
    return image;
}

} // namespace

Picture MakeThumbnail(const Picture& picture) {
    Picture thumbnail;
    if (!picture.IsValid() || !StartImaging()) return thumbnail;
    try {
        thumbnail.Image =
            ResizeExactly(AsOpaqueRgb(picture.Image), kListThumbnailWidth, kListThumbnailHeight)
                .copy_memory();
        thumbnail.XResolution = picture.XResolution;
        thumbnail.YResolution = picture.YResolution;
    } catch (const vips::VError&) {
        vips_error_clear();
        thumbnail.Image = VImage();
    }
    return thumbnail;
}

int RotateFlip(Picture& picture, RotateFlipTurn turn) {
    if (!picture.IsValid() || !StartImaging()) return -1;
    try {
        // Kept in memory so repeated turns do not stack up a pipeline.
        picture.Image = Turned(picture.Image, turn).copy_memory();
    } catch (const vips::VError&) {
        vips_error_clear();
        return -1;
    }
    if (IsRotation(turn)) std::swap(picture.XResolution, picture.YResolution);
    return 0;
}
