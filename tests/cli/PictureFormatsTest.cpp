// Photos as phones and editors write them today: PNG (with transparency and at
// 16 bits), WebP, HEIC and AVIF generate pages and JPEG images like a JPEG does,
// and a.png beside a.jpg keeps both photos apart.

#include "imaging/ImagingRuntime.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <vips/vips8>

#include <filesystem>
#include <set>
#include <string>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

class PictureFormatsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartImaging()); // the test reads the written images back
        base_ = FreshTestFolder("formats");
        fs::create_directories(Source());
        fs::create_directories(base_ / "config");
        fs::create_directories(base_ / "home");
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path Source() const { return base_ / "src" / "Formats"; }
    fs::path Out() const { return base_ / "out"; }

    // ImageMagick writes every format the test needs, the image library reads them.
    bool Make(const std::string& name, const std::string& recipe) {
        CommandResult made = RunCommandWithErrors("convert " + recipe + " " +
                                                  ShellQuoted((Source() / name).string()));
        return made.status == 0 && fs::exists(Source() / name);
    }

    CommandResult Generate() {
        return RunCommandWithErrors(
            "env KESTOR_CONFIG_DIR=" + ShellQuoted((base_ / "config").string()) +
            " HOME=" + ShellQuoted((base_ / "home").string()) + " XDG_CACHE_HOME=" +
            ShellQuoted((base_ / "cache").string()) + " " + KESTOR_CLI + " generate --source " +
            ShellQuoted(Source().string()) + " --out " + ShellQuoted(Out().string()) +
            " --template classic --image-size 400 --thumb-size 120 --no-history");
    }

    fs::path base_;
};

void ExpectJpegOfSize(const fs::path& file, int width, int height) {
    vips::VImage image = vips::VImage::new_from_file(file.c_str());
    EXPECT_STREQ(image.get_string("vips-loader"), "jpegload") << file;
    EXPECT_EQ(image.width(), width) << file;
    EXPECT_EQ(image.height(), height) << file;
    EXPECT_EQ(image.bands(), 3) << file;
}

std::set<std::string> Names(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}

TEST_F(PictureFormatsTest, EveryCommonFormatBecomesJpegPagesAndImages) {
    ASSERT_TRUE(Make("a.jpg", "-size 640x480 gradient:orange-navy -quality 90"));
    // Half transparent: the transparent half comes out white.
    ASSERT_TRUE(Make("a.png", "-size 640x480 xc:none -fill 'rgb(20,120,40)' "
                              "-draw 'rectangle 0,0 319,479'"));
    ASSERT_TRUE(Make("deep.png", "-size 640x480 gradient:white-black -depth 16"));
    ASSERT_TRUE(Make("photo.webp", "-size 640x480 gradient:yellow-purple"));
    ASSERT_TRUE(Make("phone.heic", "-size 640x480 gradient:cyan-maroon"));
    ASSERT_TRUE(Make("still.avif", "-size 640x480 gradient:pink-teal"));

    CommandResult run = Generate();
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.find("could not be read"), std::string::npos) << run.output;

    const std::set<std::string> main = Names(Out() / "main");
    const std::string index = ReadFileBytes(Out() / "index.htm");
    // Each source, whatever its format, like the JPEG: a 400x300 main image
    // and a 120x90 thumbnail, both JPEG, its own page showing its own image at
    // that size, and a thumbnail on the index page linking to that page.
    for (const char* stem : {"a", "a_2", "deep", "photo", "phone", "still"}) {
        SCOPED_TRACE(stem);
        const std::string name = std::string(stem) + ".jpg";
        ASSERT_TRUE(main.count(name)) << "missing in main/";
        ASSERT_TRUE(fs::exists(Out() / "thumb" / name)) << "missing in thumb/";
        ExpectJpegOfSize(Out() / "main" / name, 400, 300);
        ExpectJpegOfSize(Out() / "thumb" / name, 120, 90);
        const std::string page = ReadFileBytes(Out() / "main" / (std::string(stem) + ".htm"));
        EXPECT_NE(page.find("<img src=\"" + name + "\" width=\"400\" height=\"300\""),
                  std::string::npos)
            << page;
        EXPECT_NE(index.find("href=\"main/" + std::string(stem) + ".htm\""), std::string::npos);
        EXPECT_NE(index.find("src=\"thumb/" + name + "\""), std::string::npos);
    }

    // Every image written is a JPEG; the PNG's transparent half is white.
    for (const std::string& name : main) {
        if (name.size() < 4 || name.substr(name.size() - 4) != ".jpg") continue;
        vips::VImage image = vips::VImage::new_from_file((Out() / "main" / name).c_str());
        EXPECT_STREQ(image.get_string("vips-loader"), "jpegload") << name;
    }
    vips::VImage first = vips::VImage::new_from_file((Out() / "main" / "a.jpg").c_str());
    vips::VImage second = vips::VImage::new_from_file((Out() / "main" / "a_2.jpg").c_str());
    // Whichever of the two is the PNG: its right half is white, its left half green.
    vips::VImage png =
        first.getpoint(first.width() - 5, first.height() / 2)[0] > 240 ? first : second;
    std::vector<double> right = png.getpoint(png.width() - 5, png.height() / 2);
    std::vector<double> left = png.getpoint(5, png.height() / 2);
    EXPECT_GT(right[0], 240);
    EXPECT_GT(right[2], 240);
    EXPECT_LT(left[0], 60);
    EXPECT_GT(left[1], 90);

    CommandResult valid = RunCommandWithErrors("/usr/bin/python3 " KESTOR_SOURCE_DIR
                                               "/tests/data/validate_album.py " +
                                               ShellQuoted(Out().string()));
    EXPECT_EQ(valid.status, 0) << valid.output;
}

} // namespace
