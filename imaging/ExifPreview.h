#pragma once
// Finds the small preview JPEG a camera stores in a photo's EXIF block (the
// thumbnail directory, IFD1). Decoding that preview costs a fraction of even a
// reduced decode of the photo, so a list of thumbnails can start from it.
//
// The block comes from the file and may be broken or hostile: every offset and
// count is checked against the block's size before it is read, and only the
// one link from the first directory to the second is followed, so the search
// can neither read outside the block nor loop.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace kestor {

// Where the preview lies, in bytes from the start of the block handed in.
struct ExifPreviewSpan {
    size_t Offset = 0;
    size_t Length = 0;
};

// `block`: an EXIF block as a JPEG's APP1 segment carries it ("Exif\0\0", then
// the TIFF structure whose offsets count from its own start), or the bare TIFF
// structure. Nothing when there is no thumbnail directory, it names no JPEG,
// or the JPEG is empty, reaches past the block or does not start like a JPEG.
std::optional<ExifPreviewSpan> FindExifPreview(const uint8_t* block, size_t size);

// Cuts the link from the first directory to the thumbnail directory in place,
// so writers that rebuild the block leave the preview out: after the photo's
// pixels are turned, its old preview would show it as it was. Returns whether
// there was a link to cut; a block it cannot read is left alone.
bool UnlinkExifPreview(uint8_t* block, size_t size);

} // namespace kestor
