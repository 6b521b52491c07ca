// kestor-cli generate end to end: the shipped templates on a small album with
// awkward names, the output tree, exit codes, the clean question and history.

#include "tests/support/FileBytes.h"
#include "tests/support/ShellCommand.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// KESTOR_CORPUS_DIR comes from the build. The photos are named after cameras, and the EXIF checks
// look for those makers' names.
std::string CorpusPhoto(const char* name) {
    return std::string(KESTOR_CORPUS_DIR) + "/photos/" + name;
}

// Every test works in a fresh folder holding its own config and home, and TearDown deletes the
// whole folder.
class GenerateCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = FreshTestFolder("generate");
        fs::create_directories(base_ / "config");
        fs::create_directories(base_ / "home");
        MakeSampleAlbum();
    }
    void TearDown() override { fs::remove_all(base_); }

    // Awkward names on purpose: spaces, markup characters, non-ASCII, a dot in
    // the base name, an upper-case extension, a file that is no picture.
    void MakeSampleAlbum() {
        // Three photos sit in the album root and two in Day 2. One sits two levels below Only
        // folders, which itself holds no photo.
        Photo("Canon_40D.jpg", "Trip & <Friends>/Beach day.jpg");
        Photo("Nikon_D70.jpg", "Trip & <Friends>/caf\xC3\xA9 \"night\".JPG");
        Photo("Fujifilm_FinePix_E500.jpg", "Trip & <Friends>/v1.2.jpg");
        Photo("Pentax_K10D.jpg", "Trip & <Friends>/Day 2/hike #1.jpg");
        Photo("Sony_HDR-HC3.jpg", "Trip & <Friends>/Day 2/hike #2.jpg");
        Photo("Olympus_C8080WZ.jpg", "Trip & <Friends>/Only folders/Deep/x.jpg");
        // A text file named like a JPEG, which the generator must report as unreadable and leave
        // out.
        std::ofstream(Source() / "broken.jpg") << "not a picture";
    }
    // fs::copy_file with default options throws if the target exists, so each relative path can be
    // used once per test.
    void Photo(const char* corpus, const std::string& relative) {
        fs::path target = base_ / "src" / relative;
        fs::create_directories(target.parent_path());
        fs::copy_file(CorpusPhoto(corpus), target);
    }
    // The album root's name has a space and markup characters, so every path goes through
    // ShellQuoted before reaching the shell.
    fs::path Source() const { return base_ / "src" / "Trip & <Friends>"; }
    fs::path Out() const { return base_ / "out"; }

    // env points the config folder, HOME and the XDG cache into base_, so runs keep their history
    // and caches inside the test folder. The tests look in output for error messages as well as
    // progress lines.
    CommandResult Generate(const std::string& arguments) {
        return RunCommandWithErrors("env KESTOR_CONFIG_DIR=" + ShellQuoted(base_ / "config") +
                                    " HOME=" + ShellQuoted(base_ / "home") +
                                    " XDG_CACHE_HOME=" + ShellQuoted(base_ / "cache") + " " +
                                    KESTOR_CLI + " generate " + arguments);
    }
    // A Python script checks the generated album; status 0 means it passed.
    CommandResult Validate(const fs::path& album) {
        return RunCommandWithErrors("/usr/bin/python3 " KESTOR_SOURCE_DIR
                                    "/tests/data/validate_album.py " +
                                    ShellQuoted(album));
    }

    fs::path base_;
};

struct TemplateStyle {
    const char* templateName;
    const char* style; // nullptr: no style
};

// GoogleTest uses this to print a case as template/style in failure messages.
void PrintTo(const TemplateStyle& c, std::ostream* os) {
    *os << c.templateName << "/" << (c.style ? c.style : "no style");
}

class ShippedTemplateTest : public GenerateCommandTest,
                            public ::testing::WithParamInterface<TemplateStyle> {};

