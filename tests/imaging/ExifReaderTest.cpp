/*
 * Tests ExifReader and ReadImageInfo against JPEG files built byte by byte, so each case controls
 * exactly which segment, directory entry or offset is present or damaged. TiffBuilder lays out
 * IFD0, an optional Exif IFD and an optional thumbnail directory in either byte order, placing
 * values longer than four bytes in a data area after the last directory. JpegBuilder wraps such a
 * block, frame headers, comments and scans into marker segments. The fixture writes the bytes into
 * a fresh folder, reads them back through the file path, and returns the header note as text.
 * Tests then compare the resulting ImageInfo fields with the values the encoded entries imply.
 */
#include "imaging/ExifReader.h"

#include "imaging/Picture.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------------------------
// Fixture builders: a TIFF block with IFD0, an Exif IFD and an optional thumbnail
// IFD in either byte order, wrapped into a JPEG made of explicit segments.

struct Field {
    // Tag number written into the directory entry as a 16-bit value.
    uint16_t tag;
    // Format code: the builders below use 2, 3, 4, 5, 7, 10 and 12 for their value kinds.
    uint16_t format;
    // Component count written into the entry as given; it is not recomputed from numbers or bytes,
    // so a case may set it freely.
    uint32_t count;
    std::vector<uint32_t> numbers; // one per component; rationals as numerator, denominator
    std::string bytes;             // ASCII and UNDEFINED values
};

// The count includes the terminating zero, so "Maker" gives count 6 and six value bytes, which go
// to the data area.
Field Ascii(uint16_t tag, const std::string& text) {
    return {tag, 2, uint32_t(text.size() + 1), {}, text + '\0'};
}
// Unlike Ascii, no terminator is added and the count is the exact byte length.
Field Undefined(uint16_t tag, const std::string& bytes) {
    return {tag, 7, uint32_t(bytes.size()), {}, bytes};
}
// Written as two bytes, so it always fits inline in the entry's four-byte value field.
Field Short(uint16_t tag, uint32_t value) {
    return {tag, 3, 1, {value}, {}};
}
Field Long(uint16_t tag, uint32_t value) {
    return {tag, 4, 1, {value}, {}};
}
// Two 32-bit components, so eight value bytes that always go out of line.
Field Rational(uint16_t tag, uint32_t numerator, uint32_t denominator) {
    return {tag, 5, 1, {numerator, denominator}, {}};
}
// Negative parts are stored as their two's-complement bit pattern and written like unsigned 32-bit
// numbers.
Field SRational(uint16_t tag, int32_t numerator, int32_t denominator) {
    return {tag, 10, 1, {uint32_t(numerator), uint32_t(denominator)}, {}};
}
// Raw host bytes are used, bypassing Put32, so the builder's byte order does not apply to this
// value.
Field Double(uint16_t tag, double value) {
    std::string bytes(8, '\0');
    std::memcpy(&bytes[0], &value, 8); // the reader takes floats as little-endian
    return {tag, 12, 1, {}, bytes};
}

// Tag of the IFD0 entry whose value is the offset of the Exif IFD; Build appends it and a test
// appends it to the Exif IFD itself to make a loop.
constexpr uint16_t kExifPointer = 0x8769;

// Builds a TIFF block whose offsets count from the byte-order mark, as the Exif block expects.
class TiffBuilder {
public:
    // True selects big-endian "MM" order for every 16- and 32-bit number; false selects
    // little-endian "II".
    explicit TiffBuilder(bool motorola) : motorola_(motorola) {}

    // Entry i of IFD0 starts at 10 + 12 * i; the Exif IFD pointer is IFD0's last entry.
    std::string Build(std::vector<Field> ifd0, const std::vector<Field>& exif,
                      const std::vector<Field>& thumbnail = {}) const {
        // All offsets are computed before writing. With FullIfd0, IFD0 holds six fields plus the
        // pointer, so it is 2 + 12 * 7 + 4 = 90 bytes and the Exif IFD starts at 98.
        size_t exifStart = 8 + DirectorySize(ifd0.size() + (exif.empty() ? 0 : 1));
        // The pointer must be added after exifStart is computed, because exifStart already counts
        // this extra entry.
        if (!exif.empty()) ifd0.push_back(Long(kExifPointer, uint32_t(exifStart)));
        // With the 22 fields of FullExifIfd, the Exif IFD takes 270 bytes, so the next directory
        // or the data area begins at 368.
        size_t thumbnailStart = exifStart + (exif.empty() ? 0 : DirectorySize(exif.size()));
        size_t dataStart =
            thumbnailStart + (thumbnail.empty() ? 0 : DirectorySize(thumbnail.size()));

        // Byte-order mark and the magic 42 in that order, followed by the offset 8 of IFD0 right
        // after this eight-byte header.
        std::string block = motorola_ ? std::string("MM\0*", 4) : std::string("II*\0", 4);
        Put32(block, 8);
        std::string data;
        // IFD0's next-directory link points at the thumbnail directory when there is one, and is
        // zero otherwise.
        WriteDirectory(block, data, dataStart, ifd0, thumbnail.empty() ? 0 : thumbnailStart);
        if (!exif.empty()) WriteDirectory(block, data, dataStart, exif, 0);
        if (!thumbnail.empty()) WriteDirectory(block, data, dataStart, thumbnail, 0);
        // Directories come first and the shared data area after them; this matches the dataStart
        // used for every out-of-line offset.
        return block + data;
    }

