#pragma once
// Reading picture files into a `Picture` and writing a `Picture` back.

#include "imaging/ImageEncoders.h"
#include "imaging/Picture.h"
#include "platform/Failure.h"

#include <optional>
#include <string>

namespace kestor {

// Decodes the file at `path` (JPEG, PNG, BMP, GIF, TIFF, WebP, HEIC, WMF, ...)
// into memory as opaque 8-bit sRGB (converted from the file's colour profile)
// standing upright (turned by its EXIF orientation), with its resolution (96
// dpi where the file states none; swapped with the sides by a quarter turn).
// The picture no longer depends on the file, so it may be saved over it.
// Fails when the file is no regular file or cannot be decoded (`picture` is
// then untouched).
Status LoadPicture(const std::string& path, Picture& picture);

// The file at `path` opened lazily with whatever loader can read it; pixels are
// decoded only as they are pulled. `options` go to the loader (and are taken
// over). Throws vips::VError when no loader can read it or the path names no
// regular file (a pipe, a device): only regular files are pictures.
vips::VImage OpenImageFile(const std::string& path, vips::VOption* options = nullptr);

// Encodes `picture` with `encoder` into `path`, replacing the file only once the
// new one is complete. `quality` applies to JPEG (absent: the encoder's
// default). On failure `path` is left as it was.
Status SavePicture(const Picture& picture, const std::string& path, const ImageEncoder& encoder,
                   std::optional<unsigned> quality = std::nullopt);

// The encoder MIME type for saving a picture under its own name, from the
// file's extension, lower-cased: "bmp", "jpg", "gif"; anything else asks for
// "image/emf", which no installed encoder writes.
std::string MimeTypeForOwnName(const std::string& path);

// Saves `picture` over the file it was named after, with the encoder the
// extension asks for and no quality parameter. A JPEG keeps the file's camera
// data (EXIF, XMP, IPTC, colour profile, comments), is marked upright
// (orientation 1: the picture is written as it stands) and loses the camera's
// preview, which would show it before the turn. Fails when there is no such
// encoder or the write fails, and then the file is left as it was.
Status SavePictureUnderOwnName(const Picture& picture, const std::string& path);

} // namespace kestor
