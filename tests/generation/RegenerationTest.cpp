// A run into a folder that an earlier run wrote keeps the images whose inputs
// did not change, and still leaves exactly the tree that a full run into an
// empty folder leaves.

#include "album/AlbumProject.h"
#include "engine/KesConfig.h"
#include "generation/GenerationPipeline.h"
#include "generation/RegenerationRecord.h"
#include "imaging/ImagingRuntime.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <vips/vips8>

#include <cctype>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

using namespace kestor;

namespace {

namespace fs = std::filesystem;

// A photo-like JPEG whose pixels depend on `seed`: smooth gradients, so that
// every seed gives other bytes and the scaling has real work to do.
void WritePhoto(const std::string& path, int seed, int width = 640, int height = 480) {
    // The image library must be running before vips is used, and WritePhoto runs before any
    // pipeline does.
    ASSERT_TRUE(StartImaging());
    vips::VImage xyz = vips::VImage::xyz(width, height);
    vips::VImage x = xyz[0], y = xyz[1];
    // Each band mixes x and y with slopes picked by seed % 3, % 4 and % 5 and offsets of seed
    // times a constant, taken mod 256. Nearby seeds therefore give different pixels.
    std::vector<vips::VImage> bands = {(x * (seed % 3 + 1) + y + seed * 37) % 256,
                                       (y * 2 + x / (seed % 4 + 1) + seed * 11) % 256,
                                       (x + y * (seed % 5 + 1) + seed * 53) % 256};
    // Bands are joined, cast to 8-bit and tagged sRGB, so jpegsave writes an ordinary three-band
    // colour JPEG.
    vips::VImage picture =
        vips::VImage::bandjoin(bands)
            .cast(VIPS_FORMAT_UCHAR)
            .copy(vips::VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    fs::create_directories(fs::path(path).parent_path());
    picture.jpegsave(path.c_str(), vips::VImage::option()->set("Q", 90));
}

// Every file below `folder`, by relative path, with its bytes.
std::map<std::string, std::string> TreeOf(const fs::path& folder) {
    std::map<std::string, std::string> tree;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string relative = entry.path().lexically_relative(folder).string();
        // Folders are recorded as "<folder>", so an extra or missing folder also counts as a
        // difference.
        tree[relative] =
            entry.is_directory() ? std::string("<folder>") : ReadFileBytes(entry.path());
    }
    return tree;
}

// The names of the files that differ between two trees, or are in one only.
std::vector<std::string> Differences(const std::map<std::string, std::string>& a,
                                     const std::map<std::string, std::string>& b) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : a) {
        auto other = b.find(name);
        if (other == b.end() || other->second != bytes) names.push_back(name);
    }
    for (const auto& [name, bytes] : b)
        if (!a.count(name)) names.push_back(name + " (only in the full run)");
    return names;
}

// Inode plus modification time in nanoseconds. A file rewritten in place gets a new time, and one
// replaced through a new file gets a new inode, so either shows up as a change.
struct FileIdentity {
    ino_t Inode = 0;
    long long ModifiedNs = 0;
    bool operator==(const FileIdentity& o) const {
        return Inode == o.Inode && ModifiedNs == o.ModifiedNs;
    }
};

std::map<std::string, FileIdentity> IdentitiesOf(const fs::path& folder) {
    std::map<std::string, FileIdentity> identities;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        // Only regular files are compared.
        if (!entry.is_regular_file()) continue;
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) != 0) continue;
        identities[entry.path().lexically_relative(folder).string()] = {
            info.st_ino, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
    }
    return identities;
}

