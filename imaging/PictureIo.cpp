#include "imaging/PictureIo.h"

#include "imaging/CameraData.h"
#include "imaging/ColourProfile.h"
#include "imaging/FileReplacement.h"
#include "imaging/ImagingFailure.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/JpegComments.h"
#include "imaging/Orientation.h"
#include "imaging/Resampling.h"
#include "platform/PathText.h"
#include "platform/RegularFile.h"

#include <utility>
#include <vector>

namespace kestor {

using vips::VImage;

namespace {

// Decoding happens into memory; a header claiming more than this (a quarter
// of a gigapixel, three quarters of a gigabyte of RGB) is not a photo we can
// hold, and trusting it would let one broken file exhaust the machine.
constexpr double kMaxLoadedPixels = 250e6;

bool Fits(const VImage& image) {
    return static_cast<double>(image.width()) * image.height() <= kMaxLoadedPixels;
}

std::string ExtensionOf(const std::string& path) {
    const std::string name = FileNameOf(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

} // namespace

VImage OpenImageFile(const std::string& path, vips::VOption* options) {
    if (!IsRegularFile(path)) {
        // The loaders would open it and wait for bytes that never come; the
        // options are ours to free, as a loader would have.
        delete options;
        throw vips::VError(path + ": not a regular file");
    }
    try {
        // The normal loaders first; ImageMagick covers what they refuse (WMF).
        return VImage::new_from_file(path.c_str(), options);
    } catch (const vips::VError&) {
        vips_error_clear();
        return VImage::magickload(path.c_str());
    }
}

Status LoadPicture(const std::string& path, Picture& picture) {
    if (!StartImaging()) return ImagingUnavailable();
    try {
        const VImage file = OpenImageFile(path);
        if (!Fits(file)) return CannotDecode(path, "the picture is too large");
        const int orientation = OrientationOf(file);
        Picture loaded;
        loaded.XResolution = HorizontalDpi(file);
        loaded.YResolution = VerticalDpi(file);
        if (SwapsSides(orientation)) std::swap(loaded.XResolution, loaded.YResolution);
        loaded.Image = TurnUpright(AsProfiledOpaqueRgb(file), orientation).copy_memory();
        picture = std::move(loaded);
        return Status::Ok();
    } catch (const vips::VError& error) {
        std::string reason = ReasonOf(error);
        vips_error_clear();
        return CannotDecode(path, reason);
    }
}

Status SavePicture(const Picture& picture, const std::string& path, const ImageEncoder& encoder,
                   std::optional<unsigned> quality) {
    if (!picture.IsValid()) return NoPicture();
    if (!StartImaging()) return ImagingUnavailable();
    try {
        const VImage rgb =
            WithResolution(AsOpaqueRgb(picture.Image), picture.XResolution, picture.YResolution);
        if (!ReplaceFileContents(path, EncodeImage(rgb, encoder, quality)))
            return CannotWritePicture(path);
        return Status::Ok();
    } catch (const vips::VError& error) {
        return ImagingFailed("encoding " + path, error);
    }
}

std::string MimeTypeForOwnName(const std::string& path) {
    const std::string extension = AsciiLower(ExtensionOf(path));
    if (extension == "bmp") return "image/bmp";
    if (extension == "jpg") return "image/jpeg";
    if (extension == "gif") return "image/gif";
    return "image/emf";
}

namespace {

// The picture over its JPEG file, keeping the file's camera data.
Status SaveJpegKeepingCameraData(const Picture& picture, const std::string& path) {
    if (!picture.IsValid()) return NoPicture();
    if (!StartImaging()) return ImagingUnavailable();
    try {
        const CameraData data = ReadCameraData(path);
        const VImage rgb =
            WithResolution(AsOpaqueRgb(picture.Image), picture.XResolution, picture.YResolution);
        const std::vector<unsigned char> bytes =
            WithJpegComments(EncodeJpegKeepingMetadata(WithCameraData(rgb, data)), data.Comments);
        if (!ReplaceFileContents(path, bytes)) return CannotWritePicture(path);
        return Status::Ok();
    } catch (const vips::VError& error) {
        return ImagingFailed("encoding " + path, error);
    }
}

} // namespace

Status SavePictureUnderOwnName(const Picture& picture, const std::string& path) {
    ImageEncoder encoder;
    if (FindEncoder(MimeTypeForOwnName(path), &encoder) < 0)
        return MakeFailure(FailureCode::Invalid,
                           "Kestor cannot write pictures of the type of " + path);
    if (encoder.MimeType == "image/jpeg") return SaveJpegKeepingCameraData(picture, path);
    return SavePicture(picture, path, encoder);
}

} // namespace kestor
