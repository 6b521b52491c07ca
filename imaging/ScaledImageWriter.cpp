/*
 * Writes one scaled JPEG from a decoded picture. It checks the picture and the imaging runtime,
 * works out the output size, converts and scales the image, encodes it with the optional
 * watermark, and then replaces the file. Each failure becomes its own Status, and vips errors are
 * caught and reported with the output path.
 */
#include "imaging/ScaledImageWriter.h"

#include "imaging/FileReplacement.h"
#include "imaging/ImagingFailure.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/Resampling.h"
#include "imaging/ScaledOutput.h"

namespace kestor {

using vips::VImage;

Status SaveScaledImage(const Picture& picture, int boxWidth, int boxHeight, int& outWidth,
                       int& outHeight, const std::string& outputPath, const std::string& watermark,
                       bool crop, std::optional<unsigned> quality) {
    // Zeroed first, so any failure before the size is known reports 0 × 0.
    outWidth = 0;
    outHeight = 0;
    if (!picture.IsValid()) return NoPicture();
    if (!StartImaging()) return ImagingUnavailable();
    const OutputSize size =
        ScaledOutputSize(picture.Width(), picture.Height(), boxWidth, boxHeight, crop);
    // The size is reported even when it is empty, and the error below carries it too.
    outWidth = size.Width;
    outHeight = size.Height;
    if (size.IsEmpty()) return EmptyImageSize(size.Width, size.Height);
    try {
        const VImage scaled =
            ScaleToOutput(AsOpaqueRgb(picture.Image), size.Width, size.Height, crop);
        const auto bytes =
            EncodeScaledJpeg(scaled, picture.XResolution, picture.YResolution, watermark, quality);
        // The file is touched only after encoding has succeeded, so a vips error leaves it as it
        // was.
        if (!ReplaceFileContents(outputPath, bytes)) return CannotWritePicture(outputPath);
        return Status::Ok();
    } catch (const vips::VError& error) {
        return ImagingFailed("scaling the image for " + outputPath, error);
    }
}

} // namespace kestor
