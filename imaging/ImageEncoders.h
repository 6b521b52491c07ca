#pragma once
// The picture encoders Kestor can write with, chosen by MIME type, and the
// encoding of an opaque RGB image to bytes.

#include <vips/vips8>

#include <optional>
#include <string>
#include <vector>

namespace kestor {

struct ImageEncoder {
    std::string MimeType; // "image/jpeg", ...
    std::string Saver;    // the libvips operation that writes it
    std::string Format;   // the format name the saver is told, where it needs one
};

// The encoders installed, in a fixed order: JPEG, BMP, GIF (each only when
// the library offers its saver). Built once per process.
const std::vector<ImageEncoder>& InstalledEncoders();

// The index of the first installed encoder whose MIME type equals `mimeType`
// exactly (case matters), or -1. On success `encoder` (when given) receives it;
// on failure it is left as it was.
int FindEncoder(const std::string& mimeType, ImageEncoder* encoder = nullptr);

// The JPEG encoder, looked up once and kept.
const ImageEncoder* JpegEncoder();

// `image` (opaque 8-bit RGB, resolution tagged) encoded with `encoder`.
// `quality` (0..100) applies to JPEG; absent means the encoder's default (75).
// Of the image's metadata only the resolution is written (JPEG: in a minimal
// EXIF block): the pixels are written as they are, so no orientation tag or
// colour profile may reinterpret them. Throws vips::VError.
std::vector<unsigned char> EncodeImage(const vips::VImage& image, const ImageEncoder& encoder,
                                       std::optional<unsigned> quality);

// `image` with every metadata field removed but the resolution (and its unit):
// what the JPEG saver needs to write just the resolution.
vips::VImage WithResolutionOnly(const vips::VImage& image);

// `image` (opaque 8-bit, resolution tagged) as JPEG bytes with all the
// metadata it carries (EXIF, XMP, IPTC, ICC profile): for rewriting a photo
// that must keep its camera data. Throws vips::VError.
std::vector<unsigned char> EncodeJpegKeepingMetadata(const vips::VImage& image);

} // namespace kestor
