// The photo pages of the shipped templates say when a photo was taken, from
// the camera's DateTimeOriginal, and fall back on the file's date when the
// camera left none: no EXIF at all, EXIF without that tag (only the editor's
// ModifyDate), or a clock that was never set (zeros, blanks). A phone's HEIC
// and a WebP keep the date in an EXIF block of their own.

#include "imaging/ImagingRuntime.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <vips/vips8>

#include <ctime>
#include <filesystem>
#include <string>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

struct DateCase {
    const char* photo;    // base name of the source JPEG
    const char* exiftool; // what exiftool writes into it; nullptr: no EXIF block at all
    const char* taken;    // the page's capture date line; nullptr: the file's date
};

const DateCase kDateCases[] = {
    {"taken", "-DateTimeOriginal='2021:07:04 15:42:07'",
     "Taken <time datetime=\"2021-07-04T15:42\">4 July 2021, 15:42</time>"},
    {"newyear", "-DateTimeOriginal='2024:01:01 00:05:59' -ModifyDate='2025:02:02 10:00:00'",
     "Taken <time datetime=\"2024-01-01T00:05\">1 January 2024, 00:05</time>"},
    {"plain", nullptr, nullptr},
    {"camera", "-Make=Kestor -Model=Test", nullptr},
    {"edited", "-ModifyDate='2020:03:03 12:00:00'", nullptr},
    {"zeros", "-n -DateTimeOriginal='0000:00:00 00:00:00'", nullptr},
    {"blanks", "-n -DateTimeOriginal='    :  :     :  :  '", nullptr},
};

const char* const kTemplates[] = {"classic", "frames", "modern"};

const char* const kMonths[] = {"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};

class PhotoDateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartImaging());
        base_ = FreshTestFolder("photodate");
        fs::create_directories(Source());
        fs::create_directories(base_ / "config");
        fs::create_directories(base_ / "home");
        for (const DateCase& c : kDateCases)
            ASSERT_NO_FATAL_FAILURE(MakePhoto(c));
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path Source() const { return base_ / "src" / "Dates"; }
    fs::path Photo(const DateCase& c) const { return Source() / (std::string(c.photo) + ".jpg"); }

    void MakePhoto(const DateCase& c) {
        vips::VImage grey =
            vips::VImage::black(96, 64, vips::VImage::option()->set("bands", 3)) + 128;
        // No EXIF block unless exiftool writes one.
        grey.cast(VIPS_FORMAT_UCHAR)
            .jpegsave(Photo(c).c_str(), vips::VImage::option()->set("strip", true));
        if (!c.exiftool) return;
        CommandResult tagged =
            RunCommandWithErrors("exiftool -q -overwrite_original " + std::string(c.exiftool) +
                                 " " + ShellQuoted(Photo(c).string()));
        ASSERT_EQ(tagged.status, 0) << c.photo << ": " << tagged.output;
    }

    CommandResult Generate(const char* templateName) {
        return RunCommandWithErrors(
            "env KESTOR_CONFIG_DIR=" + ShellQuoted((base_ / "config").string()) +
            " HOME=" + ShellQuoted((base_ / "home").string()) +
            " XDG_CACHE_HOME=" + ShellQuoted((base_ / "cache").string()) + " " + KESTOR_CLI +
            " generate --source " + ShellQuoted(Source().string()) + " --template " + templateName +
            " --out " + ShellQuoted(Out(templateName).string()) + " --no-history");
    }
    fs::path Out(const char* templateName) const { return base_ / "out" / templateName; }

    fs::path base_;
};

// The date the file system gives the file, as the page shows it: its creation
// time where the file system keeps one, else its last change, as a UTC day.
std::string FileDateLine(const fs::path& file) {
    struct statx facts {};
    if (statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME | STATX_MTIME, &facts) != 0) return "?";
    time_t when = (facts.stx_mask & STATX_BTIME) ? facts.stx_btime.tv_sec : facts.stx_mtime.tv_sec;
    struct tm utc {};
    gmtime_r(&when, &utc);
    char iso[16];
    std::strftime(iso, sizeof iso, "%Y-%m-%d", &utc);
    return "File date <time datetime=\"" + std::string(iso) + "\">" + std::to_string(utc.tm_mday) +
           " " + kMonths[utc.tm_mon] + " " + std::to_string(utc.tm_year + 1900) + "</time>";
}

TEST_F(PhotoDateTest, PhotoPagesShowTheCaptureDateElseTheFileDate) {
    for (const char* templateName : kTemplates) {
        CommandResult run = Generate(templateName);
        ASSERT_EQ(run.status, 0) << templateName << ": " << run.output;
        for (const DateCase& c : kDateCases) {
            SCOPED_TRACE(std::string(templateName) + " " + c.photo);
            fs::path pagePath = Out(templateName) / "main" / (std::string(c.photo) + ".htm");
            ASSERT_TRUE(fs::exists(pagePath));
            std::string page = ReadFileBytes(pagePath);
            std::string expected = c.taken ? c.taken : FileDateLine(Photo(c));
            EXPECT_NE(page.find("<p class=\"kes-date\">" + expected + "</p>"), std::string::npos)
                << "expected " << expected << " in\n"
                << page;
            // One date line, never both dates.
            size_t first = page.find("kes-date");
            EXPECT_EQ(page.find("kes-date", first + 1), std::string::npos);
        }
    }
}

TEST_F(PhotoDateTest, HeicAndWebpShowTheirCaptureDate) {
    const DateCase& taken = kDateCases[0];
    for (const char* name : {"phone.heic", "web.webp"}) {
        const CommandResult copied =
            RunCommandWithErrors("vips copy " + ShellQuoted(Photo(taken).string()) + " " +
                                 ShellQuoted((Source() / name).string()));
        ASSERT_EQ(copied.status, 0) << copied.output;
    }
    CommandResult run = Generate("modern");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const char* page : {"phone.htm", "web.htm"}) {
        SCOPED_TRACE(page);
        const std::string text = ReadFileBytes(Out("modern") / "main" / page);
        EXPECT_NE(text.find("<p class=\"kes-date\">" + std::string(taken.taken) + "</p>"),
                  std::string::npos)
            << text;
    }
}

} // namespace