// A null style becomes --no-style. The title carries markup characters, and --no-history keeps
// these runs out of the history.
TEST_P(ShippedTemplateTest, WritesValidLinkCompleteHtml) {
    std::string style =
        GetParam().style ? std::string("--style ") + GetParam().style : "--no-style";
    CommandResult run =
        Generate("--source " + ShellQuoted(Source()) + " --template " + GetParam().templateName +
                 " " + style + " --out " + ShellQuoted(Out()) +
                 " --title 'Trip & <Friends>' --watermark 'Kestor' --no-history");
    ASSERT_EQ(run.status, 0) << run.output;
    // The generator prints the path of the top index.htm.
    EXPECT_NE(run.output.find((Out() / "index.htm").string()), std::string::npos) << run.output;
    CommandResult check = Validate(Out());
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_TRUE(fs::exists(Out() / "Day 2" / "index.htm"));
    // A folder with no photo of its own is no album folder, whatever lies below it.
    EXPECT_FALSE(fs::exists(Out() / "Only folders"));
}

// Nine cases, three templates each with two named styles and with none; the name generator gives
// names such as modern_light or frames_none.
INSTANTIATE_TEST_SUITE_P(
    AllStyles, ShippedTemplateTest,
    ::testing::Values(TemplateStyle{"modern", "light"}, TemplateStyle{"modern", "dark"},
                      TemplateStyle{"modern", nullptr}, TemplateStyle{"classic", "ivory"},
                      TemplateStyle{"classic", "slate"}, TemplateStyle{"classic", nullptr},
                      TemplateStyle{"frames", "paper"}, TemplateStyle{"frames", "night"},
                      TemplateStyle{"frames", nullptr}),
    [](const auto& param) {
        return std::string(param.param.templateName) + "_" +
               (param.param.style ? param.param.style : "none");
    });

TEST_F(GenerateCommandTest, ModernTemplateShowsExifAndEscapesLabels) {
    CommandResult run = Generate("--source " + ShellQuoted(Source()) + " --template modern --out " +
                                 ShellQuoted(Out()) + " --no-history");
    ASSERT_EQ(run.status, 0) << run.output;
    // The unreadable file appears in a summary line with its full path.
    EXPECT_NE(run.output.find("1 photo(s) could not be read and were left out:\n  " +
                              (Source() / "broken.jpg").string() + "\n"),
              std::string::npos)
        << run.output;
    std::string page = ReadFileBytes(Out() / "main" / "Beach day.htm");
    EXPECT_NE(page.find("Canon"), std::string::npos); // the EXIF panel
    std::string index = ReadFileBytes(Out() / "index.htm");
    // The quotes in the café name become &quot; while its UTF-8 bytes pass through; the raw
    // <Friends> of the folder name must not appear.
    EXPECT_NE(index.find("caf\xC3\xA9 &quot;night&quot;"), std::string::npos);
    EXPECT_EQ(index.find("<Friends>"), std::string::npos);
    // No page is made for the unreadable file.
    EXPECT_FALSE(fs::exists(Out() / "main" / "broken.htm"));
    // The modern template names a folder image: made for sub-folders only.
    EXPECT_FALSE(fs::exists(Out() / "thumb" / "folder_1.jpg"));
    EXPECT_TRUE(fs::exists(Out() / "Day 2" / "thumb" / "folder_1.jpg"));
}

// A template of our own, S = 3 x 4 = 12, that prints what the pages are given.
void WriteCountingTemplate(const fs::path& root, int exifInfo) {
    // index.htt prints the current index page's name and a bar, then each image's MainImgName,
    // adding IsExif and the camera make when the image carries IsExif. main.htt is plain text.
    // tempcfg.dat sets 3 rows and 4 columns and whether EXIF is passed on.
    fs::create_directories(root / "count");
    std::ofstream(root / "count" / "index.htt")
        << "<KES_SCRIPT>var a = Kesobj.ImgArray, s = [];"
           "for (var i = 0; i < a.length; ++i) s.push(a[i].MainImgName + ('IsExif' in a[i] ? "
           "':' + a[i].IsExif + ':' + a[i].ExifCameraMake : ''));"
           "printdoc(Kesobj.CurrentIndexPage, '|', s.join(','))</KES_SCRIPT>";
    std::ofstream(root / "count" / "main.htt") << "photo";
    std::ofstream(root / "count" / "tempcfg.dat")
        << "[template_Config]\nRowItems=3\nColumnItems=4\nExifInfo=" << exifInfo << "\n";
}

