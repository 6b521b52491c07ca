#pragma once
// Reads a picture file's JPEG frame size, comment and EXIF camera data, plus its file
// facts (name, size, date), into an ImageInfo record. Only the headers are read: the
// walk stops at the first scan, so it is cheap enough to run for every photo of an album.
// The EXIF block of a HEIC, AVIF, WebP or PNG file is read too, with the size its
// decoder gives standing in for the frame size.

#include "engine/ImageInfo.h"
#include "platform/Failure.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace kestor {

struct Picture;

class ExifReader {
public:
    // Fills `info` from the file at `path`. Fails when the file is no regular file or
    // cannot be opened (the record is left untouched) or its size and date cannot be
    // queried (the record keeps what was read); otherwise succeeds, whatever the file
    // holds: what its headers lack is in HeaderStatus(). For files without an EXIF
    // block the picture, when given, supplies Width and Height.
    Status Read(const std::string& path, const Picture* picture, ImageInfo& info);

    // The segment walk alone, from the start of a JPEG stream up to its first scan.
    // Fails when the stream is no JPEG or breaks off; `info` keeps what was read.
    // The caller zeroes the record first.
    Status ReadJpegMarkers(std::istream& in, ImageInfo& info);

    // What the last read found wrong in the stream or its EXIF block, which the read
    // itself survives (a broken EXIF block only leaves IsExif at 0); Ok when nothing.
    Status HeaderStatus() const;

private:
    class TiffBlock;
    struct IfdEntry;
    enum class Step { Next, Done, Failed };

    bool Fail(const char* text);
    bool ReadMarker(std::istream& in, int& marker);
    bool ReadSegment(std::istream& in, std::vector<uint8_t>& segment);
    Step ProcessSegment(int marker, const std::vector<uint8_t>& segment);
    void ReadFrameHeader(int marker, const std::vector<uint8_t>& segment);
    void ReadExifSegment(const std::vector<uint8_t>& segment);
    void ReadCommentSegment(const std::vector<uint8_t>& segment);
    // The EXIF block a picture file that is no JPEG carries (HEIC, WebP, PNG...).
    void ReadEmbeddedBlock(const std::string& path);
    void DropSegment() { --keptSegments_; }

    bool ParseExifBlock(const uint8_t* data, size_t length);
    void ClearExifFields();
    bool ParseIfd(const TiffBlock& block, size_t offset, bool thumbnail);
    bool ParseEntry(const TiffBlock& block, size_t at, bool thumbnail);
    bool FollowSubdirectory(const TiffBlock& block, const IfdEntry& entry, bool thumbnail);
    bool FollowNextDirectory(const TiffBlock& block, size_t at);
    void StoreTag(const TiffBlock& block, const IfdEntry& entry);
    void StoreTextTag(const IfdEntry& entry);
    void StoreOrientation(double value);
    void StoreUserComment(const IfdEntry& entry);

    ImageInfo* info_ = nullptr;
    std::string problem_; // the last thing found wrong, as the reader words it
    int keptSegments_ = 0;
    bool haveComment_ = false;
    int largestDimension_ = 0; // the larger of the EXIF pixel dimensions, for CCDWidth
    int directoriesParsed_ = 0;
};

// One-shot form of ExifReader::Read.
Status ReadImageInfo(const std::string& path, const Picture* picture, ImageInfo& info);

} // namespace kestor
