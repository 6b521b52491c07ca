#include "imaging/PictureTransforms.h"

#include "imaging/ColourProfile.h"
#include "imaging/ExifPreview.h"
#include "imaging/ImagingFailure.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/Orientation.h"
#include "imaging/PictureIo.h"
#include "imaging/Resampling.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace kestor {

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
        thumbnail.Image =
            ResizeExactly(AsOpaqueRgb(picture.Image), ThumbnailPixels(kListThumbnailWidth, scale),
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

// Shapes (width over height) this close are the same: the camera rounded the
// preview's size.
constexpr double kSameShape = 1.02;
// Letterboxing 16:9 into 4:3 changes the shape by a third; a preview further
// off shows another picture, or the photo before it was turned.
constexpr double kShapeLimit = 1.5;
// Letterbox bars are black; JPEG ringing lifts them a little near the photo.
constexpr double kDarkBar = 32.0;
// No camera's preview is this big; a header claiming more is a costly decode.
constexpr double kMaxPreviewPixels = 4e6;

struct Region {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;

    bool IsEmpty() const { return Width <= 0 || Height <= 0; }
};

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

double Shape(int width, int height) {
    return static_cast<double>(width) / height;
}

// The centred part of a width x height preview that has the photo's shape:
// what a camera fills when it letterboxes the photo into its preview.
Region CentredRegion(int width, int height, double photoShape) {
    if (Shape(width, height) > photoShape) {
        const int inside = std::clamp(static_cast<int>(std::lround(height * photoShape)), 1, width);
        return {(width - inside) / 2, 0, inside, height};
    }
    const int inside = std::clamp(static_cast<int>(std::lround(width / photoShape)), 1, height);
    return {0, (height - inside) / 2, width, inside};
}

bool IsDark(const VImage& image, const Region& strip) {
    if (strip.IsEmpty()) return true;
    return image.extract_area(strip.Left, strip.Top, strip.Width, strip.Height).avg() <= kDarkBar;
}

// Whether what lies outside `inside` (two bars, one either side) is black.
bool BarsAreDark(const VImage& image, const Region& inside) {
    const int width = image.width();
    const int height = image.height();
    if (inside.Width < width)
        return IsDark(image, {0, 0, inside.Left, height}) &&
               IsDark(image,
                      {inside.Left + inside.Width, 0, width - inside.Left - inside.Width, height});
    return IsDark(image, {0, 0, width, inside.Top}) &&
           IsDark(image,
                  {0, inside.Top + inside.Height, width, height - inside.Top - inside.Height});
}

// The part of the preview showing the photo: all of it when the shapes agree
// or the camera squeezed the photo in; the inside of the bars when it
// letterboxed it. Nothing for a preview of another shape altogether.
std::optional<Region> PhotoInPreview(const VImage& preview, double photoShape) {
    const Region whole{0, 0, preview.width(), preview.height()};
    const double previewShape = Shape(preview.width(), preview.height());
    const double mismatch = std::max(previewShape / photoShape, photoShape / previewShape);
    if (mismatch <= kSameShape) return whole;
    if (mismatch > kShapeLimit) return std::nullopt;
    const Region inside = CentredRegion(preview.width(), preview.height(), photoShape);
    return BarsAreDark(preview, inside) ? inside : whole;
}

// The preview's pixels given the photo's colour profile, then converted from
// it to sRGB.
VImage ProfiledLike(const VImage& preview, const VImage& photo) {
    VImage profiled = preview.copy();
    size_t size = 0;
    const void* profile = photo.get_blob(VIPS_META_ICC_NAME, &size);
    vips_image_set_blob_copy(profiled.get_image(), VIPS_META_ICC_NAME, profile, size);
    return AsProfiledOpaqueRgb(profiled);
}

// The thumbnail made from the camera's preview in the file's EXIF block, at
// least as detailed as the slot; an invalid picture when there is none fit
// for it (the caller then decodes the photo itself).
Picture PreviewThumbnail(const VImage& header, double scale) {
    Picture made;
    if (header.width() <= 0 || header.height() <= 0) return made;
    if (header.get_typeof("exif-data") == 0) return made;
    try {
        size_t size = 0;
        const auto* block = static_cast<const uint8_t*>(header.get_blob("exif-data", &size));
        const std::optional<ExifPreviewSpan> span = FindExifPreview(block, size);
        if (!span) return made;
        // The bytes belong to the header, which outlives the decode below.
        const VImage preview =
            VImage::new_from_buffer(block + span->Offset, span->Length, "",
                                    VImage::option()->set("fail_on", VIPS_FAIL_ON_WARNING));
        if (static_cast<double>(preview.width()) * preview.height() > kMaxPreviewPixels)
            return made;
        // The camera made the preview from the photo's own numbers, before any
        // turn: it takes the photo's profile and orientation.
        const VImage pixels = AsOpaqueRgb(preview).copy_memory();
        const std::optional<Region> region =
            PhotoInPreview(pixels, Shape(header.width(), header.height()));
        const int orientation = OrientationOf(header);
        const bool swaps = SwapsSides(orientation);
        const int width = ThumbnailPixels(kListThumbnailWidth, scale);
        const int height = ThumbnailPixels(kListThumbnailHeight, scale);
        // The slot's pixels as the preview stores them, before the turn.
        const int storedWidth = swaps ? height : width;
        const int storedHeight = swaps ? width : height;
        if (!region || region->Width < storedWidth || region->Height < storedHeight) return made;
        VImage photo =
            pixels.extract_area(region->Left, region->Top, region->Width, region->Height);
        if (HasColourProfile(header)) photo = ProfiledLike(photo, header);
        made.Image =
            TurnUpright(ResizeExactly(photo, storedWidth, storedHeight), orientation).copy_memory();
        made.XResolution = HorizontalDpi(header);
        made.YResolution = VerticalDpi(header);
        if (swaps) std::swap(made.XResolution, made.YResolution);
    } catch (const vips::VError&) {
        vips_error_clear();
        made.Image = VImage();
    }
    return made;
}

// Through the library's own thumbnailer, which decodes JPEGs at a fraction of
// their size. It is asked for the stored pixels, which are turned here as
// everywhere else. Throws vips::VError.
Picture DecodedThumbnail(const std::string& path, const VImage& header, double scale) {
    const int orientation = OrientationOf(header);
    const bool swaps = SwapsSides(orientation);
    const int width = ThumbnailPixels(kListThumbnailWidth, scale);
    const int height = ThumbnailPixels(kListThumbnailHeight, scale);
    Picture made;
    made.XResolution = HorizontalDpi(header);
    made.YResolution = VerticalDpi(header);
    if (swaps) std::swap(made.XResolution, made.YResolution);
    const VImage stored = VImage::thumbnail(path.c_str(), swaps ? height : width,
                                            VImage::option()
                                                ->set("height", swaps ? width : height)
                                                ->set("size", VIPS_SIZE_FORCE)
                                                ->set("no_rotate", true));
    // The stored numbers, reduced, with the file's profile still attached (a
    // CMYK photo comes out of the thumbnailer in sRGB already, and its
    // profile then no longer fits: it is passed over).
    made.Image = TurnUpright(AsProfiledOpaqueRgb(stored), orientation).copy_memory();
    return made;
}

// Even libjpeg's reduced decode must unpack all of a photo's compressed data;
// the camera's own preview, when it is detailed enough, costs far less.
// Throws vips::VError.
Picture ThumbnailOfFile(const std::string& path, double scale) {
    const VImage header = OpenImageFile(path);
    Picture made = PreviewThumbnail(header, scale);
    if (made.IsValid()) return made;
    return DecodedThumbnail(path, header, scale);
}

} // namespace

