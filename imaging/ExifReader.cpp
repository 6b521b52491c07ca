#include "imaging/ExifReader.h"

#include "imaging/EmbeddedExif.h"
#include "imaging/Picture.h"
#include "platform/RegularFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>

namespace kestor {

namespace {

constexpr int kMaxSegments = 20;
constexpr int kMaxPadding = 6;         // 0xFF fill bytes allowed before a marker
constexpr size_t kCommentLimit = 1000; // bytes of a comment segment looked at
constexpr size_t kUserCommentLimit = 199;
// A camera writes four directories at most (IFD0, Exif, Interoperability, thumbnail);
// the cap ends link loops and endless chains in broken or hostile files.
constexpr int kMaxDirectories = 16;
// The walk's own word for a stream that does not start as a JPEG does: the
// reader records no text for it.
constexpr const char* kNoJpeg = "Not a JPEG stream";

// The reader words its findings as the JPEG and EXIF layouts name them; they are
// faults of the file's contents.
Failure WalkFailure(const std::string& text) {
    return MakeFailure(FailureCode::Invalid, text);
}

enum ExifTag : unsigned {
    kMake = 0x010F,
    kModel = 0x0110,
    kOrientation = 0x0112,
    kXResolution = 0x011A,
    kYResolution = 0x011B,
    kResolutionUnit = 0x0128,
    kExposureTime = 0x829A,
    kFNumber = 0x829D,
    kExifIfdPointer = 0x8769,
    kExposureProgram = 0x8822,
    kIsoSpeedRatings = 0x8827,
    kExifVersion = 0x9000,
    kDateTimeOriginal = 0x9003,
    kCompressedBitsPerPixel = 0x9102,
    kShutterSpeedValue = 0x9201,
    kApertureValue = 0x9202,
    kBrightnessValue = 0x9203,
    kExposureBiasValue = 0x9204,
    kMaxApertureValue = 0x9205,
    kSubjectDistance = 0x9206,
    kMeteringMode = 0x9207,
    kLightSource = 0x9208,
    kFlash = 0x9209,
    kFocalLength = 0x920A,
    kUserComment = 0x9286,
    kPixelXDimension = 0xA002,
    kPixelYDimension = 0xA003,
    kInteropIfdPointer = 0xA005,
    kFocalPlaneXResolution = 0xA20E,
    kFocalPlaneYResolution = 0xA20F,
    kFocalPlaneResolutionUnit = 0xA210,
};

// Bytes per component of the TIFF format codes 1 to 12; 0 for any other code.
size_t BytesPerComponent(unsigned format) {
    static const size_t sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return format < std::size(sizes) ? sizes[format] : 0;
}

bool IsFrameHeader(int marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Rounds to single precision; values beyond float's range become infinities rather
// than undefined behaviour.
float ToFloat(double value) {
    if (std::isfinite(value) && std::fabs(value) > FLT_MAX)
        return value > 0 ? HUGE_VALF : -HUGE_VALF;
    return static_cast<float>(value);
}

// Truncates toward zero, saturating at the int32 range (NaN reads as 0).
int32_t ToInt32(double value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(value);
}

// Inches per unit of a TIFF resolution unit code; 0 when the code is unknown.
double InchesPerUnit(int32_t unit) {
    switch (unit) {
    case 1:
    case 2:
        return 1.0;
    case 3:
        return 0.3937008;
    case 4:
        return 0.03937008;
    case 5:
        return 0.00003937008;
    default:
        return 0.0;
    }
}

void StoreUnit(float& field, double value) {
    double inches = InchesPerUnit(ToInt32(value));
    if (inches != 0.0) field = static_cast<float>(inches);
}

// Copies text into a zero-terminated field: at most `length` bytes, at most what the
// field holds, stopping at a zero byte.
void CopyText(char* field, size_t fieldSize, const uint8_t* text, size_t length) {
    std::memset(field, 0, fieldSize);
    size_t count = 0;
    while (count < length && count + 1 < fieldSize && text[count] != 0) {
        field[count] = static_cast<char>(text[count]);
        ++count;
    }
}

template <size_t N> void CopyText(char (&field)[N], const uint8_t* text, size_t length) {
    CopyText(field, N, text, length);
}

double LittleEndianFloat(const uint8_t* p) {
    uint32_t bits =
        uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double LittleEndianDouble(const uint8_t* p) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i)
        bits = bits << 8 | p[i];
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool QueryFileFacts(const std::string& path, uint64_t& size, time_t& created) {
    struct statx facts {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_SIZE | STATX_BTIME | STATX_MTIME, &facts) != 0)
        return false;
    size = facts.stx_size;
    // Not every file system keeps a birth time; the modification time stands in.
    created = (facts.stx_mask & STATX_BTIME) ? facts.stx_btime.tv_sec : facts.stx_mtime.tv_sec;
    return true;
}

void FillFileFacts(const std::string& path, uint64_t size, time_t created, ImageInfo& info) {
    std::string name = std::filesystem::path(path).filename().string();
    CopyText(info.FileName, reinterpret_cast<const uint8_t*>(name.data()), name.size());
    info.FileSize = ToFloat(static_cast<double>(size) * 0.001);
    struct tm utc {};
    if (gmtime_r(&created, &utc) == nullptr) return;
    std::snprintf(info.FileDate, sizeof info.FileDate, "%d/%d/%d", utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_year + 1900);
}

} // namespace

// The TIFF structure inside an EXIF segment: offsets count from its first byte and no
// read may leave it, whatever the offsets and counts in the file say.
class ExifReader::TiffBlock {
public:
    TiffBlock(const uint8_t* data, size_t length) : data_(data), length_(length) {}

