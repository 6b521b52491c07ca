#include "imaging/EmbeddedExif.h"

#include "imaging/ImagingRuntime.h"

#include <vips/vips8>

#include <cstring>

namespace kestor {

namespace {

constexpr char kExifHeader[] = "Exif\0\0"; // six bytes with the two zeros
constexpr size_t kExifHeaderSize = 6;
// A block is one JPEG segment's worth at most; a larger one is no camera's.
constexpr size_t kMaxBlockSize = 65533;

} // namespace

std::optional<EmbeddedExif> ReadEmbeddedExif(const std::string& path) {
    if (!StartImaging()) return std::nullopt;
    try {
        // Opening reads the header only; the pixels are decoded on demand.
        const vips::VImage header = vips::VImage::new_from_file(
            path.c_str(), vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
        if (header.get_typeof(VIPS_META_EXIF_NAME) == 0) return std::nullopt;
        size_t size = 0;
        const auto* data = static_cast<const uint8_t*>(header.get_blob(VIPS_META_EXIF_NAME, &size));
        if (data == nullptr || size == 0 || size > kMaxBlockSize) return std::nullopt;

        EmbeddedExif embedded;
        // HEIF and WebP loaders hand the block on with its header, PNG's eXIf
        // chunk holds the TIFF structure alone.
        const bool hasHeader =
            size >= kExifHeaderSize && std::memcmp(data, kExifHeader, kExifHeaderSize) == 0;
        if (!hasHeader) embedded.Block.assign(kExifHeader, kExifHeader + kExifHeaderSize);
        embedded.Block.insert(embedded.Block.end(), data, data + size);
        embedded.Width = header.width();
        embedded.Height = header.height();
        embedded.Colour = header.bands() >= 3;
        return embedded;
    } catch (const vips::VError&) {
        vips_error_clear(); // not a picture the library reads: no block
        return std::nullopt;
    }
}

} // namespace kestor