// At 12 images per index page, 13 root photos spill onto index1.htm and no more; a third page
// would need more than 24.
TEST_F(GenerateCommandTest, ThirteenPhotosAndASubfolderOfTwoMakeFifteenImagesAndEighteenPages) {
    fs::path source = base_ / "thirteen";
    fs::create_directories(source / "Sub");
    for (int i = 0; i < 13; ++i)
        fs::copy_file(CorpusPhoto("Canon_40D.jpg"), source / ("p" + std::to_string(i) + ".jpg"));
    fs::copy_file(CorpusPhoto("Nikon_D70.jpg"), source / "Sub" / "a.jpg");
    fs::copy_file(CorpusPhoto("Pentax_K10D.jpg"), source / "Sub" / "b.jpg");
    WriteCountingTemplate(base_ / "templates", 1);
    std::string common = "--source " + ShellQuoted(source.string()) + " --template-root " +
                         ShellQuoted((base_ / "templates").string()) +
                         " --template count --no-style --no-history --out ";

    CommandResult run = Generate(common + ShellQuoted(Out().string()));
    ASSERT_EQ(run.status, 0) << run.output;
    // Progress lines count 15 images and 18 pages: 15 photo pages, index.htm and
    // index1.htm for the 13 photos, Sub/index.htm.
    EXPECT_NE(run.output.find("(33 of 33 files)"), std::string::npos) << run.output;
    // The second index page prints its own name first.
    EXPECT_EQ(ReadFileBytes(Out() / "index1.htm").substr(0, 11), "index1.htm|");
    // With ExifInfo=1 each entry has IsExif 1 and the camera make read from that photo.
    EXPECT_EQ(ReadFileBytes(Out() / "Sub" / "index.htm"),
              "index.htm|a.jpg:1:NIKON CORPORATION,b.jpg:1:PENTAX Corporation ");
    EXPECT_TRUE(fs::exists(Out() / "main" / "p12.htm"));
    EXPECT_FALSE(fs::exists(Out() / "index2.htm"));

    // Without EXIF in the template the photos carry no camera data, and only the
    // main images carry the watermark.
    WriteCountingTemplate(base_ / "templates", 0);
    ASSERT_EQ(Generate(common + ShellQuoted((base_ / "plain").string())).status, 0);
    // With ExifInfo=0 the entries are bare names.
    EXPECT_EQ(ReadFileBytes(base_ / "plain" / "Sub" / "index.htm"), "index.htm|a.jpg,b.jpg");
    ASSERT_EQ(
        Generate(common + ShellQuoted((base_ / "marked").string()) + " --watermark Kestor").status,
        0);
    // The watermarked main image differs from the plain one, while the thumbnails stay byte for
    // byte the same.
    EXPECT_NE(ReadFileBytes(base_ / "marked" / "main" / "p0.jpg"),
              ReadFileBytes(base_ / "plain" / "main" / "p0.jpg"));
    EXPECT_EQ(ReadFileBytes(base_ / "marked" / "thumb" / "p0.jpg"),
              ReadFileBytes(base_ / "plain" / "thumb" / "p0.jpg"));
}

struct BadInputCase {
    const char* name;
    // Each case's arguments are followed by --out and the test's output folder.
    const char* arguments; // after --out
    const char* message;
};

