#include "imaging/ExifPreview.h"

#include <cstring>

namespace kestor {

namespace {

constexpr uint8_t kExifPrefix[] = {'E', 'x', 'i', 'f', 0, 0};
constexpr size_t kTiffHeaderSize = 8;
constexpr size_t kEntrySize = 12;
constexpr uint16_t kTiffMagic = 42;
constexpr uint16_t kJpegOffsetTag = 0x0201;
constexpr uint16_t kJpegLengthTag = 0x0202;
constexpr uint16_t kShortType = 3;
constexpr uint16_t kLongType = 4;

// The TIFF structure inside the block: reads numbers in its byte order, and
// refuses any read that would not lie wholly inside it.
class TiffBytes {
public:
    TiffBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    size_t Size() const { return size_; }

    bool ReadByteOrder() {
        if (size_ < kTiffHeaderSize) return false;
        if (data_[0] == 'I' && data_[1] == 'I') {
            bigEndian_ = false;
        } else if (data_[0] == 'M' && data_[1] == 'M') {
            bigEndian_ = true;
        } else {
            return false;
        }
        uint32_t magic = 0;
        return Read16(2, magic) && magic == kTiffMagic;
    }

    bool Read16(size_t at, uint32_t& value) const { return Read(at, 2, value); }
    bool Read32(size_t at, uint32_t& value) const { return Read(at, 4, value); }

private:
    bool Read(size_t at, size_t bytes, uint32_t& value) const {
        if (at > size_ || size_ - at < bytes) return false;
        value = 0;
        for (size_t i = 0; i < bytes; ++i) {
            const size_t index = bigEndian_ ? i : bytes - 1 - i;
            value = (value << 8) | data_[at + index];
        }
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    bool bigEndian_ = false;
};

// The number of entries of the directory at `offset`, when the count and all
// of its entries lie inside the structure.
std::optional<uint32_t> DirectoryEntries(const TiffBytes& tiff, size_t offset) {
    uint32_t count = 0;
    if (!tiff.Read16(offset, count)) return std::nullopt;
    const size_t entriesStart = offset + 2;
    if ((tiff.Size() - entriesStart) / kEntrySize < count) return std::nullopt;
    return count;
}

// Where the directory at `offset` keeps the offset of the next one, when
// that link lies inside the structure.
std::optional<size_t> NextDirectoryLink(const TiffBytes& tiff, size_t offset) {
    const std::optional<uint32_t> count = DirectoryEntries(tiff, offset);
    if (!count) return std::nullopt;
    const size_t link = offset + 2 + *count * kEntrySize;
    uint32_t ignored = 0;
    if (!tiff.Read32(link, ignored)) return std::nullopt;
    return link;
}

// The offset of the directory after the one at `offset`; 0 when it is the
// last or the link cannot be read.
uint32_t NextDirectory(const TiffBytes& tiff, size_t offset) {
    const std::optional<size_t> link = NextDirectoryLink(tiff, offset);
    uint32_t next = 0;
    if (!link || !tiff.Read32(*link, next)) return 0;
    return next;
}

// Where the TIFF structure starts in an EXIF block: after the APP1 prefix
// when there is one.
size_t TiffStart(const uint8_t* block, size_t size) {
    if (size >= sizeof kExifPrefix && std::memcmp(block, kExifPrefix, sizeof kExifPrefix) == 0)
        return sizeof kExifPrefix;
    return 0;
}

// A single SHORT or LONG value held in the entry itself.
std::optional<uint32_t> EntryNumber(const TiffBytes& tiff, size_t entry) {
    uint32_t type = 0;
    uint32_t count = 0;
    uint32_t value = 0;
    if (!tiff.Read16(entry + 2, type) || !tiff.Read32(entry + 4, count) || count != 1)
        return std::nullopt;
    if (type == kShortType && tiff.Read16(entry + 8, value)) return value;
    if (type == kLongType && tiff.Read32(entry + 8, value)) return value;
    return std::nullopt;
}

struct JpegTags {
    std::optional<uint32_t> Offset;
    std::optional<uint32_t> Length;
};

JpegTags ReadJpegTags(const TiffBytes& tiff, size_t directory) {
    JpegTags tags;
    const std::optional<uint32_t> count = DirectoryEntries(tiff, directory);
    if (!count) return tags;
    for (uint32_t i = 0; i < *count; ++i) {
        const size_t entry = directory + 2 + i * kEntrySize;
        uint32_t tag = 0;
        if (!tiff.Read16(entry, tag)) break;
        if (tag == kJpegOffsetTag) tags.Offset = EntryNumber(tiff, entry);
        if (tag == kJpegLengthTag) tags.Length = EntryNumber(tiff, entry);
    }
    return tags;
}

bool StartsLikeJpeg(const uint8_t* data, size_t length) {
    return length >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

} // namespace

std::optional<ExifPreviewSpan> FindExifPreview(const uint8_t* block, size_t size) {
    if (block == nullptr) return std::nullopt;
    const size_t start = TiffStart(block, size);
    TiffBytes tiff(block + start, size - start);
    uint32_t first = 0;
    if (!tiff.ReadByteOrder() || !tiff.Read32(4, first)) return std::nullopt;
    const uint32_t second = NextDirectory(tiff, first);
    // A thumbnail directory that is the first one again would be a loop.
    if (second == 0 || second == first) return std::nullopt;
    const JpegTags tags = ReadJpegTags(tiff, second);
    if (!tags.Offset || !tags.Length || *tags.Length == 0) return std::nullopt;
    if (*tags.Offset > tiff.Size() || tiff.Size() - *tags.Offset < *tags.Length)
        return std::nullopt;
    const uint8_t* jpeg = block + start + *tags.Offset;
    if (!StartsLikeJpeg(jpeg, *tags.Length)) return std::nullopt;
    return ExifPreviewSpan{start + *tags.Offset, *tags.Length};
}

bool UnlinkExifPreview(uint8_t* block, size_t size) {
    if (block == nullptr) return false;
    const size_t start = TiffStart(block, size);
    TiffBytes tiff(block + start, size - start);
    uint32_t first = 0;
    if (!tiff.ReadByteOrder() || !tiff.Read32(4, first)) return false;
    const std::optional<size_t> link = NextDirectoryLink(tiff, first);
    uint32_t next = 0;
    if (!link || !tiff.Read32(*link, next) || next == 0) return false;
    // Zero reads the same in either byte order.
    std::memset(block + start + *link, 0, 4);
    return true;
}

} // namespace kestor