Status MakeThumbnailFromPreview(const std::string& path, Picture& thumbnail, double scale) {
    if (!IsRegularFile(path)) return CannotDecode(path, "not a regular file");
    if (!StartImaging()) return ImagingUnavailable();
    const Failure noPreview =
        MakeFailure(FailureCode::NotFound, path + " holds no camera preview fit for a thumbnail");
    try {
        Picture made = PreviewThumbnail(OpenImageFile(path), scale);
        if (!made.IsValid()) return noPreview;
        thumbnail = std::move(made);
        return Status::Ok();
    } catch (const vips::VError&) {
        vips_error_clear();
        return noPreview;
    }
}

Status MakeThumbnailFromFile(const std::string& path, Picture& thumbnail, double scale) {
    if (!IsRegularFile(path)) return CannotDecode(path, "not a regular file");
    if (!StartImaging()) return ImagingUnavailable();
    try {
        thumbnail = ThumbnailOfFile(path, scale);
        return Status::Ok();
    } catch (const vips::VError&) {
        vips_error_clear();
    }
    // Formats only ImageMagick reads (WMF) are not open to the thumbnailer.
    Picture picture;
    if (Status loaded = LoadPicture(path, picture); !loaded) return loaded;
    Picture made = MakeThumbnail(picture, scale);
    if (!made.IsValid()) return CannotDecode(path, "no thumbnail could be made");
    thumbnail = std::move(made);
    return Status::Ok();
}

Status RotateFlip(Picture& picture, RotateFlipTurn turn) {
    if (!picture.IsValid()) return NoPicture();
    if (!StartImaging()) return ImagingUnavailable();
    try {
        // Kept in memory so repeated turns do not stack up a pipeline.
        picture.Image = Turned(picture.Image, turn).copy_memory();
    } catch (const vips::VError& error) {
        return ImagingFailed("turning the picture", error);
    }
    if (IsRotation(turn)) std::swap(picture.XResolution, picture.YResolution);
    return Status::Ok();
}

} // namespace kestor
