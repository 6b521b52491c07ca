/*
 * Walks a JPEG's marker segments, starting just after SOI, to read COM segments and to insert new
 * ones. SegmentAt decodes one segment and refuses any whose length runs past the bytes. Both walks
 * stop at the first refused segment, at SOS or at EOI. ReadJpegComments collects the COM bodies;
 * WithJpegComments copies the file and splices new COM segments in after the run of APPn segments
 * that follows SOI.
 */
#include "imaging/JpegComments.h"

#include <algorithm>
#include <optional>

namespace kestor {

namespace {

constexpr unsigned char kMarkerPrefix = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kComment = 0xFE;
constexpr unsigned char kFirstApplication = 0xE0;
constexpr unsigned char kLastApplication = 0xEF;
constexpr size_t kLengthBytes = 2;
// The two length bytes count themselves, so a segment body holds at most 65533 bytes.
constexpr size_t kMaxSegmentText = 0xFFFF - kLengthBytes;

bool StartsLikeJpeg(const unsigned char* data, size_t size) {
    return size >= 2 && data[0] == kMarkerPrefix && data[1] == kStartOfImage;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool HasNoLength(unsigned char marker) {
    return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7);
}

struct Segment {
    unsigned char Marker = 0;
    size_t Start = 0;     // of the marker
    size_t BodyStart = 0; // after the length
    size_t BodyLength = 0;
    size_t End = 0; // the next marker's position
};

// The segment whose marker lies at `at` (fill bytes allowed before it), when
// it lies wholly inside the bytes.
std::optional<Segment> SegmentAt(const unsigned char* data, size_t size, size_t at) {
    // A byte that is not 0xFF where a marker should start ends the walk.
    if (at >= size || data[at] != kMarkerPrefix) return std::nullopt;
    size_t marker = at + 1;
    // Extra 0xFF bytes are fill before the marker and are skipped.
    while (marker < size && data[marker] == kMarkerPrefix)
        ++marker;
    if (marker >= size) return std::nullopt;
    Segment segment;
    segment.Marker = data[marker];
    segment.Start = at;
    segment.BodyStart = marker + 1;
    // EOI has no length either; its End is the byte right after the marker.
    if (HasNoLength(segment.Marker) || segment.Marker == kEndOfImage) {
        segment.End = segment.BodyStart;
        return segment;
    }
    // Both checks subtract from size, which is at least BodyStart here, so no sum can wrap around.
    if (size - segment.BodyStart < kLengthBytes) return std::nullopt;
    // The length is big-endian: bytes 0x00 0x10 give 16, which is 14 body bytes after the two
    // length bytes.
    const size_t length = (size_t{data[segment.BodyStart]} << 8) | data[segment.BodyStart + 1];
    if (length < kLengthBytes || size - segment.BodyStart < length) return std::nullopt;
    segment.BodyStart += kLengthBytes;
    segment.BodyLength = length - kLengthBytes;
    segment.End = segment.BodyStart + segment.BodyLength;
    return segment;
}

bool EndsTheHeaders(unsigned char marker) {
    return marker == kStartOfScan || marker == kEndOfImage;
}

bool IsApplication(unsigned char marker) {
    return marker >= kFirstApplication && marker <= kLastApplication;
}

// Where new comments go: after SOI and the application segments that follow it.
size_t CommentPlace(const std::vector<unsigned char>& jpeg) {
    // Starts at 2, just past SOI. If the first segment is not APPn or cannot be read, comments go
    // straight after SOI.
    size_t at = 2;
    for (;;) {
        const std::optional<Segment> segment = SegmentAt(jpeg.data(), jpeg.size(), at);
        if (!segment || !IsApplication(segment->Marker)) return at;
        at = segment->End;
    }
}

std::vector<unsigned char> CommentSegment(const std::string& text) {
    // Example: a 70000-byte text is cut to 65533 bytes, which gives a length of 0xFFFF.
    const size_t length = std::min(text.size(), kMaxSegmentText) + kLengthBytes;
    std::vector<unsigned char> segment{kMarkerPrefix, kComment,
                                       static_cast<unsigned char>(length >> 8),
                                       static_cast<unsigned char>(length & 0xFF)};
    segment.insert(segment.end(), text.begin(), text.begin() + (length - kLengthBytes));
    return segment;
}

} // namespace

std::vector<std::string> ReadJpegComments(const unsigned char* data, size_t size) {
    std::vector<std::string> comments;
    // A null pointer or bytes without SOI yield no comments.
    if (data == nullptr || !StartsLikeJpeg(data, size)) return comments;
    size_t at = 2;
    for (;;) {
        const std::optional<Segment> segment = SegmentAt(data, size, at);
        if (!segment || EndsTheHeaders(segment->Marker)) return comments;
        // The body is copied byte for byte, including any NUL bytes inside it.
        if (segment->Marker == kComment)
            comments.emplace_back(reinterpret_cast<const char*>(data + segment->BodyStart),
                                  segment->BodyLength);
        at = segment->End;
    }
}

std::vector<unsigned char> WithJpegComments(const std::vector<unsigned char>& jpeg,
                                            const std::vector<std::string>& comments) {
    // With no comments, or without SOI, the result is an unchanged copy.
    if (comments.empty() || !StartsLikeJpeg(jpeg.data(), jpeg.size())) return jpeg;
    const size_t place = CommentPlace(jpeg);
    // place never exceeds the file size, because CommentPlace only moves past segments that
    // SegmentAt has bounds-checked.
    std::vector<unsigned char> result(jpeg.begin(), jpeg.begin() + static_cast<long>(place));
    for (const std::string& comment : comments) {
        const std::vector<unsigned char> segment = CommentSegment(comment);
        result.insert(result.end(), segment.begin(), segment.end());
    }
    result.insert(result.end(), jpeg.begin() + static_cast<long>(place), jpeg.end());
    return result;
}

} // namespace kestor