    size_t Length() const { return length_; }
    const uint8_t* At(size_t offset) const { return data_ + offset; }
    bool Contains(uint64_t offset, uint64_t count) const {
        return offset <= length_ && count <= length_ - offset;
    }

    // "II" selects Intel order, "MM" Motorola order; false for anything else.
    bool ReadByteOrder() {
        if (!Contains(0, 2)) return false;
        if (data_[0] == 'I' && data_[1] == 'I')
            motorola_ = false;
        else if (data_[0] == 'M' && data_[1] == 'M')
            motorola_ = true;
        else
            return false;
        return true;
    }

    unsigned Get16(const uint8_t* p) const {
        return motorola_ ? unsigned(p[0]) << 8 | p[1] : unsigned(p[1]) << 8 | p[0];
    }
    uint32_t Get32(const uint8_t* p) const {
        return motorola_ ? uint32_t(Get16(p)) << 16 | Get16(p + 2)
                         : uint32_t(Get16(p + 2)) << 16 | Get16(p);
    }
    unsigned Get16(size_t offset) const { return Get16(data_ + offset); }
    uint32_t Get32(size_t offset) const { return Get32(data_ + offset); }

    // One component of the given format at p, which must hold a whole component. The
    // float formats are read in little-endian order whatever the block's order.
    double ReadNumber(const uint8_t* p, unsigned format) const {
        switch (format) {
        case 1:
            return p[0];
        case 3:
            return Get16(p);
        case 4:
            return Get32(p);
        case 5:
        case 10:
            return Rational(p);
        case 6:
            return static_cast<int8_t>(p[0]);
        case 8:
            return static_cast<int16_t>(Get16(p));
        case 9:
            return static_cast<int32_t>(Get32(p));
        case 11:
            return LittleEndianFloat(p);
        case 12:
            return LittleEndianDouble(p);
        default:
            return 0;
        }
    }

private:
    double Rational(const uint8_t* p) const {
        auto numerator = static_cast<int32_t>(Get32(p));
        auto denominator = static_cast<int32_t>(Get32(p + 4));
        return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
    }

    const uint8_t* data_;
    size_t length_;
    bool motorola_ = false;
};

struct ExifReader::IfdEntry {
    unsigned tag;
    unsigned format;
    const uint8_t* value; // inside the entry for four bytes or fewer, else in the block
    uint64_t byteCount;

