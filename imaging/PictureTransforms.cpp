#include "imaging/PictureTransforms.h"

#include "imaging/ImagingRuntime.h"
#include "imaging/PictureIo.h"
#include "imaging/Resampling.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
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

int ThumbnailPixels(int listPixels, double scale) {
    if (!(scale >= 1.0) || scale > 8.0) scale = 1.0;
    return std::max(1, static_cast<int>(std::lround(listPixels * scale)));
}

Picture MakeThumbnail(const Picture& picture, double scale) {
    Picture thumbnail;
    if (!picture.IsValid() || !StartImaging()) return thumbnail;
    try {
        thumbnail.Image = ResizeExactly(AsOpaqueRgb(picture.Image),
                                        ThumbnailPixels(kListThumbnailWidth, scale),
                                        ThumbnailPixels(kListThumbnailHeight, scale))
                              .copy_memory();
        thumbnail.XResolution = picture.XResolution;
        thumbnail.YResolution = picture.YResolution;
    } catch (const vips::VError&) {
        vips_error_clear();
        thumbnail.Image = VImage();
    }
    return thumbnail;
}

namespace {

// Through the library's own thumbnailer, which decodes JPEGs at a fraction of
// their size. Throws vips::VError.
Picture ThumbnailOfFile(const std::string& path, double scale) {
    const VImage header = OpenImageFile(path);
    Picture made;
    made.XResolution = HorizontalDpi(header);
    made.YResolution = VerticalDpi(header);
    // Stored pixels, never turned by an orientation tag.
    made.Image = AsOpaqueRgb(VImage::thumbnail(path.c_str(),
                                               ThumbnailPixels(kListThumbnailWidth, scale),
                                               VImage::option()
                                                   ->set("height", ThumbnailPixels(
                                                                       kListThumbnailHeight, scale))
                                                   ->set("size", VIPS_SIZE_FORCE)
                                                   ->set("no_rotate", true)))
                     .copy_memory();
    return made;
}

} // namespace

int MakeThumbnailFromFile(const std::string& path, Picture& thumbnail, double scale) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    if (!StartImaging()) return -1;
    try {
        thumbnail = ThumbnailOfFile(path, scale);
        return 0;
    } catch (const vips::VError&) {
        vips_error_clear();
    }
    // Formats only ImageMagick reads (WMF) are not open to the thumbnailer.
    Picture picture;
    if (LoadPicture(path, picture) != 0) return -1;
    Picture made = MakeThumbnail(picture, scale);
    if (!made.IsValid()) return -1;
    thumbnail = std::move(made);
    return 0;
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
