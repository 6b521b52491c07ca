#include "imaging/MainAndThumbnailWriter.h"

#include "imaging/ColourProfile.h"
#include "imaging/FileReplacement.h"
#include "imaging/ImageEncoders.h"
#include "imaging/ImagingFailure.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/Orientation.h"
#include "imaging/PictureIo.h"
#include "imaging/Resampling.h"
#include "imaging/ScaledOutput.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace kestor {

using vips::VImage;

namespace {

// JPEG shrink-on-load is a block average: it is only as good as a proper
// reduction when the reduction that follows still has this many source pixels
// per output pixel along each axis. Measured on 12 MP photos for a 1024 box
// (bench/imaging): 1/2 decodes at about 1.95x keep the main image above 48 dB
// against a full-resolution Lanczos reduction, while about 1.5x falls to 45 dB.
constexpr double kMinSourcePixelsPerOutputPixel = 1.9;

constexpr int kShrinkFactors[] = {8, 4, 2};

// The photo as it stands: sizes and resolution are those of the upright
// picture, after its orientation's turn.
struct SourceFile {
    VImage Header;
    int Width = 0;
    int Height = 0;
    double XDpi = 96.0;
    double YDpi = 96.0;
    int Orientation = 1;
    bool IsJpeg = false;
};

struct EncodedOutputs {
    std::vector<unsigned char> Main;
    std::vector<unsigned char> Thumbnail;
};

vips::VOption* SequentialAccess() {
    return VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL);
}

SourceFile OpenSource(const std::string& path) {
    SourceFile source;
    source.Header = OpenImageFile(path, SequentialAccess());
    source.Width = source.Header.width();
    source.Height = source.Header.height();
    source.XDpi = HorizontalDpi(source.Header);
    source.YDpi = VerticalDpi(source.Header);
    source.Orientation = OrientationOf(source.Header);
    if (SwapsSides(source.Orientation)) {
        std::swap(source.Width, source.Height);
        std::swap(source.XDpi, source.YDpi);
    }
    source.IsJpeg = source.Header.get_typeof("vips-loader") != 0 &&
                    std::string(source.Header.get_string("vips-loader")) == "jpegload";
    return source;
}

int ShrunkSide(int side, int shrink) {
    return (side + shrink - 1) / shrink;
}

// The file's pixels, decoded as small as the output allows; for a second
// pass over the same file the header image is spent, so `fresh` reopens it.
VImage Decode(const std::string& path, const SourceFile& source, OutputSize size, bool crop,
              bool fresh) {
    const int shrink =
        source.IsJpeg ? ChooseJpegShrink(source.Width, source.Height, crop, size.Width, size.Height)
                      : 1;
    if (shrink == 1 && !fresh) return source.Header;
    vips::VOption* options = SequentialAccess();
    if (shrink > 1) options->set("shrink", shrink);
    return OpenImageFile(path, options);
}

// Whether the colour profile can be applied after the reduction: true for
// plain 8-bit RGB (every camera's and phone's JPEG), whose numbers the
// reduction mixes as well before the conversion as after it. Converting the
// output's pixels instead of the decoded photo's costs a quarter or less.
bool ProfileCanWait(const VImage& decoded) {
    return HasColourProfile(decoded) && decoded.bands() == 3 &&
           decoded.format() == VIPS_FORMAT_UCHAR &&
           decoded.interpretation() == VIPS_INTERPRETATION_sRGB;
}

// The decoded (stored, maybe shrunk) pixels reduced to the upright output:
// the region is cut and reduced before the turn, so only the output's few
// pixels are turned, never the photo's many.
VImage ReduceUpright(const VImage& decoded, int orientation, OutputSize size, bool crop) {
    const bool profileWaits = ProfileCanWait(decoded);
    const VImage stored = profileWaits ? decoded : AsProfiledOpaqueRgb(decoded);
    const bool swaps = SwapsSides(orientation);
    const int uprightWidth = swaps ? stored.height() : stored.width();
    const int uprightHeight = swaps ? stored.width() : stored.height();
    PixelRegion upright{0, 0, uprightWidth, uprightHeight};
    if (crop) {
        const int side = std::min(uprightWidth, uprightHeight);
        upright = {(uprightWidth - side) / 2, (uprightHeight - side) / 2, side, side};
    }
    const PixelRegion region = StoredRegion(upright, stored.width(), stored.height(), orientation);
    const VImage cut =
        region.Width == stored.width() && region.Height == stored.height()
            ? stored
            : stored.extract_area(region.Left, region.Top, region.Width, region.Height);
    VImage reduced =
        ResizeExactly(cut, swaps ? size.Height : size.Width, swaps ? size.Width : size.Height);
    // The reduced image still carries the photo's profile.
    if (profileWaits) reduced = AsProfiledOpaqueRgb(reduced);
    if (orientation == 1) return reduced.copy_memory();
    return TurnUpright(reduced.copy_memory(), orientation).copy_memory();
}