    // The entry's first component; 0 when it holds none.
    double Number(const TiffBlock& block) const {
        size_t size = BytesPerComponent(format);
        if (size == 0 || byteCount < size) return 0;
        return block.ReadNumber(value, format);
    }
};

Status ExifReader::Read(const std::string& path, const Picture* picture, ImageInfo& info) {
    // A folder, a pipe or a device is no picture; opening a pipe would block.
    if (!IsRegularFile(path)) return MakeFailure(FailureCode::NotFound, path + " is no file");
    std::ifstream file(path, std::ios::binary);
    if (!file) return MakeFailure(FailureCode::Unreadable, "Cannot open " + path);

    info = ImageInfo{};
    // A stream that is no JPEG or breaks off still gives the file's facts: the walk's
    // failure stays in HeaderStatus(). Other formats keep their EXIF block apart.
    Status walked = ReadJpegMarkers(file, info);
    file.close();
    if (!walked && walked.Text() == kNoJpeg) ReadEmbeddedBlock(path);

    uint64_t size = 0;
    time_t created = 0;
    if (!QueryFileFacts(path, size, created))
        return MakeFailure(FailureCode::Unreadable, "Cannot query the size and date of " + path);
    FillFileFacts(path, size, created, info);

    if (!info.IsExif && picture != nullptr && picture->IsValid()) {
        info.Width = picture->Width();
        info.Height = picture->Height();
    }
    return Status::Ok();
}

Status ExifReader::ReadJpegMarkers(std::istream& in, ImageInfo& info) {
    info_ = &info;
    problem_.clear();
    keptSegments_ = 0;
    haveComment_ = false;
    if (in.get() != 0xFF || in.get() != 0xD8) return WalkFailure(kNoJpeg);

    std::vector<uint8_t> segment;
    while (keptSegments_ < kMaxSegments) {
        int marker = 0;
        if (!ReadMarker(in, marker) || !ReadSegment(in, segment)) return WalkFailure(problem_);
        ++keptSegments_;
        Step step = ProcessSegment(marker, segment);
        if (step == Step::Done) return Status::Ok();
        if (step == Step::Failed) return WalkFailure(problem_);
    }
    Fail("Too many sections in jpg file");
    return WalkFailure(problem_);
}

Status ExifReader::HeaderStatus() const {
    if (problem_.empty()) return Status::Ok();
    return WalkFailure(problem_);
}

bool ExifReader::Fail(const char* text) {
    problem_ = text;
    return false;
}

bool ExifReader::ReadMarker(std::istream& in, int& marker) {
    int fillBytes = 0;
    while ((marker = in.get()) == 0xFF) {
        if (++fillBytes > kMaxPadding) return Fail("too many padding unsigned chars\n");
    }
    return true; // an end of file here shows up as an unreadable length next
}

bool ExifReader::ReadSegment(std::istream& in, std::vector<uint8_t>& segment) {
    int high = in.get();
    int low = in.get();
    if (high < 0 || low < 0) return Fail("invalid marker");
    size_t length = size_t(high) << 8 | size_t(low);
    if (length < 2) return Fail("invalid marker");
    try {
        segment.resize(length);
    } catch (const std::bad_alloc&) {
        return Fail("Could not allocate memory");
    }
    segment[0] = static_cast<uint8_t>(high);
    segment[1] = static_cast<uint8_t>(low);
    auto rest = static_cast<std::streamsize>(length - 2);
    in.read(reinterpret_cast<char*>(segment.data() + 2), rest);
    if (in.gcount() != rest) return Fail("Premature end of file?");
    return true;
}

ExifReader::Step ExifReader::ProcessSegment(int marker, const std::vector<uint8_t>& segment) {
    if (IsFrameHeader(marker)) {
        ReadFrameHeader(marker, segment);
        return Step::Next;
    }
    switch (marker) {
    case 0xDA: // start of scan: the headers are over
        return Step::Done;
    case 0xD9:
        Fail("No image in jpeg!\n");
        return Step::Failed;
    case 0xE1:
        ReadExifSegment(segment);
        return Step::Next;
    case 0xFE:
        ReadCommentSegment(segment);
        return Step::Next;
    case 0xE0:
        DropSegment();
        return Step::Next;
    default:
        return Step::Next;
    }
}

void ExifReader::ReadFrameHeader(int marker, const std::vector<uint8_t>& segment) {
    if (segment.size() < 8) return; // too short to hold the frame's size
    info_->Height = segment[3] << 8 | segment[4];
    info_->Width = segment[5] << 8 | segment[6];
    info_->IsColor = segment[7] == 3 ? 1 : 0;
    info_->Process = marker;
}

void ExifReader::ReadExifSegment(const std::vector<uint8_t>& segment) {
    if (segment.size() < 6 || std::memcmp(segment.data() + 2, "Exif", 4) != 0) {
        DropSegment(); // XMP and other APP1 blocks
        return;
    }
    info_->IsExif = ParseExifBlock(segment.data() + 2, segment.size() - 2) ? 1 : 0;
}

void ExifReader::ReadEmbeddedBlock(const std::string& path) {
    std::optional<EmbeddedExif> embedded = ReadEmbeddedExif(path);
    if (!embedded) return;
    info_->IsExif = ParseExifBlock(embedded->Block.data(), embedded->Block.size()) ? 1 : 0;
    if (!info_->IsExif) return;
    // There is no JPEG frame header: the decoder's size stands in for it.
    info_->Width = embedded->Width;
    info_->Height = embedded->Height;
    info_->IsColor = embedded->Colour ? 1 : 0;
}

void ExifReader::ReadCommentSegment(const std::vector<uint8_t>& segment) {
    if (haveComment_) {
        DropSegment();
        return;
    }
    haveComment_ = true;
    std::string text;
    size_t end = std::min(segment.size(), kCommentLimit);
    for (size_t i = 2; i < end; ++i) {
        uint8_t c = segment[i];
        if (c == '\r' && i + 1 < segment.size() && segment[i + 1] == '\n') continue;
        bool printable = c >= 0x20 || c == '\n' || c == '\t';
        text += printable ? static_cast<char>(c) : '?';
    }
    CopyText(info_->Comments, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

bool ExifReader::ParseExifBlock(const uint8_t* data, size_t length) {
    ClearExifFields();
    if (length < 6 || std::memcmp(data, "Exif\0\0", 6) != 0) return Fail("Incorrect Exif header");

    TiffBlock block(data + 6, length - 6);
    if (!block.ReadByteOrder()) return Fail("Invalid Exif alignment marker.");
    if (!block.Contains(2, 2) || block.Get16(size_t(2)) != 42)
        return Fail("Invalid Exif start (1)");
    uint32_t firstIfd = block.Contains(4, 4) ? block.Get32(size_t(4)) : 0;
    if (firstIfd < 8 || firstIfd > 16) return Fail("Suspicious offset of first IFD value");

    directoriesParsed_ = 0;
    if (!ParseIfd(block, firstIfd, false)) return false;
    if (info_->FocalPlaneXRes != 0) {
        info_->CCDWidth =
            ToFloat(double(info_->FocalPlaneUnit) / info_->FocalPlaneXRes * largestDimension_);
    }
    return true;
}

void ExifReader::ClearExifFields() {
    info_->FlashUsed = 0;
    std::memset(info_->Comments, 0, sizeof info_->Comments);
    std::memset(info_->CameraMake, 0, sizeof info_->CameraMake);
    std::memset(info_->CameraModel, 0, sizeof info_->CameraModel);
    largestDimension_ = 0;
}

// `thumbnail` marks directories reached through a next-directory link: they describe
// the embedded thumbnail (IFD1), whose orientation and resolution are not the photo's,
// so they are checked like the others but their values are not stored.
bool ExifReader::ParseIfd(const TiffBlock& block, size_t offset, bool thumbnail) {
    if (++directoriesParsed_ > kMaxDirectories) return true;
    if (!block.Contains(offset, 2)) return Fail("Illegally sized directory");
    size_t count = block.Get16(offset);
    size_t entries = offset + 2;
    if (!block.Contains(entries, count * 12)) return Fail("Illegally sized directory");

    for (size_t i = 0; i < count; ++i) {
        if (!ParseEntry(block, entries + i * 12, thumbnail)) return false;
    }
    return FollowNextDirectory(block, entries + count * 12);
}

bool ExifReader::ParseEntry(const TiffBlock& block, size_t at, bool thumbnail) {
    IfdEntry entry{block.Get16(at), block.Get16(at + 2), block.At(at + 8), 0};
    if (entry.format > 12) return Fail("Illegal format code in EXIF dir");
    entry.byteCount = uint64_t(block.Get32(at + 4)) * BytesPerComponent(entry.format);
    if (entry.byteCount > 4) {
        uint32_t valueOffset = block.Get32(at + 8);
        if (!block.Contains(valueOffset, entry.byteCount))
            return Fail("Illegal pointer offset value in EXIF.");
        entry.value = block.At(valueOffset);
    }

    if (entry.tag == kExifIfdPointer || entry.tag == kInteropIfdPointer)
        return FollowSubdirectory(block, entry, thumbnail);
    if (!thumbnail) StoreTag(block, entry);
    return true;
}

bool ExifReader::FollowSubdirectory(const TiffBlock& block, const IfdEntry& entry, bool thumbnail) {
    uint32_t offset = block.Get32(entry.value); // four bytes are always there
    if (offset >= block.Length()) return Fail("Illegal subdirectory link");
    ParseIfd(block, offset, thumbnail); // a broken sub-directory spoils only itself
    return true;
}

bool ExifReader::FollowNextDirectory(const TiffBlock& block, size_t at) {
    if (!block.Contains(at, 4)) return true; // the link itself is cut off: no next directory
    uint32_t offset = block.Get32(at);
    if (offset == 0) return true;
    if (offset >= block.Length()) return Fail("Illegal subdirectory link");
    ParseIfd(block, offset, true);
    return true;
}

void ExifReader::StoreTag(const TiffBlock& block, const IfdEntry& entry) {
    ImageInfo& info = *info_;
    const double value = entry.Number(block);
    switch (entry.tag) {
    case kMake:
    case kModel:
    case kDateTimeOriginal:
    case kExifVersion:
        return StoreTextTag(entry);
    case kUserComment:
        return StoreUserComment(entry);
    case kOrientation:
        return StoreOrientation(value);
    case kXResolution:
        info.XResolution = ToFloat(value);
        return;
    case kYResolution:
        info.YResolution = ToFloat(value);
        return;
    case kResolutionUnit:
        return StoreUnit(info.ResolutionUnit, value);
    case kExposureTime:
        info.ExposureTime = ToFloat(value);
        return;
    case kFNumber:
        info.ApertureFNumber = ToFloat(value);
        return;
    case kShutterSpeedValue: // APEX time value, used only without ExposureTime
        if (info.ExposureTime == 0) info.ExposureTime = ToFloat(std::exp2(-value));
        return;
    case kApertureValue: // APEX aperture values, used only without FNumber
    case kMaxApertureValue:
        if (info.ApertureFNumber == 0) info.ApertureFNumber = ToFloat(std::exp2(value / 2));
        return;
    case kExposureProgram:
        info.ExposureProgram = ToInt32(value);
        return;
    case kIsoSpeedRatings: {
        // Some cameras write the ISO divided by 200.
        int32_t iso = ToInt32(value);
        info.ISOEquivalent = iso < 50 ? ToInt32(double(iso) * 200) : iso;
        return;
    }
    case kCompressedBitsPerPixel:
        info.CompressionLevel = ToInt32(value);
        return;
    case kBrightnessValue:
        info.Brightness = ToFloat(value);
        return;
    case kExposureBiasValue:
        info.ExposureBias = ToFloat(value);
        return;
    case kSubjectDistance:
        info.Distance = ToFloat(value);
        return;
    case kMeteringMode:
        info.MeteringMode = ToInt32(value);
        return;
    case kLightSource:
        info.LightSource = ToInt32(value);
        return;
    case kFlash:
        info.FlashUsed = (ToInt32(value) & 7) != 0 ? 1 : 0;
        return;
    case kFocalLength:
        info.FocalLength = ToFloat(value);
        return;
    case kPixelXDimension:
    case kPixelYDimension:
        largestDimension_ = std::max(largestDimension_, ToInt32(value));
        return;
    case kFocalPlaneXResolution:
        info.FocalPlaneXRes = ToFloat(value);
        return;
    case kFocalPlaneYResolution:
        info.FocalPlaneYRes = ToFloat(value);
        return;
    case kFocalPlaneResolutionUnit:
        return StoreUnit(info.FocalPlaneUnit, value);
    default:
        return;
    }
}

void ExifReader::StoreTextTag(const IfdEntry& entry) {
    ImageInfo& info = *info_;
    switch (entry.tag) {
    case kMake:
        return CopyText(info.CameraMake, entry.value, entry.byteCount);
    case kModel:
        return CopyText(info.CameraModel, entry.value, entry.byteCount);
    case kDateTimeOriginal:
        return CopyText(info.DateTime, entry.value, entry.byteCount);
    case kExifVersion:
        return CopyText(info.ExifVersion, entry.value, std::min<uint64_t>(entry.byteCount, 4));
    default:
        return;
    }
}

void ExifReader::StoreOrientation(double value) {
    int32_t orientation = ToInt32(value);
    if (orientation >= 1 && orientation <= 8) {
        info_->Orientation = orientation;
        return;
    }
    info_->Orientation = 0;
    Fail("Undefined rotation value"); // noted only: the directory goes on
}

// UserComment: an eight-byte character-code prefix, then the text. Only the "ASCII"
// prefix is looked for; its padding (zeros or spaces up to the text) is skipped.
void ExifReader::StoreUserComment(const IfdEntry& entry) {
    const uint8_t* text = entry.value;
    size_t length = entry.byteCount;
    while (length > 0 && text[length - 1] == ' ')
        --length;

    size_t start = 0;
    if (length >= 5 && std::memcmp(text, "ASCII", 5) == 0) {
        start = 5;
        while (start < 10 && start < length && (text[start] == 0 || text[start] == ' '))
            ++start;
        if (start == 10 || start >= length) return; // no text after the prefix
    }
    CopyText(info_->Comments, text + start, std::min(length - start, kUserCommentLimit));
}

Status ReadImageInfo(const std::string& path, const Picture* picture, ImageInfo& info) {
    ExifReader reader;
    return reader.Read(path, picture, info);
}

} // namespace kestor
