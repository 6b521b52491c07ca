// Camera data of pictures that are no JPEG: a phone's HEIC, an AVIF, a WebP
// and a PNG made at test time from one tagged JPEG carry its EXIF block, and
// the reader finds the capture date and camera in each, as in the JPEG.

#include "imaging/EmbeddedExif.h"
#include "imaging/ExifReader.h"

#include "ImagingTestSupport.h"
#include "tests/support/ShellCommand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace imaging_test;

namespace {

class EmbeddedExifTest : public ::testing::Test {
protected:
    void SetUp() override {
        StartLibrary();
        const std::string jpeg = folder_.File("tagged.jpg");
        PhotoLike(96, 64).jpegsave(jpeg.c_str(), VImage::option()->set("strip", true));
        const CommandResult tagged =
            RunCommand("exiftool -q -q -overwrite_original -DateTimeOriginal='2021:07:04 15:42:07' "
                       "-Make=Kestor -Model='Test Phone' " +
                       ShellQuoted(jpeg));
        ASSERT_EQ(tagged.status, 0) << "exiftool is needed: " << tagged.output;
    }

    // The tagged picture written as `name` by the image library's own
    // command, which keeps the EXIF block as each format stores one. (In a
    // process of its own: the HEIC encoder leaks, and Kestor never encodes HEIC.)
    std::string Written(const std::string& name) const {
        const std::string path = folder_.File(name);
        const CommandResult copied =
            RunCommand("vips copy " + ShellQuoted(folder_.File("tagged.jpg")) + " " +
                       ShellQuoted(path) + " 2>&1");
        EXPECT_EQ(copied.status, 0) << copied.output;
        return path;
    }

    TempFolder folder_;
};

TEST_F(EmbeddedExifTest, CaptureDateAndCameraOfEveryFormat) {
    for (const char* name : {"phone.heic", "still.avif", "web.webp", "drawing.png"}) {
        SCOPED_TRACE(name);
        const std::string path = Written(name);
        const std::optional<EmbeddedExif> embedded = ReadEmbeddedExif(path);
        ASSERT_TRUE(embedded);
        ASSERT_GE(embedded->Block.size(), 6u);
        EXPECT_EQ(std::memcmp(embedded->Block.data(), "Exif\0\0", 6), 0);

        ImageInfo info{};
        ASSERT_TRUE(ReadImageInfo(path, nullptr, info).IsOk());
        EXPECT_EQ(info.IsExif, 1);
        EXPECT_STREQ(info.DateTime, "2021:07:04 15:42:07");
        EXPECT_STREQ(info.CameraMake, "Kestor");
        EXPECT_STREQ(info.CameraModel, "Test Phone");
        EXPECT_EQ(info.Width, 96);
        EXPECT_EQ(info.Height, 64);
        EXPECT_EQ(info.IsColor, 1);
    }
}

TEST_F(EmbeddedExifTest, FilesWithoutABlockReadAsBefore) {
    // No EXIF: no camera data, as for a JPEG without a block.
    const std::string plain = folder_.File("plain.png");
    PhotoLike(40, 30).pngsave(plain.c_str(), VImage::option()->set("strip", true));
    // Not a picture at all, under a picture's name. (A broken block goes
    // through the parser that JPEG blocks go through, tested with them.)
    const std::string text = folder_.File("notes.heic");
    WriteFileBytes(text, "not a picture");

    for (const std::string& path : {plain, text}) {
        SCOPED_TRACE(path);
        ImageInfo info{};
        ASSERT_TRUE(ReadImageInfo(path, nullptr, info).IsOk());
        EXPECT_EQ(info.IsExif, 0);
        EXPECT_STREQ(info.DateTime, "");
    }
    EXPECT_FALSE(ReadEmbeddedExif(plain));
    EXPECT_FALSE(ReadEmbeddedExif(text));
}

} // namespace