// The thumbnail can come from the reduced main image when that holds the
// region the thumbnail shows, with at least as many pixels.
bool ThumbnailFitsInMain(const VImage& reduced, bool mainCrop, OutputSize thumb, bool thumbCrop) {
    if (mainCrop && !thumbCrop) return false;
    const int side = std::min(reduced.width(), reduced.height());
    if (thumbCrop) return side >= std::max(thumb.Width, thumb.Height);
    return reduced.width() >= thumb.Width && reduced.height() >= thumb.Height;
}

VImage ReduceThumbnail(const std::string& path, const SourceFile& source, const VImage& reduced,
                       const MainImageRequest& main, const ThumbnailRequest& request,
                       OutputSize size) {
    if (ThumbnailFitsInMain(reduced, main.Crop, size, request.Crop))
        return ScaleToOutput(reduced, size.Width, size.Height, request.Crop);
    const VImage decoded = Decode(path, source, size, request.Crop, true);
    return ReduceUpright(decoded, source.Orientation, size, request.Crop);
}

Status WriteBoth(const MainImageRequest& main, const ThumbnailRequest& thumbnail,
                 const EncodedOutputs& outputs) {
    if (!ReplaceFileContents(main.OutputPath, outputs.Main))
        return CannotWritePicture(main.OutputPath);
    if (ReplaceFileContents(thumbnail.OutputPath, outputs.Thumbnail)) return Status::Ok();
    std::remove(main.OutputPath.c_str());
    return CannotWritePicture(thumbnail.OutputPath);
}

} // namespace

int ChooseJpegShrink(int width, int height, bool crop, int outWidth, int outHeight) {
    const int regionWidth = crop ? std::min(width, height) : width;
    const int regionHeight = crop ? std::min(width, height) : height;
    for (const int shrink : kShrinkFactors) {
        const bool wideEnough =
            ShrunkSide(regionWidth, shrink) >= kMinSourcePixelsPerOutputPixel * outWidth;
        const bool tallEnough =
            ShrunkSide(regionHeight, shrink) >= kMinSourcePixelsPerOutputPixel * outHeight;
        if (wideEnough && tallEnough) return shrink;
    }
    return 1;
}

Status WriteMainAndThumbnail(const std::string& source, const MainImageRequest& main,
                             const ThumbnailRequest& thumbnail, WrittenSizes& sizes) {
    sizes = WrittenSizes();
    if (!StartImaging()) return ImagingUnavailable();
    try {
        const SourceFile file = OpenSource(source);
        const OutputSize mainSize =
            ScaledOutputSize(file.Width, file.Height, main.BoxWidth, main.BoxHeight, main.Crop);
        const OutputSize thumbSize = ScaledOutputSize(file.Width, file.Height, thumbnail.BoxWidth,
                                                      thumbnail.BoxHeight, thumbnail.Crop);
        if (mainSize.IsEmpty()) return EmptyImageSize(mainSize.Width, mainSize.Height);
        if (thumbSize.IsEmpty()) return EmptyImageSize(thumbSize.Width, thumbSize.Height);

        const VImage decoded = Decode(source, file, mainSize, main.Crop, false);
        const VImage reduced = ReduceUpright(decoded, file.Orientation, mainSize, main.Crop);
        const VImage thumb = ReduceThumbnail(source, file, reduced, main, thumbnail, thumbSize);

        EncodedOutputs outputs;
        outputs.Thumbnail =
            EncodeScaledJpeg(thumb, file.XDpi, file.YDpi, std::string(), thumbnail.Quality);
        outputs.Main =
            EncodeScaledJpeg(reduced, file.XDpi, file.YDpi, main.Watermark, main.Quality);
        if (Status written = WriteBoth(main, thumbnail, outputs); !written) return written;

        sizes.MainWidth = mainSize.Width;
        sizes.MainHeight = mainSize.Height;
        sizes.ThumbnailWidth = thumbSize.Width;
        sizes.ThumbnailHeight = thumbSize.Height;
        sizes.SourceWidth = file.Width;
        sizes.SourceHeight = file.Height;
        sizes.Reduced.Image = reduced;
        sizes.Reduced.XResolution = file.XDpi;
        sizes.Reduced.YResolution = file.YDpi;
        return Status::Ok();
    } catch (const vips::VError& error) {
        std::string reason = ReasonOf(error);
        vips_error_clear();
        return CannotDecode(source, reason);
    }
}

} // namespace kestor
