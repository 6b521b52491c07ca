/*
 * Finds which of three savers the image library offers (JPEG, BMP through the magick saver, and
 * GIF), once per process, and encodes images with them. InstalledEncoders builds the list on its
 * first call, after starting the library. FindEncoder and JpegEncoder look entries up by MIME
 * type, and JpegEncoder caches the index it finds. EncodeImage strips metadata for every saver but
 * JPEG, which instead gets an image holding only the resolution unit field;
 * EncodeJpegKeepingMetadata writes everything the image carries.
 */
#include "imaging/ImageEncoders.h"

#include "imaging/ImagingRuntime.h"

#include <algorithm>
#include <memory>

namespace kestor {

using vips::VImage;

namespace {

bool SaverAvailable(const char* saver) {
    return vips_type_find("VipsOperation", saver) != 0;
}

std::vector<ImageEncoder> ListEncoders() {
    const ImageEncoder candidates[] = {
        {"image/jpeg", "jpegsave_buffer", ""},
        {"image/bmp", "magicksave_buffer", "bmp"},
        {"image/gif", "gifsave_buffer", ""},
    };
    std::vector<ImageEncoder> installed;
    // When the library cannot start, the list comes back empty, and because InstalledEncoders
    // keeps it in a static, it stays empty for the rest of the process.
    if (!StartImaging()) return installed;
    for (const ImageEncoder& candidate : candidates)
        if (SaverAvailable(candidate.Saver.c_str())) installed.push_back(candidate);
    return installed;
}

struct BlobRelease {
    // Drops the reference the saver handed back through its buffer output. BlobBytes copies the
    // bytes into a vector before this runs, so the vector never points into the blob.
    void operator()(VipsBlob* blob) const { vips_area_unref(VIPS_AREA(blob)); }
};
using BlobHandle = std::unique_ptr<VipsBlob, BlobRelease>;

// The library's JPEG quality runs from 1; 0 asks for the lowest there is.
int LibraryQuality(unsigned quality) {
    // Values above the range are capped too: 150 becomes 100.
    return static_cast<int>(std::clamp(quality, 1u, 100u));
}

bool IsJpeg(const ImageEncoder& encoder) {
    return encoder.MimeType == "image/jpeg";
}

struct GStrvDeleter {
    void operator()(gchar** fields) const { g_strfreev(fields); }
};

std::vector<unsigned char> BlobBytes(VipsBlob* raw) {
    // Taking ownership before copying means the blob is released even if building the vector
    // throws.
    const BlobHandle blob(raw);
    size_t length = 0;
    const auto* data = static_cast<const unsigned char*>(vips_blob_get(blob.get(), &length));
    return std::vector<unsigned char>(data, data + length);
}

vips::VOption* SaverOptions(const ImageEncoder& encoder, std::optional<unsigned> quality) {
    // JPEG is left unstripped so its saver still writes the resolution block; the other savers
    // drop all metadata.
    vips::VOption* options = VImage::option()->set("strip", !IsJpeg(encoder));
    // Only the BMP entry carries a format, which tells the magick saver what to write.
    if (!encoder.Format.empty()) options->set("format", encoder.Format.c_str());
    // Quality is passed only to the JPEG saver; for the others it is ignored.
    if (quality && IsJpeg(encoder)) options->set("Q", LibraryQuality(*quality));
    return options;
}

} // namespace

// The JPEG saver keeps the resolution only in the EXIF block it builds from
// the image's fields, and stripping would drop that block too. So instead of
// stripping, every field but the resolution unit is removed: the saver then
// writes a fresh block holding just the resolution.
VImage WithResolutionOnly(const VImage& image) {
    // Fields are removed from a copy, so the caller's image keeps all of its metadata.
    VImage bare = image.copy();
    const std::unique_ptr<gchar*, GStrvDeleter> fields(vips_image_get_fields(bare.get_image()));
    // The field-name array ends with a null pointer, and the deleter frees it when the function
    // returns.
    for (gchar** field = fields.get(); *field; ++field)
        if (std::string(*field) != VIPS_META_RESOLUTION_UNIT) bare.remove(*field);
    return bare;
}

const std::vector<ImageEncoder>& InstalledEncoders() {
    // The static is initialised once, even with concurrent first calls, and is never changed
    // afterwards, so returned references stay valid.
    static const std::vector<ImageEncoder> encoders = ListEncoders();
    return encoders;
}

int FindEncoder(const std::string& mimeType, ImageEncoder* encoder) {
    const std::vector<ImageEncoder>& encoders = InstalledEncoders();
    for (size_t index = 0; index < encoders.size(); ++index) {
        if (encoders[index].MimeType != mimeType) continue;
        if (encoder) *encoder = encoders[index];
        // The candidates have distinct MIME types, so at most one entry can match.
        return static_cast<int>(index);
    }
    return -1;
}

const ImageEncoder* JpegEncoder() {
    // A result of -1 is cached as well, so a build without the JPEG saver keeps returning nullptr
    // without searching again.
    static const int index = FindEncoder("image/jpeg");
    return index < 0 ? nullptr : &InstalledEncoders()[static_cast<size_t>(index)];
}

std::vector<unsigned char> EncodeImage(const VImage& image, const ImageEncoder& encoder,
                                       std::optional<unsigned> quality) {
    VipsBlob* raw = nullptr;
    const VImage in = IsJpeg(encoder) ? WithResolutionOnly(image) : image;
    VImage::call(encoder.Saver.c_str(),
                 SaverOptions(encoder, quality)->set("in", in)->set("buffer", &raw));
    return BlobBytes(raw);
}

std::vector<unsigned char> EncodeJpegKeepingMetadata(const VImage& image) {
    VipsBlob* raw = nullptr;
    // No quality is set here, so the saver's default applies.
    VImage::call("jpegsave_buffer",
                 VImage::option()->set("in", image)->set("strip", false)->set("buffer", &raw));
    return BlobBytes(raw);
}

} // namespace kestor
