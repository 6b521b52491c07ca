// JPEG comment segments read from a file and put into a freshly encoded one,
// so a photo written again keeps them; broken files are read only as far as
// they are sound.

#include "ImagingTestSupport.h"

#include "imaging/JpegComments.h"

#include "tests/support/ShellCommand.h"

#include <string>
#include <vector>

using namespace kestor;

using namespace imaging_test;

namespace {

using Bytes = std::vector<unsigned char>;

// Each char is copied as one byte, so the zero bytes and 0xFF bytes written in the test strings
// reach the reader unchanged.
Bytes AsBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Builds a marker segment: 0xFF, the marker, then a big-endian length that counts its own two
// bytes plus the body but not the marker, then the body. For body "first" (5 bytes) the length is
// 7, giving FF FE 00 07 "first".
std::string Segment(unsigned char marker, const std::string& body) {
    const size_t length = body.size() + 2;
    return std::string{'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8),
                       static_cast<char>(length & 0xFF)} +
           body;
}

const std::string kStart("\xFF\xD8", 2);
// A start-of-scan segment followed by entropy-coded data that contains an FF FE pair. A reader
// that kept going past the scan header would take that pair for a comment marker.
const std::string kScan = Segment(0xDA, "scan header") + "entropy data \xFE\xFE";

// Lets each table case be a plain string while the reader still gets a raw pointer and a size.
std::vector<std::string> Read(const std::string& bytes) {
    const Bytes data = AsBytes(bytes);
    return ReadJpegComments(data.data(), data.size());
}

} // namespace

TEST(JpegComments, ReadsTheCommentSegmentsBeforeTheImageData) {
    using Texts = std::vector<std::string>;
    // Comments are expected in file order. In "length past the end" the second segment declares
    // 0x0100 = 256 bytes but only 5 follow, so only "good" is read. In "length below its own size"
    // the declared length 1 is shorter than the two length bytes themselves. The name is streamed
    // into a failing expectation to tell the cases apart.
    const struct {
        const char* name;
        std::string bytes;
        Texts expected;
    } cases[] = {
        {"two, between other segments",
         kStart + Segment(0xE1, "Exif") + Segment(0xFE, "first") + Segment(0xDB, "tables") +
             Segment(0xFE, std::string("with\0zero", 9)) + kScan,
         {"first", std::string("with\0zero", 9)}},
        {"fill bytes before a marker",
         kStart + "\xFF\xFF" + Segment(0xFE, "filled") + kScan,
         {"filled"}},
        {"empty comment", kStart + Segment(0xFE, "") + kScan, {""}},
        {"after the image data: not read", kStart + kScan + Segment(0xFE, "late"), {}},
        {"length past the end", kStart + Segment(0xFE, "good") + "\xFF\xFE\x01\x00short", {"good"}},
        {"length below its own size", kStart + std::string("\xFF\xFE\x00\x01", 4) + "x", {}},
        {"cut inside the length", kStart + std::string("\xFF\xFE\x00", 3), {}},
        {"no marker where one belongs", kStart + "garbage", {}},
        {"not a JPEG", "\x89PNG\r\n" + Segment(0xFE, "png"), {}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Read(c.bytes), c.expected) << c.name;
    }
    // A null pointer with size zero must give an empty list.
    EXPECT_TRUE(ReadJpegComments(nullptr, 0).empty());
}

// New comment segments go after the leading E0 and E1 segments and before the first other segment,
// here the DB tables. Every other byte stays where it was, in its original order.
TEST(JpegComments, WrittenCommentsFollowTheApplicationSegmentsAndReadBack) {
    const std::string jpeg = kStart + Segment(0xE0, "JFIF") + Segment(0xE1, "Exif") +
                             Segment(0xDB, "tables") + kScan + "\xFF\xD9";
    const Bytes written = WithJpegComments(AsBytes(jpeg), {"one", "two"});
    const std::string expected = kStart + Segment(0xE0, "JFIF") + Segment(0xE1, "Exif") +
                                 Segment(0xFE, "one") + Segment(0xFE, "two") +
                                 Segment(0xDB, "tables") + kScan + "\xFF\xD9";
    EXPECT_EQ(std::string(written.begin(), written.end()), expected);

    // An empty list of comments and a buffer that does not begin like a JPEG both come back byte
    // for byte.
    EXPECT_EQ(WithJpegComments(AsBytes(jpeg), {}), AsBytes(jpeg));
    EXPECT_EQ(WithJpegComments(AsBytes("not a jpeg"), {"x"}), AsBytes("not a jpeg"));
    // A text longer than a segment holds is cut to the largest that fits.
    const Bytes huge = WithJpegComments(AsBytes(jpeg), {std::string(70000, 'c')});
    const std::vector<std::string> back = ReadJpegComments(huge.data(), huge.size());
    ASSERT_EQ(back.size(), 1u);
    // 65533 is the largest length field, 65535, minus the two bytes the length counts for itself.
    EXPECT_EQ(back[0].size(), 65533u);
}

TEST(JpegComments, ExiftoolReadsTheCommentsOfARealEncodedPhoto) {
    StartLibrary();
    TempFolder folder;
    const std::string path = folder.File("commented.jpg");
    const VImage photo = PhotoLike(40, 30);
    VipsBlob* blob = nullptr;
    // The encoded bytes live in the blob, so they are copied into a vector before the blob's
    // reference is dropped.
    VImage::call("jpegsave_buffer", VImage::option()->set("in", photo)->set("buffer", &blob));
    size_t size = 0;
    const auto* data = static_cast<const unsigned char*>(vips_blob_get(blob, &size));
    const Bytes encoded(data, data + size);
    vips_area_unref(VIPS_AREA(blob));
    const Bytes commented = WithJpegComments(encoded, {"Holiday at the sea"});
    WriteFileBytes(path, std::string(commented.begin(), commented.end()));

    const CommandResult read = RunCommand("exiftool -s3 -Comment " + ShellQuoted(path));
    // A nonzero status fails with the hint that exiftool must be installed. With -s3, exiftool
    // prints only the value, so the output is the comment and a newline.
    ASSERT_EQ(read.status, 0) << "exiftool is needed";
    EXPECT_EQ(read.output, "Holiday at the sea\n");
    // copy_memory forces a full decode, so the inserted segments must leave the file readable by
    // libvips.
    EXPECT_NO_THROW(VImage::new_from_file(path.c_str()).copy_memory());
}
