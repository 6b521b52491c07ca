#include "imaging/ScaledImageWriter.h"

#include "imaging/FileReplacement.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/Resampling.h"
#include "imaging/ScaledOutput.h"

namespace kestor {

using vips::VImage;

int SaveScaledImage(const Picture& picture, int boxWidth, int boxHeight, int& outWidth,
                    int& outHeight, const std::string& outputPath, const std::string& watermark,
                    bool crop, std::optional<unsigned> quality) {
    outWidth = 0;
    outHeight = 0;
    if (!picture.IsValid() || !StartImaging()) return -1;
    const OutputSize size =
        ScaledOutputSize(picture.Width(), picture.Height(), boxWidth, boxHeight, crop);
    outWidth = size.Width;
    outHeight = size.Height;
    if (size.IsEmpty()) return -1;
    try {
        const VImage scaled =
            ScaleToOutput(AsOpaqueRgb(picture.Image), size.Width, size.Height, crop);
        const auto bytes =
            EncodeScaledJpeg(scaled, picture.XResolution, picture.YResolution, watermark, quality);
        return ReplaceFileContents(outputPath, bytes) ? 0 : -1;
    } catch (const vips::VError&) {
        vips_error_clear();
        return -1;
    }
}

} // namespace kestor