void PrintTo(const BadInputCase& c, std::ostream* os) {
    *os << c.name;
}

class BadInputTest : public GenerateCommandTest,
                     public ::testing::WithParamInterface<BadInputCase> {};

// Bad input ends with status 2 and a message saying why, and no index.htm is written.
TEST_P(BadInputTest, ExitsWithTwoAndSaysWhy) {
    CommandResult run =
        Generate(std::string(GetParam().arguments) + " --out " + ShellQuoted(Out()));
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(Out() / "index.htm"));
}

// Each case trips one check. RowsOutOfRange passes rows 0 against the 1 to 255 range, and
// NoSourceGiven passes only --out.
INSTANTIATE_TEST_SUITE_P(
    Options, BadInputTest,
    ::testing::Values(
        BadInputCase{"MissingFolder", "--source /no/such/folder", "no such folder"},
        BadInputCase{"NoPhotos", "--source " KESTOR_SOURCE_DIR "/cmake", "holds no photos"},
        BadInputCase{"UnknownTemplate", "--source " KESTOR_CORPUS_DIR "/photos --template nope",
                     "unknown template: nope"},
        BadInputCase{"ImageSizeNotOnTheList",
                     "--source " KESTOR_CORPUS_DIR "/photos --image-size 700", "--image-size"},
        BadInputCase{"UnknownStyle",
                     "--source " KESTOR_CORPUS_DIR "/photos --template classic --style neon",
                     "no style neon"},
        BadInputCase{"RowsOutOfRange",
                     "--source " KESTOR_CORPUS_DIR "/photos --template classic "
                     "--rows 0",
                     "from 1 to 255"},
        BadInputCase{"QualityOutOfRange", "--source " KESTOR_CORPUS_DIR "/photos --quality 101",
                     "--quality"},
        BadInputCase{"NoSourceGiven", "", "--source or --project"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(GenerateCommandTest, FailingTemplateExitsWithOneAndTheScriptError) {
    fs::path root = base_ / "templates";
    fs::create_directories(root / "broken");
    std::ofstream(root / "broken" / "index.htt") << "<KES_SCRIPT>\nnotdefined();</KES_SCRIPT>";
    std::ofstream(root / "broken" / "main.htt") << "photo";
    std::ofstream(root / "broken" / "tempcfg.dat")
        << "[template_Config]\nRowItems=2\nColumnItems=2\n";
    CommandResult run =
        Generate("--source " + ShellQuoted(Source()) + " --template-root " + ShellQuoted(root) +
                 " --template broken --out " + ShellQuoted(Out()));
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("line no: 2\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("notdefined is not defined"), std::string::npos) << run.output;
    EXPECT_EQ(RunCommandWithErrors("env KESTOR_CONFIG_DIR=" + ShellQuoted(base_ / "config") +
                                   " " KESTOR_CLI " history")
                  .output,
              "No album has been generated yet.\n");
}

// The output folder already holds a stray file and a .git folder. Without --clean the stray file
// stays; with --clean the folder is emptied first, but dot-folders are kept.
TEST_F(GenerateCommandTest, NonEmptyOutputIsOverwrittenOrCleaned) {
    fs::create_directories(Out() / "keep" / ".git");
    std::ofstream(Out() / "old.txt") << "old";
    std::ofstream(Out() / "keep" / ".git" / "HEAD") << "ref";
    std::string common = "--source " + ShellQuoted(Source()) + " --template classic --out " +
                         ShellQuoted(Out()) + " --no-history";
    ASSERT_EQ(Generate(common).status, 0);
    EXPECT_TRUE(fs::exists(Out() / "old.txt")); // "No": the same files are overwritten
    ASSERT_EQ(Generate(common + " --clean").status, 0);
    EXPECT_FALSE(fs::exists(Out() / "old.txt"));               // "Yes": emptied first
    EXPECT_TRUE(fs::exists(Out() / "keep" / ".git" / "HEAD")); // dot-folders stay
    EXPECT_TRUE(fs::exists(Out() / "index.htm"));
}

// The output folder is base_, which contains the source album, so cleaning it would delete the
// photos. The run stops with status 2 and the photo is still there.
TEST_F(GenerateCommandTest, CleaningNeverDeletesTheAlbumsPhotos) {
    CommandResult run = Generate("--source " + ShellQuoted(Source().string()) + " --out " +
                                 ShellQuoted(base_.string()) + " --clean --no-history");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("would delete the album's own photos"), std::string::npos)
        << run.output;
    EXPECT_TRUE(fs::exists(Source() / "Beach day.jpg"));
}

// Generate sets HOME to base_/home, so this asks to clean the home folder itself, which is refused
// with status 2.
TEST_F(GenerateCommandTest, HomeFolderIsNeverEmptied) {
    std::ofstream(base_ / "home" / "precious.txt") << "keep me";
    CommandResult run = Generate("--source " + ShellQuoted(Source()) + " --out " +
                                 ShellQuoted(base_ / "home") + " --clean");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("will not delete"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::exists(base_ / "home" / "precious.txt"));
}

// The JSON history has a single line after two runs into the same folder, so only one record
// remains. pictureCount is 6 for the sample album.
TEST_F(GenerateCommandTest, GeneratingTwiceLeavesOneHistoryEntry) {
    std::string common = "--source " + ShellQuoted(Source()) +
                         " --template classic --title First --out " + ShellQuoted(Out());
    ASSERT_EQ(Generate(common).status, 0);
    ASSERT_EQ(Generate(common).status, 0);
    CommandResult history =
        RunCommandWithErrors("env KESTOR_CONFIG_DIR=" + ShellQuoted(base_ / "config") +
                             " " KESTOR_CLI " history --json");
    EXPECT_EQ(history.status, 0);
    EXPECT_EQ(std::count(history.output.begin(), history.output.end(), '\n'), 1) << history.output;
    EXPECT_NE(history.output.find("\"title\":\"First\""), std::string::npos) << history.output;
    EXPECT_NE(history.output.find("\"pictureCount\":6"), std::string::npos) << history.output;
}

// Three runs into one folder. The first writes every image. The second keeps the five already
// written, leaving the modification time of Beach day.jpg as it was. --full writes them all again.
TEST_F(GenerateCommandTest, SecondRunKeepsTheImagesAndFullMakesThemAgain) {
    const std::string common = "--source " + ShellQuoted(Source()) +
                               " --template modern --no-history --timings --out " +
                               ShellQuoted(Out());
    const fs::path image = Out() / "main" / "Beach day.jpg";
    struct Run {
        const char* Options;
        const char* Kept;
        bool SameImageFile;
    };
    // Five photos of the sample album are written (one file is no picture).
    const Run runs[] = {{"", "kestor-cli generate: 0 photo(s) kept", false},
                        {"", "kestor-cli generate: 5 photo(s) kept", true},
                        {" --full", "kestor-cli generate: 0 photo(s) kept", false}};
    fs::file_time_type written;
    for (const Run& run : runs) {
        SCOPED_TRACE(run.Options);
        CommandResult result = Generate(common + run.Options);
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_NE(result.output.find(run.Kept), std::string::npos) << result.output;
        ASSERT_TRUE(fs::exists(image));
        // A default file_time_type marks the first pass, which has no earlier time to compare
        // against.
        const bool firstRun = written == fs::file_time_type();
        if (!firstRun) {
            EXPECT_EQ(fs::last_write_time(image) == written, run.SameImageFile);
        }
        written = fs::last_write_time(image);
    }
    // Nothing of the record is left in the album, which is zipped and uploaded as it stands.
    for (const auto& entry : fs::recursive_directory_iterator(Out()))
        EXPECT_EQ(entry.path().filename().string().find(".kestor"), std::string::npos)
            << entry.path();
}

} // namespace