class RegenerationFixture {
public:
    // The program and cache folders both live inside base_, so the folder background and the
    // record written by each run stay in the test folder.
    explicit RegenerationFixture(const fs::path& base) : base_(base) {
        ::setenv("KESTOR_HOME", Program().c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (base_ / "cache").c_str(), 1);
        WritePhoto(Program() + "res/folders/bg.jpg", 99, 300, 240);
        // The index prints, for each image, its name, main, thumbnail and EXIF sizes, label and
        // comment. Label, comment or size changes therefore show in the compared tree.
        WriteFileBytes(Template() + "index.htt",
                       "<KES_SCRIPT>var a = Kesobj.ImgArray, s = [];"
                       "for (var i = 0; i < a.length; ++i) s.push([a[i].MainImgName, "
                       "a[i].MainImgWidth, a[i].MainImgHeight, a[i].ThumbImgWidth, "
                       "a[i].ThumbImgHeight, a[i].ExifWidth, a[i].ExifHeight, a[i].ImgLabel, "
                       "a[i].Comment].join(' '));"
                       "printdoc(s.join(','), '|', Kesobj.ChildrenFolderArray.join(','))"
                       "</KES_SCRIPT>");
        // Each main page prints its index, label and comment, so reordering or relabelling changes
        // pages even when every image is kept.
        WriteFileBytes(Template() + "main.htt",
                       "<KES_SCRIPT>var p = Kesobj.ImgArray[Kesobj.CurrentItem];"
                       "printdoc(Kesobj.CurrentItem, ' ', p.ImgLabel, ' ', p.Comment)"
                       "</KES_SCRIPT>");
        WriteFileBytes(Template() + "res/t.css", "body { color: black }\n");

        config_.TemplatePath = (base_ / "templates").string() + "/";
        config_.MainImgWidth = config_.MainImgHeight = 320;
        config_.ThumbImgWidth = config_.ThumbImgHeight = 90;
        config_.ImageQuality = 80;
        TemplateInfo info;
        info.Name = "t";
        info.RowItems = 2;
        info.ColumnItems = 2;
        // ExifInfo and FolderName make a run read EXIF sizes and build each sub-folder's folder
        // image from bg.jpg. Rewriting bg.jpg therefore re-makes the images of the photo that
        // carries Day1's folder image.
        info.ExifInfo = 1;
        info.FolderName = "bg.jpg";
        config_.Templates.push_back(info);

        // Three photos go in the root (b in portrait) and two in Day1, the only sub-folder. d,
        // first in Day1, is the photo behind its folder image, as the skipped-folder-image test
        // shows.
        WritePhoto(Source() + "a.jpg", 1);
        WritePhoto(Source() + "b.jpg", 2, 480, 640);
        WritePhoto(Source() + "c.jpg", 3);
        WritePhoto(Source() + "Day1/d.jpg", 4);
        WritePhoto(Source() + "Day1/e.jpg", 5);
    }

    // Matches the five photos written in the constructor; the kept counts in ChangeCases are
    // derived from it.
    static constexpr int kPhotos = 5;

    std::string Source() const { return (base_ / "src").string() + "/"; }
    std::string Output() const { return (base_ / "out").string() + "/"; }
    std::string Program() const { return (base_ / "program").string() + "/"; }
    std::string Template() const { return (base_ / "templates" / "t").string() + "/"; }
    // The record's place for Output() comes from RegenerationRecord itself, under the cache folder
    // set above.
    std::string RecordPath() const { return RegenerationRecord(Output()).Path(); }
    CKesConfig& Config() { return config_; }

    // The album as the user has it now: the source folder, then the album's own edits.
    std::function<void(AlbumProject&)> EditAlbum = [](AlbumProject&) {};

    // Each call imports the source into a new album, so changes on disk are seen. full true makes
    // every image again; false lets the run keep images its record vouches for.
    GenerationOutcome Generate(const std::string& output, bool full) {
        AlbumProject album;
        album.ImportFolder(Source(), true);
        EditAlbum(album);
        config_.OutputFolder = output;
        GenerationProgress progress;
        GenerationPipeline pipeline(album, config_, progress, GenerationOptions{2, full});
        pipeline.PrepareProgress();
        GenerationOutcome outcome = pipeline.Run();
        // Kept images count as done: the bar ends full.
        if (!outcome.Failed()) {
            EXPECT_EQ(progress.ImagesDone.load(), progress.ImagesTotal.load());
            EXPECT_EQ(progress.HtmlDone.load(), progress.HtmlTotal.load());
        }
        return outcome;
    }

private:
    fs::path base_;
    CKesConfig config_;
};

AlbumFolder& Day1(AlbumProject& album) {
    // Day1 is the root's only sub-folder, so it is child 0.
    return album.RootNode()->Child(0)->Folder();
}