    // Also used by the Patch helpers so that patched bytes follow the same byte order as the
    // block.
    void Put16(std::string& out, uint32_t value) const {
        char b[2] = {char(value & 0xFF), char(value >> 8 & 0xFF)};
        if (motorola_) std::swap(b[0], b[1]);
        out.append(b, 2);
    }
    // Splits the value into 16-bit halves and emits the high half first only for big-endian order.
    void Put32(std::string& out, uint32_t value) const {
        if (motorola_) {
            Put16(out, value >> 16);
            Put16(out, value & 0xFFFF);
        } else {
            Put16(out, value & 0xFFFF);
            Put16(out, value >> 16);
        }
    }

private:
    // Count word, twelve bytes per entry, and the four-byte link to the next directory.
    static size_t DirectorySize(size_t entries) { return 2 + 12 * entries + 4; }

    // Explicit bytes win over numbers. Shorts pack into two bytes each, and everything else into
    // four, so a rational yields eight bytes.
    std::string ValueBytes(const Field& field) const {
        if (!field.bytes.empty()) return field.bytes;
        std::string out;
        for (uint32_t n : field.numbers) {
            if (field.format == 3)
                Put16(out, n);
            else
                Put32(out, n);
        }
        return out;
    }

    // Appends one directory to block and its long values to data. Offsets are dataStart plus the
    // data already collected, so directories must be written in their layout order.
    void WriteDirectory(std::string& block, std::string& data, size_t dataStart,
                        const std::vector<Field>& fields, size_t next) const {
        Put16(block, uint32_t(fields.size()));
        for (const Field& field : fields) {
            Put16(block, field.tag);
            Put16(block, field.format);
            Put32(block, field.count);
            std::string value = ValueBytes(field);
            // Values of up to four bytes sit in the entry, left-aligned and zero-padded, so a
            // Short occupies the first two bytes of the field.
            if (value.size() <= 4) {
                block += value + std::string(4 - value.size(), '\0');
                continue;
            }
            // For example, the first long value in a block with dataStart 368 gets offset 368, and
            // the next one gets 368 plus the first value's length.
            Put32(block, uint32_t(dataStart + data.size()));
            data += value;
        }
        // Link to the following directory; zero ends the chain.
        Put32(block, uint32_t(next));
    }

    // Fixed at construction; every Put call reads it.
    bool motorola_;
};

// Prefixes the six-byte Exif identifier the APP1 payload must start with; the broken-header cases
// replace it with other bytes.
std::string ExifPayload(const std::string& tiff) {
    return std::string("Exif\0\0", 6) + tiff;
}

// Each call appends one piece, so the order of calls is the order of the segments in the file.
class JpegBuilder {
public:
    // Starts with the start-of-image marker; nothing else is added unless a method is called.
    JpegBuilder() : bytes_("\xFF\xD8") {}

