/*
 * Builds a folder's index picture: ComposeFolderImage fits the background into the box, resizes it
 * to exactly that size and, when a photo is valid, WithPhoto places it with PlaceFolderPhoto,
 * resizes it, inserts it and outlines it in white. The canvas is tagged at 96 dpi, JPEG-encoded
 * and written whole through ReplaceFileContents, and libvips errors become a failure naming the
 * output path.
 */
#include "imaging/FolderImage.h"

#include "imaging/FileReplacement.h"
#include "imaging/FitRect.h"
#include "imaging/ImageEncoders.h"
#include "imaging/ImagingFailure.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/Resampling.h"
#include "platform/PathText.h"

namespace kestor {

using vips::VImage;

namespace {

constexpr int kInset = 20;
constexpr int kFramePenWidth = 3;
constexpr int kFrameShiftLeft = 2;
constexpr double kNewCanvasDpi = 96.0;
const std::vector<double> kWhite{255, 255, 255};

void FillWhite(const VImage& canvas, int left, int top, int width, int height) {
    canvas.draw_rect(kWhite, left, top, width, height, VImage::option()->set("fill", true));
}

// A pen of odd width centred on a path through pixel centres covers the path's
// pixel and (width - 1) / 2 pixels on each side of it.
void DrawFrame(const VImage& canvas, const PhotoPlacement& place) {
    const int half = kFramePenWidth / 2;
    // Example: placement X=20, Y=20, 100x80 gives left=17, top=19, right=117, bottom=99, so the
    // bands cover rows 19–21 and 99–101 and columns 17–19 and 117–119, each 103 or 83 pixels long.
    const int left = place.X - kFrameShiftLeft - half;
    const int top = place.Y - half;
    const int right = left + place.Width;
    const int bottom = top + place.Height;
    const int spanWidth = place.Width + kFramePenWidth;
    const int spanHeight = place.Height + kFramePenWidth;
    FillWhite(canvas, left, top, spanWidth, kFramePenWidth);
    FillWhite(canvas, left, bottom, spanWidth, kFramePenWidth);
    FillWhite(canvas, left, top, kFramePenWidth, spanHeight);
    FillWhite(canvas, right, top, kFramePenWidth, spanHeight);
}

VImage WithPhoto(const VImage& canvas, const Picture& photo) {
    const PhotoPlacement place =
        PlaceFolderPhoto(canvas.width(), canvas.height(), photo.Width(), photo.Height());
    // An empty placement leaves the canvas as it was, with no photo and no frame.
    if (place.IsEmpty()) return canvas;
    const VImage scaled = ResizeExactly(AsOpaqueRgb(photo.Image), place.Width, place.Height);
    // draw_rect paints in place, so the inserted image is first rendered into its own memory copy
    // and the caller's canvas stays unchanged.
    const VImage framed = canvas.insert(scaled, place.X, place.Y).copy_memory();
    DrawFrame(framed, place);
    return framed;
}

} // namespace

PhotoPlacement PlaceFolderPhoto(int imageWidth, int imageHeight, int photoWidth, int photoHeight) {
    const int innerWidth = imageWidth - 2 * kInset;
    const int innerHeight = imageHeight - 2 * kInset;
    // A box no bigger than 40 pixels on a side, or a photo without pixels, gives an empty
    // placement.
    if (innerWidth <= 0 || innerHeight <= 0 || photoWidth <= 0 || photoHeight <= 0) return {};

    const double ratio = static_cast<double>(photoHeight) / photoWidth;
    PhotoPlacement place;
    // Example: inner area 200x160 (0.8) and a photo of 300x400 (1.333) give height 160 and width
    // 120, so X=(200-120)/2+20=60 and Y=20.
    if (static_cast<double>(innerHeight) / innerWidth < ratio) {
        place.Height = innerHeight;
        place.Width = static_cast<int>(innerHeight / ratio);
        place.X = (innerWidth - place.Width) / 2 + kInset;
        place.Y = kInset;
        return place;
    }
    place.Width = innerWidth;
    place.Height = static_cast<int>(innerWidth * ratio);
    place.X = kInset;
    place.Y = (innerHeight - place.Height) / 2 + kInset;
    return place;
}

Status ComposeFolderImage(const Picture& background, const Picture& photo, int boxWidth,
                          int boxHeight, int& outWidth, int& outHeight,
                          const std::string& outputFolder) {
    const FitResult fitted = FitRect(background, boxWidth, boxHeight);
    outWidth = fitted.Width();
    outHeight = fitted.Height();
    // outWidth and outHeight are set before any failure, and a missing runtime is reported before
    // an empty size.
    const ImageEncoder* jpeg = StartImaging() ? JpegEncoder() : nullptr;
    if (!jpeg) return ImagingUnavailable();
    if (outWidth <= 0 || outHeight <= 0) return EmptyImageSize(outWidth, outHeight);
    const std::string path = EnsureTrailingSeparator(outputFolder) + "thumb/folder_1.jpg";
    try {
        VImage canvas = ResizeExactly(AsOpaqueRgb(background.Image), outWidth, outHeight);
        if (photo.IsValid()) canvas = WithPhoto(canvas, photo);
        const auto bytes =
            EncodeImage(WithResolution(canvas, kNewCanvasDpi, kNewCanvasDpi), *jpeg, std::nullopt);
        if (!ReplaceFileContents(path, bytes)) return CannotWritePicture(path);
        return Status::Ok();
    } catch (const vips::VError& error) {
        return ImagingFailed("composing " + path, error);
    }
}

} // namespace kestor