struct ChangeCase {
    const char* Name;
    std::function<void(RegenerationFixture&)> Change;
    // The KeptPhotos the second run must report after Change.
    int Kept; // photos whose images the second run keeps
};

void SetModifiedTime(const std::string& path, std::time_t when) {
    // Sets access and modification times both to when, in whole seconds.
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Changes bytes in the middle of a file and puts its date back, as a tool
// that keeps dates would: the size and the date tell nothing.
void ChangeBytesKeepingSizeAndDate(const std::string& path) {
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    std::string bytes = ReadFileBytes(path);
    // One bit two thirds into the file keeps its size the same, so only the content can tell the
    // change.
    bytes[bytes.size() * 2 / 3] ^= 0x10;
    WriteFileBytes(path, bytes);
    // Restores the old access and modification times to the nanosecond.
    struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

const std::vector<ChangeCase>& ChangeCases() {
    using F = RegenerationFixture;
    // Kept counts follow from what each change touches. Removing Day1 leaves the three root
    // photos. Any change to sizes, quality, watermark or thumbnail shape, and a lost or damaged
    // record, keep none. A new bg.jpg or a new folder-image photo re-makes d, or d and e. A new
    // photo adds work without losing any of the five.
    static const std::vector<ChangeCase> cases = {
        {"nothing changed", [](F&) {}, F::kPhotos},
        {"a source edited in place",
         [](F& f) {
             // Writing the new photo elsewhere and copying its bytes over b.jpg changes b in
             // place. Only b's images are made again.
             WritePhoto(f.Source() + "tmp.jpg", 7, 480, 640);
             WriteFileBytes(f.Source() + "b.jpg", ReadFileBytes(f.Source() + "tmp.jpg"));
             fs::remove(f.Source() + "tmp.jpg");
         },
         F::kPhotos - 1},
        {"a source replaced by a copy with an older date",
         [](F& f) {
             WritePhoto(f.Source() + "new.jpg", 8);
             // The replacement is dated long before the first run, so a check on dates alone would
             // miss it; one photo is still redone.
             SetModifiedTime(f.Source() + "new.jpg", 1000000000);
             fs::rename(f.Source() + "new.jpg", f.Source() + "c.jpg");
         },
         F::kPhotos - 1},
        {"a source copied back with an older date and the same bytes",
         [](F& f) {
             fs::copy_file(f.Source() + "a.jpg", f.Source() + "copy.jpg");
             // Same bytes under an older date: the content matches the record, so all five are
             // kept.
             SetModifiedTime(f.Source() + "copy.jpg", 1000000000);
             fs::rename(f.Source() + "copy.jpg", f.Source() + "a.jpg");
         },
         F::kPhotos},
        {"a source's bytes changed with its size and date kept",
         [](F& f) { ChangeBytesKeepingSizeAndDate(f.Source() + "a.jpg"); }, F::kPhotos - 1},
        {"a photo added", [](F& f) { WritePhoto(f.Source() + "Day1/f.jpg", 6); }, F::kPhotos},
        {"a photo removed", [](F& f) { fs::remove(f.Source() + "a.jpg"); }, F::kPhotos - 1},
        {"a folder removed", [](F& f) { fs::remove_all(f.Source() + "Day1"); }, F::kPhotos - 2},
        {"a photo that can no longer be read",
         [](F& f) { WriteFileBytes(f.Source() + "c.jpg", "no longer a picture"); }, F::kPhotos - 1},
        {"photos reordered",
         [](F& f) {
             // Reordering changes only the pages, so every image is kept.
             f.EditAlbum = [](AlbumProject& album) {
                 album.SwapImages(album.RootNode()->Folder(), 0);
             };
         },
         F::kPhotos},
        {"another photo makes the folder image",
         [](F& f) { f.EditAlbum = [](AlbumProject& album) { album.SwapImages(Day1(album), 0); }; },
         F::kPhotos - 2},
        {"photos relabelled and commented",
         [](F& f) {
             // Labels and comments also change only the pages.
             f.EditAlbum = [](AlbumProject& album) {
                 album.SetLabel(album.RootNode()->Folder(), 1, "Harbour at dawn");
                 album.SetComment(Day1(album), 1, "Cold, windy, worth it");
             };
         },
         F::kPhotos},
        {"main image size", [](F& f) { f.Config().MainImgWidth = f.Config().MainImgHeight = 400; },
         0},
        {"thumbnail size", [](F& f) { f.Config().ThumbImgWidth = f.Config().ThumbImgHeight = 120; },
         0},
        {"square thumbnails", [](F& f) { f.Config().Templates[0].ThumbFilter = 1; }, 0},
        {"quality", [](F& f) { f.Config().ImageQuality = 60; }, 0},
        {"watermark text", [](F& f) { f.Config().Properties["WaterMark"] = "(c) Bracken"; }, 0},
        {"folder background",
         [](F& f) { WritePhoto(f.Program() + "res/folders/bg.jpg", 98, 300, 240); },
         F::kPhotos - 1},
        {"the record deleted", [](F& f) { fs::remove(f.RecordPath()); }, 0},
        {"the record damaged",
         [](F& f) {
             std::string bytes = ReadFileBytes(f.RecordPath());
             // One flipped bit makes the whole record untrusted, so nothing is kept.
             bytes[bytes.size() / 2] ^= 0x01;
             WriteFileBytes(f.RecordPath(), bytes);
         },
         0},
        {"a main image edited by hand",
         [](F& f) { WriteFileBytes(f.Output() + "main/b.jpg", "edited"); }, F::kPhotos - 1},
        {"a main image changed with its size and date kept",
         [](F& f) { ChangeBytesKeepingSizeAndDate(f.Output() + "Day1/main/e.jpg"); },
         F::kPhotos - 1},
        {"a thumbnail deleted by hand", [](F& f) { fs::remove(f.Output() + "thumb/a.jpg"); },
         F::kPhotos - 1},
        {"the folder image edited by hand",
         [](F& f) { WriteFileBytes(f.Output() + "Day1/thumb/folder_1.jpg", "edited"); },
         F::kPhotos - 1},
        {"stray files in the image folders",
         [](F& f) {
             // None of these appear in a full run's tree, so the second run must remove them while
             // still keeping all five photos' images.
             WriteFileBytes(f.Output() + "main/old.htm", "an earlier page");
             fs::create_directories(f.Output() + "thumb/stray");
             WriteFileBytes(f.Output() + "res/old.css", "an earlier style");
         },
         F::kPhotos},
    };
    return cases;
}

// The parameter is an index into ChangeCases().
class RegenerationTest : public ::testing::TestWithParam<size_t> {
protected:
    void SetUp() override { base_ = FreshTestFolder("regeneration"); }
    void TearDown() override { fs::remove_all(base_); }
    fs::path base_;
};

// The first run goes into an empty folder and keeps nothing. After the change, the second run must
// keep the expected count. A full run into a separate reference folder with the same album and
// settings must then give the same skipped photos and identical bytes.
TEST_P(RegenerationTest, LeavesTheTreeOfAFullRunIntoAnEmptyFolder) {
    const ChangeCase& change = ChangeCases()[GetParam()];
    SCOPED_TRACE(change.Name);
    RegenerationFixture fixture(base_);
    GenerationOutcome first = fixture.Generate(fixture.Output(), false);
    ASSERT_FALSE(first.Failed()) << first.ErrorText();
    ASSERT_EQ(first.KeptPhotos, 0);

    change.Change(fixture);
    GenerationOutcome second = fixture.Generate(fixture.Output(), false);
    ASSERT_FALSE(second.Failed()) << second.ErrorText();
    EXPECT_EQ(second.KeptPhotos, change.Kept);

    const std::string reference = (base_ / "reference").string() + "/";
    GenerationOutcome full = fixture.Generate(reference, true);
    ASSERT_FALSE(full.Failed()) << full.ErrorText();
    EXPECT_EQ(full.KeptPhotos, 0);
    EXPECT_EQ(second.SkippedPaths(), full.SkippedPaths());
    EXPECT_EQ(Differences(TreeOf(fixture.Output()), TreeOf(reference)), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Changes, RegenerationTest,
                         ::testing::Range<size_t>(0, ChangeCases().size()),
                         [](const ::testing::TestParamInfo<size_t>& param) {
                             // Case names become test names by turning each character that is not
                             // a letter or digit into '_', as gtest requires.
                             std::string name = ChangeCases()[param.param].Name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

class RegenerationRunTest : public ::testing::Test {
protected:
    void SetUp() override { base_ = FreshTestFolder("regeneration-run"); }
    void TearDown() override { fs::remove_all(base_); }
    fs::path base_;
};

// An unchanged second run must leave every file with its inode and time, pages included. The
// more-than-10 check stops an empty output from passing.
TEST_F(RegenerationRunTest, SecondRunWithNothingChangedRewritesNoFile) {
    RegenerationFixture fixture(base_);
    ASSERT_FALSE(fixture.Generate(fixture.Output(), false).Failed());
    const auto before = IdentitiesOf(fixture.Output());
    ASSERT_GT(before.size(), 10u);

    GenerationOutcome second = fixture.Generate(fixture.Output(), false);
    ASSERT_FALSE(second.Failed()) << second.ErrorText();
    EXPECT_EQ(second.KeptPhotos, RegenerationFixture::kPhotos);
    const auto after = IdentitiesOf(fixture.Output());
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [name, identity] : before)
        EXPECT_TRUE(after.count(name) && after.at(name) == identity) << name << " was rewritten";
}

// With full true, main/a.jpg is written again even though nothing changed. The record this run
// saves then lets the next ordinary run keep all five.
TEST_F(RegenerationRunTest, FullRunMakesEveryImageAgain) {
    RegenerationFixture fixture(base_);
    ASSERT_FALSE(fixture.Generate(fixture.Output(), false).Failed());
    const auto before = IdentitiesOf(fixture.Output());
    GenerationOutcome full = fixture.Generate(fixture.Output(), true);
    ASSERT_FALSE(full.Failed()) << full.ErrorText();
    EXPECT_EQ(full.KeptPhotos, 0);
    const auto after = IdentitiesOf(fixture.Output());
    EXPECT_FALSE(after.at("main/a.jpg") == before.at("main/a.jpg"));
    // The full run's record serves the next run.
    EXPECT_EQ(fixture.Generate(fixture.Output(), false).KeptPhotos, RegenerationFixture::kPhotos);
}

TEST_F(RegenerationRunTest, PhotoWhoseFolderImageCannotBeMadeIsReportedAndLeftOut) {
    RegenerationFixture fixture(base_);
    // A folder where the folder image goes: it cannot be written.
    fs::create_directories(fixture.Output() + "Day1/thumb/folder_1.jpg/in-the-way");
    GenerationOutcome outcome = fixture.Generate(fixture.Output(), false);
    ASSERT_FALSE(outcome.Failed()) << outcome.ErrorText();
    EXPECT_EQ(outcome.SkippedPhotos, 1);
    EXPECT_EQ(outcome.SkippedPaths(), std::vector<std::string>{fixture.Source() + "Day1/d.jpg"});
    // The reason names the folder image that could not be written.
    EXPECT_NE(outcome.Skipped[0].Reason.find("folder_1.jpg"), std::string::npos)
        << outcome.Skipped[0].Reason;
    // The skipped photo gets neither main image nor page, while e in the same folder is still
    // made.
    EXPECT_FALSE(fs::exists(fixture.Output() + "Day1/main/d.jpg"));
    EXPECT_FALSE(fs::exists(fixture.Output() + "Day1/main/d.htm"));
    EXPECT_TRUE(fs::exists(fixture.Output() + "Day1/main/e.jpg"));
}

// A file named Day1 where that output sub-folder must go fails the run in both modes, naming the
// path, before the engine runs.
TEST_F(RegenerationRunTest, OutputFolderThatCannotBeMadeFailsTheRunWithItsName) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full run" : "run keeping images");
        RegenerationFixture fixture(base_);
        // Both passes share base_, so any out folder left by the first pass is removed first.
        fs::remove_all(fixture.Output());
        WriteFileBytes(fixture.Output() + "Day1", "a file where the folder's images go");
        GenerationOutcome outcome = fixture.Generate(fixture.Output(), full);
        EXPECT_TRUE(outcome.Failed());
        EXPECT_NE(outcome.ErrorText().find(fixture.Output() + "Day1"), std::string::npos)
            << outcome.ErrorText();
        EXPECT_FALSE(outcome.EngineRan);
    }
}

} // namespace