    // The length is big-endian and counts its own two bytes; a one-byte payload gives length 3.
    // fillBytes sets how many 0xFF bytes precede the marker, and 0 writes the marker byte alone.
    JpegBuilder& Segment(uint8_t marker, const std::string& payload, int fillBytes = 1) {
        bytes_ += std::string(size_t(fillBytes), '\xFF') + char(marker);
        size_t length = payload.size() + 2;
        bytes_ += char(length >> 8);
        bytes_ += char(length & 0xFF);
        bytes_ += payload;
        return *this;
    }
    JpegBuilder& Exif(const std::string& tiff) { return Segment(0xE1, ExifPayload(tiff)); }
    JpegBuilder& Comment(const std::string& text) { return Segment(0xFE, text); }
    // Payload: precision 8, big-endian height then width, component count, and three bytes per
    // component. The marker chooses the process the reader reports.
    JpegBuilder& Frame(int width, int height, int components = 3, uint8_t marker = 0xC0) {
        std::string header{char(8),          char(height >> 8),  char(height & 0xFF),
                           char(width >> 8), char(width & 0xFF), char(components)};
        header += std::string(size_t(components) * 3, '\x11');
        return Segment(marker, header);
    }
    // Adds the scan segment, some entropy-coded bytes and the end-of-image marker, so the reader's
    // walk ends at this scan.
    JpegBuilder& Scan() {
        Segment(0xDA, std::string("\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 10));
        bytes_ += std::string(64, '\x55') + "\xFF\xD9";
        return *this;
    }
    // Appends bytes with no marker or length, for segments that deliberately lie about their size.
    JpegBuilder& Raw(const std::string& bytes) {
        bytes_ += bytes;
        return *this;
    }
    const std::string& Bytes() const { return bytes_; }

private:
    // The whole file built so far, starting with the start-of-image marker.
    std::string bytes_;
};

// Every field of the record as text, for whole-record comparisons and readable failures.
std::string Describe(const ImageInfo& i) {
    // Putting all fields in one string lets a single EXPECT_EQ compare two records and show every
    // difference on failure.
    std::ostringstream out;
    out << "ExifVersion=" << i.ExifVersion << " Make=" << i.CameraMake << " Model=" << i.CameraModel
        << " DateTime=" << i.DateTime << " H=" << i.Height << " W=" << i.Width
        << " Orientation=" << i.Orientation << " IsColor=" << i.IsColor << " Process=" << i.Process
        << " Flash=" << i.FlashUsed << " Focal=" << i.FocalLength << " Exposure=" << i.ExposureTime
        << " F=" << i.ApertureFNumber << " Distance=" << i.Distance << " CCD=" << i.CCDWidth
        << " Bias=" << i.ExposureBias << " Light=" << i.LightSource
        << " Metering=" << i.MeteringMode << " Program=" << i.ExposureProgram
        << " ISO=" << i.ISOEquivalent << " Compression=" << i.CompressionLevel
        << " FPX=" << i.FocalPlaneXRes << " FPY=" << i.FocalPlaneYRes
        << " FPUnit=" << i.FocalPlaneUnit << " XRes=" << i.XResolution << " YRes=" << i.YResolution
        << " Unit=" << i.ResolutionUnit << " Brightness=" << i.Brightness
        << " Comments=" << i.Comments << " IsExif=" << int(i.IsExif) << " Size=" << i.FileSize
        << " Name=" << i.FileName << " Date=" << i.FileDate;
    return out.str();
}

// Each test gets its own folder, which is removed afterwards, so file names can repeat between
// tests.
class ExifReaderTest : public ::testing::Test {
protected:
    // FreshTestFolder supplies the path; the folder is created here before any Write.
    void SetUp() override {
        dir_ = FreshTestFolder("exif-reader");
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Overwrites any file of the same name in the folder and returns its full path.
    std::string Write(const std::string& bytes, const std::string& name = "photo.jpg") {
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Reads the bytes through a file, as the program does; returns the text of what the
    // read found wrong, empty when nothing.
    std::string Read(const std::string& bytes, ImageInfo& info) {
        // A new reader per call, so the header status never carries over from an earlier read.
        ExifReader reader;
        Status read = reader.Read(Write(bytes), nullptr, info);
        // The read itself must succeed for any existing file; only the header status may report
        // problems, and those must carry the Invalid code.
        EXPECT_TRUE(read.IsOk()) << read.Text();
        Status headers = reader.HeaderStatus();
        if (headers.IsOk()) return "";
        EXPECT_EQ(headers.Code(), FailureCode::Invalid);
        return headers.Text();
    }

    fs::path dir_;
};

// Orders the EXIF block before a 640 by 480 frame and a scan, so both the tags and the frame size
// can be checked.
std::string JpegWithExif(const std::string& tiff) {
    return JpegBuilder().Exif(tiff).Frame(640, 480).Scan().Bytes();
}

// ---------------------------------------------------------------------------------

std::vector<Field> FullIfd0() {
    // The model text is forty characters, one longer than the reader keeps, so it checks
    // truncation.
    return {Ascii(0x010F, "Maker"),   Ascii(0x0110, "Model X-1000 with a very long model name"),
            Short(0x0112, 6),         Rational(0x011A, 300, 1),
            Rational(0x011B, 150, 1), Short(0x0128, 3)};
}

// Holds both the direct exposure and aperture values and their APEX forms. This shows which one
// wins when both are present in the same directory.
std::vector<Field> FullExifIfd() {
    return {Rational(0x829A, 1, 250),
            Rational(0x829D, 28, 10),
            Short(0x8822, 2),
            Short(0x8827, 100),
            Undefined(0x9000, "0230"),
            Ascii(0x9003, "2021:07:04 12:34:56 and more"),
            Rational(0x9102, 5, 2),
            SRational(0x9201, 5, 1),
            SRational(0x9202, 6, 1),
            SRational(0x9203, -27, 10),
            SRational(0x9204, -2, 3),
            Rational(0x9206, 35, 10),
            Short(0x9207, 5),
            Short(0x9208, 4),
            Short(0x9209, 0x19),
            Rational(0x920A, 185, 10),
            Undefined(0x9286, std::string("ASCII\0\0\0Holiday   ", 18)),
            Long(0xA002, 4000),
            Long(0xA003, 3000),
            Rational(0xA20E, 4000, 1),
            Rational(0xA20F, 4000, 1),
            Short(0xA210, 2)};
}

// Both byte orders must decode to identical records, checked as whole Describe strings before
// single fields.
TEST_F(ExifReaderTest, IntelAndMotorolaOrderGiveTheSameRecord) {
    ImageInfo intel{};
    ImageInfo motorola{};
    EXPECT_EQ(Read(JpegWithExif(TiffBuilder(false).Build(FullIfd0(), FullExifIfd())), intel), "");
    EXPECT_EQ(Read(JpegWithExif(TiffBuilder(true).Build(FullIfd0(), FullExifIfd())), motorola), "");
    EXPECT_EQ(Describe(intel), Describe(motorola));

    EXPECT_EQ(intel.IsExif, 1);
    EXPECT_STREQ(intel.CameraMake, "Maker");
    EXPECT_STREQ(intel.CameraModel, "Model X-1000 with a very long model nam"); // 39 characters
    // The stored text is cut to its first nineteen characters; the trailing words of the value are
    // dropped.
    EXPECT_STREQ(intel.DateTime, "2021:07:04 12:34:56");
    EXPECT_STREQ(intel.ExifVersion, "0230");
    EXPECT_STREQ(intel.Comments, "Holiday");
    EXPECT_EQ(intel.Width, 640);
    EXPECT_EQ(intel.Height, 480);
    EXPECT_EQ(intel.IsColor, 1);
    EXPECT_EQ(intel.Process, 0xC0);
    EXPECT_EQ(intel.Orientation, 6);
    EXPECT_FLOAT_EQ(intel.XResolution, 300);
    EXPECT_FLOAT_EQ(intel.YResolution, 150);
    // A unit value of 3 gives 1 / 2.54, the factor the reader stores for this unit.
    EXPECT_FLOAT_EQ(intel.ResolutionUnit, 0.3937008f);
    EXPECT_FLOAT_EQ(intel.ExposureTime, 0.004f);  // ShutterSpeedValue does not override it
    EXPECT_FLOAT_EQ(intel.ApertureFNumber, 2.8f); // nor ApertureValue the FNumber
    EXPECT_EQ(intel.ExposureProgram, 2);
    EXPECT_EQ(intel.ISOEquivalent, 100);
    EXPECT_EQ(intel.CompressionLevel, 2);
    EXPECT_FLOAT_EQ(intel.Brightness, -2.7f);
    EXPECT_FLOAT_EQ(intel.ExposureBias, -2.0f / 3);
    EXPECT_FLOAT_EQ(intel.Distance, 3.5f);
    EXPECT_EQ(intel.MeteringMode, 5);
    EXPECT_EQ(intel.LightSource, 4);
    EXPECT_EQ(intel.FlashUsed, 1);
    EXPECT_FLOAT_EQ(intel.FocalLength, 18.5f);
    EXPECT_FLOAT_EQ(intel.FocalPlaneXRes, 4000);
    EXPECT_FLOAT_EQ(intel.FocalPlaneYRes, 4000);
    EXPECT_FLOAT_EQ(intel.FocalPlaneUnit, 1.0f);
    EXPECT_FLOAT_EQ(intel.CCDWidth, 1.0f); // 1 inch / 4000 per inch x 4000 pixels
}

// One table row: a label for SCOPED_TRACE, the Exif IFD fields to encode, and checks run on the
// resulting record.
struct TagCase {
    const char* name;
    std::vector<Field> exif;
    std::function<void(const ImageInfo&)> check;
};

// ISO values below 50 are multiplied by 200, for example 49 gives 9800, while 50 and above are
// stored unchanged.
TEST_F(ExifReaderTest, StoresTagsByTheirRules) {
    const std::vector<TagCase> cases = {
        {"ISO 1 is a fraction of 200",
         {Short(0x8827, 1)},
         [](const ImageInfo& i) { EXPECT_EQ(i.ISOEquivalent, 200); }},
        {"ISO 49 is a fraction of 200",
         {Short(0x8827, 49)},
         [](const ImageInfo& i) { EXPECT_EQ(i.ISOEquivalent, 9800); }},
        {"ISO 50 and up is kept",
         {Short(0x8827, 50)},
         [](const ImageInfo& i) { EXPECT_EQ(i.ISOEquivalent, 50); }},
        {"ISO 64 is kept",
         {Short(0x8827, 64)},
         [](const ImageInfo& i) { EXPECT_EQ(i.ISOEquivalent, 64); }},
        {"flash 0x18 did not fire",
         {Short(0x9209, 0x18)},
         [](const ImageInfo& i) { EXPECT_EQ(i.FlashUsed, 0); }},
        {"flash 0x01 fired",
         {Short(0x9209, 0x01)},
         [](const ImageInfo& i) { EXPECT_EQ(i.FlashUsed, 1); }},
        {"FNumber kept over a later ApertureValue",
         {Rational(0x829D, 4, 1), SRational(0x9202, 6, 1)},
         [](const ImageInfo& i) { EXPECT_FLOAT_EQ(i.ApertureFNumber, 4.0f); }},
        {"ApertureValue alone is APEX",
         {SRational(0x9202, 6, 1)},
         [](const ImageInfo& i) { EXPECT_FLOAT_EQ(i.ApertureFNumber, 8.0f); }},
        {"MaxApertureValue stands in last",
         {SRational(0x9205, 3, 1)},
         [](const ImageInfo& i) { EXPECT_FLOAT_EQ(i.ApertureFNumber, std::sqrt(8.0f)); }},
        {"ShutterSpeedValue alone is APEX",
         {SRational(0x9201, 8, 1)},
         [](const ImageInfo& i) { EXPECT_FLOAT_EQ(i.ExposureTime, 1.0f / 256); }},
        {"rational with zero denominator is 0",
         {Rational(0x920A, 5, 0)},
         [](const ImageInfo& i) { EXPECT_EQ(i.FocalLength, 0.0f); }},
        {"unit 4 is millimetres",
         {Short(0xA210, 4)},
         [](const ImageInfo& i) { EXPECT_FLOAT_EQ(i.FocalPlaneUnit, 0.03937008f); }},
        {"unit 5 is micrometres",
         {Short(0xA210, 5)},
         [](const ImageInfo& i) { EXPECT_FLOAT_EQ(i.FocalPlaneUnit, 0.00003937008f); }},
        {"unknown unit leaves the field",
         {Short(0xA210, 7)},
         [](const ImageInfo& i) { EXPECT_EQ(i.FocalPlaneUnit, 0.0f); }},
        {"values beyond a field's range saturate",
         {Double(0x9207, 1e300), Double(0x920A, -1e300), Double(0x8827, std::nan(""))},
         [](const ImageInfo& i) {
             // Out-of-range doubles clamp to the integer limit, stay infinite in float fields, and
             // a NaN ends up as 0.
             EXPECT_EQ(i.MeteringMode, INT32_MAX);
             EXPECT_TRUE(std::isinf(i.FocalLength));
             EXPECT_EQ(i.ISOEquivalent, 0);
         }},
        {"UserComment without a prefix is copied",
         {Undefined(0x9286, "plain text")},
         [](const ImageInfo& i) { EXPECT_STREQ(i.Comments, "plain text"); }},
        {"UserComment is cut to 199 characters",
         {Undefined(0x9286, std::string("ASCII\0\0\0", 8) + std::string(300, 'u'))},
         [](const ImageInfo& i) { EXPECT_EQ(std::string(i.Comments), std::string(199, 'u')); }},
        {"ASCII UserComment of blanks only is empty",
         {Undefined(0x9286, std::string("ASCII\0\0\0", 8) + std::string(20, ' '))},
         [](const ImageInfo& i) { EXPECT_STREQ(i.Comments, ""); }},
    };
    // Each case gets a fresh record and an IFD0 holding only the make, so only the case's own Exif
    // fields can set the checked values.
    for (const TagCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info{};
        // The note is not checked here; the checks only look at the fields.
        Read(JpegWithExif(TiffBuilder(false).Build({Ascii(0x010F, "Maker")}, c.exif)), info);
        EXPECT_EQ(info.IsExif, 1);
        c.check(info);
    }
}

// An orientation of 9 is rejected and leaves the field at 0, but the entries after it in IFD0 and
// the Exif IFD are still read.
TEST_F(ExifReaderTest, UndefinedOrientationIsNotedAndReadingGoesOn) {
    ImageInfo info{};
    std::string tiff =
        TiffBuilder(true).Build({Short(0x0112, 9), Ascii(0x0110, "After")}, {Short(0x8827, 400)});
    // Big-endian order is used here, so the note also appears when the values are swapped.
    EXPECT_EQ(Read(JpegWithExif(tiff), info), "Undefined rotation value");
    EXPECT_EQ(info.Orientation, 0);
    EXPECT_STREQ(info.CameraModel, "After");
    EXPECT_EQ(info.ISOEquivalent, 400);
    EXPECT_EQ(info.IsExif, 1);
}

// IFD1 describes the embedded thumbnail; its orientation and resolution must not pass
// for the photo's.
TEST_F(ExifReaderTest, ThumbnailDirectoryDoesNotOverrideThePhoto) {
    // The thumbnail directory repeats the orientation and resolution tags with different values,
    // and adds an ISO tag.
    ImageInfo info{};
    std::string tiff =
        TiffBuilder(false).Build({Short(0x0112, 1), Rational(0x011A, 72, 1)}, {Short(0x8827, 100)},
                                 {Short(0x0112, 8), Rational(0x011A, 300, 1), Short(0x8827, 3200)});
    EXPECT_EQ(Read(JpegWithExif(tiff), info), "");
    EXPECT_EQ(info.IsExif, 1);
    EXPECT_EQ(info.Orientation, 1);
    EXPECT_FLOAT_EQ(info.XResolution, 72);
    // An ISO tag in the thumbnail directory also leaves the Exif value unchanged.
    EXPECT_EQ(info.ISOEquivalent, 100);
}

// ---------------------------------------------------------------------------------

struct SegmentCase {
    // Label used with SCOPED_TRACE.
    const char* name;
    // The whole file as it is written to disk.
    std::string bytes;
    int width; // 0 when the frame header must not have been reached
    // Expected text of the reader's header note, or empty when none is expected.
    const char* error;
};

// Only a file that cannot be read at all fails the read; what its headers lack is
// the walk's failure and the reader's note, never the read's.
TEST_F(ExifReaderTest, ReadFailsOnlyWithoutAFileToRead) {
    // Describes what a path should produce: whether Read succeeds and, if not, the code it must
    // carry.
    struct Case {
        const char* what;
        std::string path;
        bool ok;
        FailureCode code;
    };
    // A missing file and a folder both fail with NotFound; readable files that are no JPEG, or
    // cut-off JPEGs, still return success.
    const std::vector<Case> cases = {
        {"no such file", (dir_ / "missing.jpg").string(), false, FailureCode::NotFound},
        {"a folder", dir_.string(), false, FailureCode::NotFound},
        {"no JPEG", Write("BM not a jpeg", "picture.bmp"), true, FailureCode::Internal},
        {"a cut-off JPEG", Write("\xFF\xD8\xFF", "cut.jpg"), true, FailureCode::Internal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageInfo info{};
        ExifReader reader;
        Status read = reader.Read(c.path, nullptr, info);
        ASSERT_EQ(read.IsOk(), c.ok) << (read ? "" : read.Text());
        // Reading the same path again with the same reader must give the same outcome.
        EXPECT_EQ(reader.Read(c.path, nullptr, info).IsOk(), c.ok);
        if (!c.ok) {
            EXPECT_EQ(read.Code(), c.code);
        }
    }
}

// ReadJpegMarkers is called directly on a stream, without a file.
TEST_F(ExifReaderTest, StreamThatIsNoJpegFailsTheWalkWithoutANote) {
    std::istringstream in("BM not a jpeg");
    ImageInfo info{};
    ExifReader reader;
    Status walk = reader.ReadJpegMarkers(in, info);
    ASSERT_FALSE(walk);
    EXPECT_EQ(walk.Code(), FailureCode::Invalid);
    EXPECT_FALSE(walk.Text().empty());
    // A stream that does not start like a JPEG fails the walk but leaves the header status clear.
    EXPECT_TRUE(reader.HeaderStatus()) << "a file of another kind is nothing wrong";

    // After the start marker, a lone 0xFF with nothing following is treated as a broken file: both
    // the walk and the header status carry "invalid marker".
    std::istringstream cut(std::string("\xFF\xD8\xFF", 3));
    walk = reader.ReadJpegMarkers(cut, info);
    ASSERT_FALSE(walk);
    EXPECT_EQ(walk.Text(), "invalid marker");
    ASSERT_FALSE(reader.HeaderStatus());
    EXPECT_EQ(reader.HeaderStatus().Text(), "invalid marker");
}

// Each case checks the header note and the width, which is set only if the frame header was
// reached. IsExif stays 0 because none of these files contains an EXIF block.
TEST_F(ExifReaderTest, WalksSegmentsUpToTheScan) {
    // Builds a JPEG with count quantisation-table segments, used to reach the limit on kept
    // segments.
    auto withDqts = [](int count) {
        JpegBuilder jpeg;
        for (int n = 0; n < count; ++n)
            jpeg.Segment(0xDB, std::string(65, '\x01'));
        return jpeg;
    };
    // Sixty APP segments that the reader drops. The second kind carries no Exif header, so the
    // reader drops it too and it must not count toward the limit.
    auto dropped = [] {
        JpegBuilder jpeg;
        for (int n = 0; n < 30; ++n)
            jpeg.Segment(0xE0, "JFIF").Segment(0xE1, "http://ns");
        return jpeg;
    };
    // With eighteen tables, the frame is the nineteenth segment and the scan the twentieth, which
    // is accepted; one table more puts twenty kept segments before the scan and is reported.
    const std::vector<SegmentCase> cases = {
        {"six fill bytes are accepted",
         JpegBuilder().Segment(0xDB, "q", 6).Frame(32, 16).Scan().Bytes(), 32, ""},
        {"seven fill bytes are not",
         JpegBuilder().Segment(0xDB, "q", 7).Frame(32, 16).Scan().Bytes(), 0,
         "too many padding unsigned chars\n"},
        {"no fill byte at all is taken as the marker",
         JpegBuilder().Segment(0xDB, "q", 0).Frame(32, 16).Scan().Bytes(), 32, ""},
        {"image end before any scan", JpegBuilder().Frame(32, 16).Segment(0xD9, "").Bytes(), 32,
         "No image in jpeg!\n"},
        {"segment longer than the file",
         JpegBuilder().Frame(32, 16).Raw(std::string("\xFF\xDB\x01\x00\x01\x02", 6)).Bytes(), 32,
         "Premature end of file?"},
        {"length below two", JpegBuilder().Raw(std::string("\xFF\xDB\x00\x01", 4)).Bytes(), 0,
         "invalid marker"},
        {"file ends after the start marker", JpegBuilder().Bytes(), 0, "invalid marker"},
        {"the twentieth kept segment may be the scan", withDqts(18).Frame(32, 16).Scan().Bytes(),
         32, ""},
        {"twenty kept segments before the scan", withDqts(19).Frame(32, 16).Scan().Bytes(), 32,
         "Too many sections in jpg file"},
        {"dropped segments leave their slot", dropped().Frame(32, 16).Scan().Bytes(), 32, ""},
        {"progressive frame header", JpegBuilder().Frame(48, 16, 1, 0xC2).Scan().Bytes(), 48, ""},
        {"frame header too short to hold a size",
         JpegBuilder().Segment(0xC0, "\x08\x00").Scan().Bytes(), 0, ""},
        {"no JPEG at all", "BM\x36\x00\x00\x00 not a jpeg", 0, ""},
    };
    // Read already checks that any note carries the Invalid code.
    for (const SegmentCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info{};
        EXPECT_EQ(Read(c.bytes, info), c.error);
        EXPECT_EQ(info.Width, c.width);
        EXPECT_EQ(info.IsExif, 0);
    }
}

// One component gives IsColor 0, and the frame marker itself is stored as Process.
TEST_F(ExifReaderTest, FrameHeaderGivesSizeColourAndProcess) {
    ImageInfo info{};
    Read(JpegBuilder().Frame(4000, 3000, 1, 0xC2).Scan().Bytes(), info);
    EXPECT_EQ(info.Width, 4000);
    EXPECT_EQ(info.Height, 3000);
    EXPECT_EQ(info.IsColor, 0);
    EXPECT_EQ(info.Process, 0xC2);
}

// ---------------------------------------------------------------------------------

struct CommentCase {
    // Label used with SCOPED_TRACE.
    const char* name;
    std::string bytes;
    // Expected text of Comments after the read.
    std::string expected;
};

// The comment segment is capped at 998 characters. A CR directly before LF is dropped and a lone
// CR becomes "?". Other control bytes, including zero, also become "?", while tab and bytes above
// 0x7F are kept.
TEST_F(ExifReaderTest, CommentsFollowTheirRules) {
    // The user comment carries the eight-byte ASCII prefix, which the reader strips, leaving
    // "user".
    const std::string tiffWithUserComment = TiffBuilder(false).Build(
        {Ascii(0x010F, "Maker")}, {Undefined(0x9286, std::string("ASCII\0\0\0user", 12))});
    const std::string tiffWithout = TiffBuilder(false).Build({Ascii(0x010F, "Maker")}, {});
    auto withComment = [](const std::string& text) {
        return JpegBuilder().Comment(text).Frame(8, 8).Scan().Bytes();
    };
    // The last source read decides: a later EXIF block replaces an earlier comment, even with an
    // empty one, and a later comment segment replaces the user comment.
    const std::vector<CommentCase> cases = {
        {"998 characters are stored whole", withComment(std::string(998, 'c')),
         std::string(998, 'c')},
        {"999 characters are cut to 998", withComment(std::string(998, 'c') + "d"),
         std::string(998, 'c')},
        {"CR LF becomes LF, control bytes become ?",
         withComment(std::string("a\r\nb\rc\td\x01\x00\xE9", 11)), std::string("a\nb?c\td??\xE9")},
        {"the first of two comments is kept",
         JpegBuilder().Comment("first").Comment("second").Frame(8, 8).Scan().Bytes(), "first"},
        {"a user comment read later replaces it",
         JpegBuilder()
             .Comment("first")
             .Comment("second")
             .Exif(tiffWithUserComment)
             .Frame(8, 8)
             .Scan()
             .Bytes(),
         "user"},
        {"a comment after the EXIF block replaces the user comment",
         JpegBuilder().Exif(tiffWithUserComment).Comment("later").Frame(8, 8).Scan().Bytes(),
         "later"},
        {"an EXIF block without user comment clears an earlier comment",
         JpegBuilder().Comment("first").Exif(tiffWithout).Frame(8, 8).Scan().Bytes(), ""},
    };
    for (const CommentCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info{};
        Read(c.bytes, info);
        EXPECT_EQ(std::string(info.Comments), c.expected);
    }
}

// ---------------------------------------------------------------------------------
// Broken EXIF blocks: every read stays inside the block, the error is noted and the
// fields read before it are kept.

void Patch16(std::string& tiff, size_t at, uint32_t value, bool motorola = false) {
    // Writes the value at the given position in the builder's byte order; little-endian unless
    // motorola is set, matching the block being patched.
    std::string bytes;
    TiffBuilder(motorola).Put16(bytes, value);
    tiff.replace(at, 2, bytes);
}
// The four-byte version of Patch16, used for counts, offsets and links.
void Patch32(std::string& tiff, size_t at, uint32_t value, bool motorola = false) {
    std::string bytes;
    TiffBuilder(motorola).Put32(bytes, value);
    tiff.replace(at, 4, bytes);
}
// For example, entry 3 of a four-entry IFD0 starts at 46, and index 4 gives 58, the next-directory
// link after the last entry.
size_t EntryAt(size_t index) {
    return 10 + 12 * index;
} // in IFD0 at offset 8

struct BrokenCase {
    // Label used with SCOPED_TRACE.
    const char* name;
    // Built lazily, so each case applies its patch to a freshly built block.
    std::function<std::string()> payload; // the APP1 payload
    // Expected header note text, or empty when the reader notes nothing.
    const char* error;
    // Expected IsExif value after the read.
    int isExif;
    const char* make; // what was read before the fault
};

// Each case damages one field of a known-good block and checks the note, IsExif and how much of
// IFD0 was read before the fault.
TEST_F(ExifReaderTest, BrokenExifBlocksKeepWhatWasRead) {
    const std::vector<Field> ifd0 = {Ascii(0x010F, "Maker"), Ascii(0x0110, "A longer model"),
                                     Rational(0x011A, 72, 1)};
    const std::vector<Field> exif = {Rational(0x829A, 1, 60), Short(0x8827, 100)};
    auto tiff = [&] { return TiffBuilder(false).Build(ifd0, exif); };
    auto patched = [&](std::function<void(std::string&)> patch) {
        return [=] {
            std::string t = tiff();
            patch(t);
            return ExifPayload(t);
        };
    };
    // IFD0 has three fields plus the Exif pointer, so it takes 2 + 48 + 4 bytes after the
    // eight-byte header, and the Exif IFD starts at 62.
    const size_t exifIfd = 8 + 2 + 12 * 4 + 4;
    // Entry 1 is the model, whose text lies out of line. Entry 2 is the resolution rational, where
    // a count of 0x20000000 times eight bytes wraps to zero in 32 bits. Entry 3 is the Exif
    // pointer. An oversized entry count hits IFD0 before the make is read, so the make stays
    // empty.
    const std::vector<BrokenCase> cases = {
        {"entry count beyond the block", patched([](std::string& t) { Patch16(t, 8, 0x7FFF); }),
         "Illegally sized directory", 0, ""},
        {"value offset beyond the block",
         patched([](std::string& t) { Patch32(t, EntryAt(1) + 8, 0xFFFFFFF0); }),
         "Illegal pointer offset value in EXIF.", 0, "Maker"},
        {"component count whose byte count wraps in 32 bits",
         patched([](std::string& t) { Patch32(t, EntryAt(2) + 4, 0x20000000); }),
         "Illegal pointer offset value in EXIF.", 0, "Maker"},
        {"huge ASCII count",
         patched([](std::string& t) { Patch32(t, EntryAt(1) + 4, 0xFFFFFFFF); }),
         "Illegal pointer offset value in EXIF.", 0, "Maker"},
        {"Exif IFD link beyond the block",
         patched([](std::string& t) { Patch32(t, EntryAt(3) + 8, 0x00FFFFFF); }),
         "Illegal subdirectory link", 0, "Maker"},
        {"illegal format in the Exif IFD spoils only that directory",
         patched([=](std::string& t) { Patch16(t, exifIfd + 2 + 12 + 2, 13); }),
         "Illegal format code in EXIF dir", 1, "Maker"},
        {"next-directory link beyond the block",
         patched([](std::string& t) { Patch32(t, EntryAt(4), 0x7FFFFFFF); }),
         "Illegal subdirectory link", 0, "Maker"},
        {"Exif IFD linking to itself",
         [=] {
             // Three Exif entries, so the added pointer is entry index 2 of the Exif IFD.
             std::vector<Field> looping = exif;
             looping.push_back(Long(kExifPointer, 0));
             std::string t = TiffBuilder(false).Build(ifd0, looping);
             // Offset 2 + 24 + 8 into the Exif IFD is the value field of that third entry;
             // pointing it back at the directory's own start must not loop and must not raise a
             // note.
             Patch32(t, exifIfd + 2 + 24 + 8, uint32_t(exifIfd));
             return ExifPayload(t);
         },
         "", 1, "Maker"},
        {"IFD0 linking to itself as its next directory",
         patched([](std::string& t) { Patch32(t, EntryAt(4), 8); }), "", 1, "Maker"},
        {"block cut inside the first directory", [&] { return ExifPayload(tiff().substr(0, 30)); },
         "Illegally sized directory", 0, ""},
        {"block cut inside the next-directory link",
         [] { return ExifPayload(TiffBuilder(false).Build({Short(0x0112, 3)}, {}).substr(0, 24)); },
         "", 1, ""},
        {"first directory far away", patched([](std::string& t) { Patch32(t, 4, 20); }),
         "Suspicious offset of first IFD value", 0, ""},
        {"unknown byte order", patched([](std::string& t) { t.replace(0, 2, "XX"); }),
         "Invalid Exif alignment marker.", 0, ""},
        {"TIFF magic number not 42", patched([](std::string& t) { Patch16(t, 2, 43); }),
         "Invalid Exif start (1)", 0, ""},
        {"Exif header without its zero bytes", [&] { return "Exif\x01\x01" + tiff(); },
         "Incorrect Exif header", 0, ""},
        {"Exif header and nothing else", [] { return std::string("Exif\0\0", 6); },
         "Invalid Exif alignment marker.", 0, ""},
    };
    // A 64-pixel frame follows the broken segment, so each case also shows that the walk continues
    // after the fault.
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageInfo info{};
        // The payload is used as built; no Exif header is added here, so cases can supply a
        // damaged one.
        std::string jpeg = JpegBuilder().Segment(0xE1, c.payload()).Frame(64, 48).Scan().Bytes();
        EXPECT_EQ(Read(jpeg, info), c.error);
        EXPECT_EQ(info.IsExif, c.isExif);
        EXPECT_STREQ(info.CameraMake, c.make);
        EXPECT_EQ(info.Width, 64); // the segment walk goes on after a broken EXIF block
    }
}

// ---------------------------------------------------------------------------------

std::string TodayUtc() {
    // Builds the month/day/year form, without leading zeros and in UTC, that the expectations
    // below compare with FileDate.
    time_t now = time(nullptr);
    struct tm utc {};
    gmtime_r(&now, &utc);
    return std::to_string(utc.tm_mon + 1) + "/" + std::to_string(utc.tm_mday) + "/" +
           std::to_string(utc.tm_year + 1900);
}

// File facts are set whatever the content. A non-JPEG file or a JPEG without EXIF takes its size
// from the supplied picture, while a JPEG with EXIF keeps its frame size.
TEST_F(ExifReaderTest, FileFactsAndPictureSizeForFilesWithoutExif) {
    // libvips must be started before a VImage can be created.
    ASSERT_EQ(VIPS_INIT("ExifReaderTest"), 0);
    Picture picture;
    picture.Image = vips::VImage::black(7, 5);

    struct Case {
        const char* name;
        std::string bytes;
        int width;
        int height;
    };
    const std::vector<Case> cases = {
        {"not a JPEG takes the picture's size", "GIF89a\x07\x00\x05\x00 not a jpeg", 7, 5},
        {"JPEG without EXIF takes the picture's size", JpegBuilder().Frame(640, 480).Scan().Bytes(),
         7, 5},
        {"JPEG with EXIF keeps its frame size",
         JpegWithExif(TiffBuilder(false).Build({Ascii(0x010F, "M")}, {})), 640, 480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Dates are taken before and after the read, so a run crossing midnight UTC still matches
        // one of them.
        std::string before = TodayUtc();
        std::string path = Write(c.bytes, "some picture.gif");
        ImageInfo info{};
        ExifReader reader;
        ASSERT_TRUE(reader.Read(path, &picture, info));
        EXPECT_EQ(info.Width, c.width);
        EXPECT_EQ(info.Height, c.height);
        EXPECT_STREQ(info.FileName, "some picture.gif");
        // The size is stored in thousands of bytes: a 20-byte file gives 0.02.
        EXPECT_FLOAT_EQ(info.FileSize, float(c.bytes.size() * 0.001));
        std::string date = info.FileDate;
        // FileDate must match the date taken before the read or the one taken after it.
        EXPECT_TRUE(date == before || date == TodayUtc()) << date;
    }
}

// ReadImageInfo must return failure for a path it cannot open as a file, and leave preset fields
// unchanged.
TEST_F(ExifReaderTest, UnopenableFileFailsAndLeavesTheRecord) {
    for (const std::string& path : {(dir_ / "missing.jpg").string(), dir_.string()}) {
        SCOPED_TRACE(path);
        ImageInfo info{};
        std::strcpy(info.CameraMake, "untouched");
        info.Width = 123;
        // Used as a boolean, like the Status results above.
        EXPECT_FALSE(ReadImageInfo(path, nullptr, info));
        EXPECT_STREQ(info.CameraMake, "untouched");
        EXPECT_EQ(info.Width, 123);
    }
}

// A 255-character name must come back in FileName in full, with nothing cut off.
TEST_F(ExifReaderTest, LongestFileNameFitsTheField) {
    std::string name(250, 'n');
    // 250 characters plus the five of ".jpeg" make 255.
    name += ".jpeg"; // 255 characters, the longest name the file system allows
    ImageInfo info{};
    ASSERT_TRUE(ReadImageInfo(Write("x", name), nullptr, info));
    EXPECT_EQ(std::string(info.FileName), name);
}

} // namespace
