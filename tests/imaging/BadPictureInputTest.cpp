// Pictures as they come from phones, the web and broken transfers: each gives
// a sound picture, or is refused, never a crash and never a half-written output.

#include "ImagingTestSupport.h"

#include "imaging/ImageOps.h"

#include "tests/support/ShellCommand.h"

#include <filesystem>
#include <string>

using namespace kestor;

using namespace imaging_test;

namespace {

// What every path a picture takes made of one file: the shown picture, the
// list thumbnail and the album's main image.
struct Outcome {
    bool Loaded = false;
    bool Listed = false;
    bool Written = false;
    VImage Shown;
    VImage Main;
    WrittenSizes Sizes;
};

// What the user reads of a picture that cannot be read: the file, and why.
void ExpectUnreadable(const Status& status, const std::string& path) {
    EXPECT_EQ(status.Code(), FailureCode::Unreadable);
    EXPECT_NE(status.Text().find(path), std::string::npos) << status.Text();
}

Outcome ReadEveryWay(const std::string& path, const TempFolder& out) {
    Outcome outcome;
    Picture picture;
    const Status loaded = LoadPicture(path, picture);
    outcome.Loaded = loaded.IsOk();
    if (outcome.Loaded)
        outcome.Shown = picture.Image;
    else
        ExpectUnreadable(loaded, path);
    Picture thumbnail;
    outcome.Listed = MakeThumbnailFromFile(path, thumbnail).IsOk();
    MainImageRequest main;
    main.BoxWidth = main.BoxHeight = 64;
    main.OutputPath = out.File("main.jpg");
    ThumbnailRequest thumb;
    thumb.BoxWidth = thumb.BoxHeight = 16;
    thumb.OutputPath = out.File("thumb.jpg");
    std::filesystem::remove(main.OutputPath);
    std::filesystem::remove(thumb.OutputPath);
    const Status written = WriteMainAndThumbnail(path, main, thumb, outcome.Sizes);
    outcome.Written = written.IsOk();
    if (!outcome.Written) ExpectUnreadable(written, path);
    if (outcome.Written)
        outcome.Main = ReadPixels(main.OutputPath);
    else {
        EXPECT_FALSE(std::filesystem::exists(main.OutputPath));
        EXPECT_FALSE(std::filesystem::exists(thumb.OutputPath));
    }
    return outcome;
}

void ExpectColourNear(const VImage& image, const std::vector<double>& rgb, double tolerance) {
    ASSERT_EQ(image.bands(), 3);
    ASSERT_EQ(image.format(), VIPS_FORMAT_UCHAR);
    for (int band = 0; band < 3; ++band)
        EXPECT_NEAR(image[band].avg(), rgb[band], tolerance) << "band " << band;
}

class BadPictureInput : public ::testing::Test {
protected:
    void SetUp() override { StartLibrary(); }
    TempFolder folder;
};

} // namespace

TEST_F(BadPictureInput, OrientationOutsideOneToEightLeavesThePictureAsStored) {
    for (const char* stated : {"0", "9", "255"}) {
        SCOPED_TRACE(stated);
        const std::string path = folder.File("odd-orientation.jpg");
        Solid(60, 40, {200, 100, 50}).jpegsave(path.c_str());
        const CommandResult tagged = RunCommand(
            "exiftool -q -q -n -overwrite_original -IFD0:Orientation=" + std::string(stated) + " " +
            ShellQuoted(path));
        ASSERT_EQ(tagged.status, 0) << "exiftool is needed";
        const Outcome outcome = ReadEveryWay(path, folder);
        ASSERT_TRUE(outcome.Loaded && outcome.Listed && outcome.Written);
        EXPECT_EQ(outcome.Shown.width(), 60);
        EXPECT_EQ(outcome.Sizes.SourceWidth, 60);
        EXPECT_EQ(outcome.Sizes.SourceHeight, 40);
        EXPECT_EQ(outcome.Sizes.MainWidth, 64);
        EXPECT_EQ(outcome.Sizes.MainHeight, 42);
    }
}

TEST_F(BadPictureInput, PicturesTheDecoderCannotReadAreRefusedEverywhere) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        // A HEIF container the installed decoder cannot make sense of.
        {"broken.heic", std::string("\0\0\0\x18"
                                    "ftypheic\0\0\0\0mif1heic",
                                    24) +
                            std::string(200, '\x11')},
        {"broken.avif", std::string("\0\0\0\x18"
                                    "ftypavif\0\0\0\0mif1avif",
                                    24) +
                            std::string(64, '\0')},
        {"cut.webp", std::string("RIFF\x40\0\0\0WEBPVP8 ", 16) + std::string(12, '\x7f')},
        {"empty.png", std::string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.name);
        WriteFileBytes(path, c.bytes);
        const Outcome outcome = ReadEveryWay(path, folder);
        EXPECT_FALSE(outcome.Loaded);
        EXPECT_FALSE(outcome.Listed);
        EXPECT_FALSE(outcome.Written);
    }
}

TEST_F(BadPictureInput, HeifFilesCutShortAreRefusedOrShownWhole) {
    const std::string whole = folder.File("whole.heic");
    try {
        PhotoLike(64, 48).heifsave(
            whole.c_str(), VImage::option()->set("compression", VIPS_FOREIGN_HEIF_COMPRESSION_AV1));
    } catch (const vips::VError&) {
        vips_error_clear();
        GTEST_SKIP() << "no HEIF encoder installed";
    }
    const std::string bytes = ReadFileBytes(whole);
    for (const size_t kept : {bytes.size() / 2, bytes.size() - 20, size_t{40}}) {
        SCOPED_TRACE(kept);
        const std::string path = folder.File("cut.heic");
        WriteFileBytes(path, bytes.substr(0, kept));
        const Outcome outcome = ReadEveryWay(path, folder);
        if (outcome.Loaded) {
            EXPECT_EQ(outcome.Shown.width(), 64);
        }
        if (outcome.Written) {
            EXPECT_EQ(outcome.Main.width(), 64);
        }
    }
}

