#pragma once
// The album generation's hot loop: one photo's main image and thumbnail from a
// single decode of the file.
//
// The results match SaveScaledImage on the fully decoded picture in size
// exactly (both sizes are computed from the file's header, at full size) and
// in pixels closely: a JPEG is decoded at 1/2, 1/4 or 1/8 size when that still
// leaves enough pixels for the high-quality reduction, the main image is
// reduced from that, and the thumbnail is reduced from the main image before
// the watermark is stamped on it. Only the reduced image is ever held whole in
// memory, so memory stays small whatever the photo's size.
//
// Like LoadPicture, the outputs show the photo upright (turned by its EXIF
// orientation) in sRGB (converted from its colour profile); every size here is
// the upright picture's. The turn is made on the reduced image, where it costs
// little, after the region the output shows has been cut from the stored
// pixels.
//
// Thread-safe: the pipeline runs one photo per worker thread.

#include "imaging/Picture.h"
#include "platform/Failure.h"

#include <optional>
#include <string>

namespace kestor {

struct MainImageRequest {
    int BoxWidth = 0;
    int BoxHeight = 0;
    std::string OutputPath;
    std::string Watermark;           // stamped when not empty
    std::optional<unsigned> Quality; // 0..100; absent: the encoder's default (75)
    bool Crop = false;               // centred square stretched over the box
};

struct ThumbnailRequest {
    int BoxWidth = 0;
    int BoxHeight = 0;
    std::string OutputPath;
    bool Crop = false;
    std::optional<unsigned> Quality;
};

struct WrittenSizes {
    int MainWidth = 0;
    int MainHeight = 0;
    int ThumbnailWidth = 0;
    int ThumbnailHeight = 0;
    int SourceWidth = 0; // the photo's full size as it stands, from its header
    int SourceHeight = 0;
    // The main image before the watermark, in memory, with the photo's
    // resolution: good enough to set into a folder image without decoding the
    // photo again.
    Picture Reduced;
};

// Writes main.OutputPath and thumbnail.OutputPath (JPEG, metadata stripped so no
// orientation or profile is written, the photo's resolution) from the picture file `source`, and
// fills `sizes`. Fails when the file cannot be decoded or an output cannot be written, in which
// case neither output is left behind (and existing files at those paths are left as they were).
Status WriteMainAndThumbnail(const std::string& source, const MainImageRequest& main,
                             const ThumbnailRequest& thumbnail, WrittenSizes& sizes);

// The JPEG shrink-on-load factor (1, 2, 4 or 8) used for a picture of
// width x height whose region (the centred square when `crop`) becomes
// outWidth x outHeight: the largest that still leaves the reduction enough
// pixels to keep the main image's quality.
int ChooseJpegShrink(int width, int height, bool crop, int outWidth, int outHeight);

} // namespace kestor