TEST_F(BadPictureInput, TransparencyIsLaidOnWhite) {
    // Opaque red on the left, fully transparent black on the right, half
    // transparent black at the bottom.
    const VImage colour = Solid(40, 40, {255, 0, 0})
                              .insert(Solid(20, 40, {0, 0, 0}), 20, 0)
                              .insert(Solid(20, 10, {0, 0, 0}), 0, 30);
    const VImage alpha = Solid(40, 40, {255})
                             .extract_band(0)
                             .insert(Solid(20, 40, {0}).extract_band(0), 20, 0)
                             .insert(Solid(20, 10, {128}).extract_band(0), 0, 30);
    for (const bool sixteenBits : {false, true}) {
        SCOPED_TRACE(sixteenBits ? "16 bits" : "8 bits");
        VImage rgba = colour.bandjoin(alpha);
        if (sixteenBits)
            rgba = (rgba.cast(VIPS_FORMAT_USHORT) * 257)
                       .cast(VIPS_FORMAT_USHORT)
                       .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
        const std::string path = folder.File("transparent.png");
        rgba.pngsave(path.c_str(), VImage::option()->set("bitdepth", sixteenBits ? 16 : 8));
        const Outcome outcome = ReadEveryWay(path, folder);
        ASSERT_TRUE(outcome.Loaded && outcome.Listed && outcome.Written);
        ExpectColourNear(outcome.Shown.extract_area(0, 0, 20, 30), {255, 0, 0}, 1.0);
        ExpectColourNear(outcome.Shown.extract_area(20, 0, 20, 40), {255, 255, 255}, 1.0);
        ExpectColourNear(outcome.Shown.extract_area(0, 30, 20, 10), {127, 127, 127}, 2.0);
        ExpectColourNear(outcome.Main.extract_area(48, 0, 16, 64), {255, 255, 255}, 3.0);
    }
}

TEST_F(BadPictureInput, SixteenBitPicturesKeepTheirLevels) {
    const VImage levels =
        (VImage::black(30, 20) + std::vector<double>{16384, 32768, 49152})
            .cast(VIPS_FORMAT_USHORT)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_RGB16));
    const std::string path = folder.File("deep.png");
    levels.pngsave(path.c_str(), VImage::option()->set("bitdepth", 16));
    const Outcome outcome = ReadEveryWay(path, folder);
    ASSERT_TRUE(outcome.Loaded && outcome.Listed && outcome.Written);
    ExpectColourNear(outcome.Shown, {64, 128, 192}, 1.0);
    ExpectColourNear(outcome.Main, {64, 128, 192}, 2.0);
}

TEST_F(BadPictureInput, AnimatedWebpShowsItsFirstFrame) {
    // Two frames stacked as the library keeps them: red, then blue.
    VImage frames = Solid(32, 24, {230, 20, 20})
                        .join(Solid(32, 24, {20, 20, 230}), VIPS_DIRECTION_VERTICAL)
                        .copy();
    frames.set("page-height", 24);
    frames.set("delay", std::vector<int>{100, 100});
    const std::string path = folder.File("animated.webp");
    frames.webpsave(path.c_str(), VImage::option()->set("lossless", true));
    ASSERT_GE(VImage::new_from_file(path.c_str()).get_int("n-pages"), 2);
    const Outcome outcome = ReadEveryWay(path, folder);
    ASSERT_TRUE(outcome.Loaded && outcome.Listed && outcome.Written);
    EXPECT_EQ(outcome.Shown.width(), 32);
    EXPECT_EQ(outcome.Shown.height(), 24);
    ExpectColourNear(outcome.Shown, {230, 20, 20}, 2.0);
    EXPECT_EQ(outcome.Sizes.MainHeight, 48);
    ExpectColourNear(outcome.Main, {230, 20, 20}, 4.0);
}

TEST_F(BadPictureInput, OutputThatCannotBeWrittenIsNamedAndNothingIsLeftBehind) {
    const std::string source = folder.File("photo.jpg");
    Solid(60, 40, {200, 100, 50}).jpegsave(source.c_str());
    MainImageRequest main;
    main.BoxWidth = main.BoxHeight = 64;
    main.OutputPath = folder.File("main.jpg");
    ThumbnailRequest thumb;
    thumb.BoxWidth = thumb.BoxHeight = 16;
    thumb.OutputPath = folder.File("no-such-folder/thumb.jpg");
    WrittenSizes sizes;
    const Status written = WriteMainAndThumbnail(source, main, thumb, sizes);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.Code(), FailureCode::Unwritable);
    EXPECT_NE(written.Text().find(thumb.OutputPath), std::string::npos) << written.Text();
    EXPECT_FALSE(std::filesystem::exists(main.OutputPath));

    Picture picture;
    ASSERT_TRUE(LoadPicture(source, picture));
    int width = 0, height = 0;
    const Status scaled =
        SaveScaledImage(picture, 0, 0, width, height, main.OutputPath, "", false, std::nullopt);
    EXPECT_EQ(scaled.Code(), FailureCode::Invalid) << "a box with no pixel";
    const Status composed =
        ComposeFolderImage(picture, picture, 100, 75, width, height, folder.File("no-such-folder"));
    EXPECT_EQ(composed.Code(), FailureCode::Unwritable);
    EXPECT_NE(composed.Text().find("no-such-folder/thumb/folder_1.jpg"), std::string::npos)
        << composed.Text();
}
