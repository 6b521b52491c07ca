// The generation run: output tree, image records, skipped photos, folder
// images, EXIF, progress and cancel.

#include "PipelineFixture.h"

#include "generation/WorkCount.h"

#include <vips/vips8>

#include <atomic>
#include <thread>

using namespace kestor;

namespace pipelinetest {
namespace {

// Checks a whole generation run through GenerationPipeline: which files the output tree gets and
// what the image records hold afterwards. It also covers how unreadable photos are skipped, folder
// images, EXIF reading, watermarks, thumbnails, name clashes, progress counts and cancel. Most
// tests add photos with AddPhoto, import the source folder into album_, call the fixture's
// Generate and read the pages. As the expected texts show, an index page lists each photo as
// name:main size:thumb size and, after "|", the folders it links. The cancel and work-count tests
// build the pipeline themselves and call PrepareProgress before Run, which is what fills the
// totals.
TEST_F(PipelineTest, WritesImagesAndPagesForEveryFolder) {
    AddPhoto("a.jpg");
    AddPhoto("b.jpg", "Nikon_D70.jpg");
    WriteFileBytes(Source() + "broken.jpg", "this is no picture");
    AddPhoto("Day1/c.jpg");
    fs::create_directories(Source() + "Day1/Empty");
    AddPhoto("Elsewhere/d.jpg");
    // broken.jpg is imported as a photo though it can't be read.
    album_.ImportFolder(Source(), true);
    // A folder holding no photo, only a folder of photos (as a project file can).
    AlbumFolder only;
    // Only gets no photo of its own, and Inner below it reuses Elsewhere/d.jpg. That photo is
    // therefore counted twice: five images in all, from a, b, c and d twice.
    only.FolderPath = album_.RootNode()->Folder().FolderPath + "Only/";
    AlbumProject::Node* onlyNode = album_.AddFolder(album_.RootNode(), "Only", only);
    AlbumFolder inner;
    inner.FolderPath = only.FolderPath + "Inner/";
    AlbumProject::Node* innerNode = album_.AddFolder(onlyNode, "Inner", inner);
    album_.AppendImage(innerNode->Folder(), Source() + "Elsewhere/d.jpg", AlbumImage());
    GenerationOutcome outcome = Generate(2, false);
    ASSERT_FALSE(outcome.Failed()) << outcome.ErrorText();
    EXPECT_TRUE(outcome.EngineRan);
    // Only the unreadable file is skipped, and its reason names the path.
    EXPECT_EQ(outcome.SkippedPhotos, 1);
    EXPECT_EQ(outcome.SkippedPaths(), std::vector<std::string>{Source() + "broken.jpg"});
    EXPECT_NE(outcome.Skipped[0].Reason.find("Cannot read the picture " + Source() + "broken.jpg"),
              std::string::npos)
        << outcome.Skipped[0].Reason;

    for (const char* file : {"index.htm", "main/a.jpg", "main/a.htm", "thumb/a.jpg", "main/b.htm",
                             "Day1/index.htm", "Day1/main/c.jpg", "Day1/thumb/c.jpg",
                             "Only/index.htm", "Only/Inner/index.htm", "Only/Inner/main/d.htm"})
        EXPECT_TRUE(Exists(file)) << file;
    // Day1/Empty held no photo and was never part of the album.
    EXPECT_FALSE(Exists("Day1/Empty"));
    // The photo that could not be read gets no files and no place on the pages.
    EXPECT_FALSE(Exists("main/broken.jpg"));
    EXPECT_FALSE(Exists("main/broken.htm"));
    // The root lists its two readable photos and its three child folders. Only's page has nothing
    // before "|" and links Inner.
    EXPECT_EQ(ReadFileBytes(Output() + "index.htm"),
              "a.jpg:400x272:90x61,b.jpg:400x264:90x59|Day1,Elsewhere,Only");
    EXPECT_EQ(ReadFileBytes(Output() + "Only/index.htm"), "|Inner");

    // The root keeps three records in import order, the skipped photo's included. Names are filled
    // in only for the photos that were written.
    const AlbumFolder& root = album_.RootNode()->Folder();
    ASSERT_EQ(root.Images.size(), 3u);
    EXPECT_EQ(root.Images[0].MainHtmlPage, "a.htm");
    EXPECT_EQ(root.Images[1].ThumbImgName, "b.jpg");
    EXPECT_EQ(root.Images[2].MainImgName, ""); // broken.jpg keeps its empty record

    EXPECT_EQ(progress_.State.load(), kGenerationFinished);
    // Progress counts written images only, and the page count ends at its total.
    EXPECT_EQ(progress_.ImagesDone.load(), 5);
    EXPECT_EQ(progress_.ImagesTotal.load(), 5);
    EXPECT_EQ(progress_.HtmlDone.load(), progress_.HtmlTotal.load());
}

// The text file beside the photos isn't counted as a skip, but the two unreadable files are. Gone
// holds only those files, so it gets no output folder at all.
TEST_F(PipelineTest, FoldersLeftOutGetNothingInTheOutput) {
    AddPhoto("a.jpg");
    WriteFileBytes(Source() + "a.txt", "notes beside the photos");
    fs::create_directories(Source() + "Gone/Deeper");
    WriteFileBytes(Source() + "Gone/broken.jpg", "this is no picture");
    WriteFileBytes(Source() + "Gone/Deeper/broken2.jpg", "nor is this");
    album_.ImportFolder(Source(), true);
    GenerationOutcome outcome = Generate(2, false);
    ASSERT_FALSE(outcome.Failed()) << outcome.ErrorText();
    EXPECT_EQ(outcome.SkippedPhotos, 2);
    // No photo and no folder of photos below: no page, and no empty folders
    // either. (A folder with photos only below it keeps its page: see
    // WritesImagesAndPagesForEveryFolder, "Only".)
    EXPECT_FALSE(Exists("Gone"));
    EXPECT_TRUE(Exists("main/a.jpg"));
    EXPECT_TRUE(Exists("index.htm"));
}

// A folder image named by FolderName is written as thumb/folder_1.jpg for each folder below the
// root but not for the root itself.
TEST_F(PipelineTest, FolderImagesOnlyBelowTheRoot) {
    Chosen().FolderName = "bg.jpg";
    AddPhoto("a.jpg");
    AddPhoto("Sub/b.jpg");
    AddPhoto("Sub/Deeper/c.jpg");
    ASSERT_FALSE(Generate().Failed());
    EXPECT_FALSE(Exists("thumb/folder_1.jpg"));
    EXPECT_TRUE(Exists("Sub/thumb/folder_1.jpg"));
    EXPECT_TRUE(Exists("Sub/Deeper/thumb/folder_1.jpg"));
}

// The first run, without ExifInfo, leaves IsExif 0 in the record. After ExifInfo is set, the same
// album is generated again and the record holds the camera make read from the file.
TEST_F(PipelineTest, ExifIsReadOnlyWhenTheTemplateShowsIt) {
    AddPhoto("a.jpg");
    ASSERT_FALSE(Generate().Failed());
    EXPECT_EQ(ReadFileBytes(Output() + "index.htm"), "a.jpg:400x272:90x61|");
    EXPECT_EQ(album_.RootNode()->Folder().Images[0].Info.IsExif, 0);

    Chosen().ExifInfo = 1;
    ASSERT_FALSE(Generate().Failed());
    EXPECT_EQ(ReadFileBytes(Output() + "index.htm"), "a.jpg:400x272:90x61:exif1|");
    EXPECT_STREQ(album_.RootNode()->Folder().Images[0].Info.CameraMake, "Canon");
}

// x.jpg and x.jpeg share the base name x, so the second one takes the suffix _2 for both its image
// and its page.
TEST_F(PipelineTest, SameBaseNamesInOneFolderNoLongerOverwriteEachOther) {
    AddPhoto("x.jpg");
    AddPhoto("x.jpeg", "Nikon_D70.jpg");
    ASSERT_FALSE(Generate().Failed());
    EXPECT_TRUE(Exists("main/x.jpg"));
    EXPECT_TRUE(Exists("main/x_2.jpg"));
    EXPECT_TRUE(Exists("main/x_2.htm"));
}

// Two folders named Day get Day and Day_2. A folder named main, which would meet the root's own
// main image folder, becomes main_2. The root's index links each one by that output name.
TEST_F(PipelineTest, SiblingFoldersOfOneNameGetOutputFoldersOfTheirOwn) {
    AddPhoto("a.jpg");
    AddPhoto("x/b.jpg", "Nikon_D70.jpg");
    AddPhoto("y/c.jpg", "Pentax_K10D.jpg");
    album_.ImportFolder(Source(), false);
    AlbumProject::Node* root = album_.RootNode();
    // Two sub-folders named alike (as a project file can hold) and one named
    // like the root's own image folder.
    const std::pair<const char*, const char*> folders[] = {
        {"Day", "x/b.jpg"}, {"Day", "y/c.jpg"}, {"main", "y/c.jpg"}};
    for (const auto& [name, photo] : folders) {
        AlbumFolder folder;
        folder.FolderPath = root->Folder().FolderPath + name + "/";
        AlbumProject::Node* node = album_.AddFolder(root, name, folder);
        album_.AppendImage(node->Folder(), Source() + photo, AlbumImage());
    }
    GenerationOutcome outcome = Generate(2, false);
    ASSERT_FALSE(outcome.Failed()) << outcome.ErrorText();

    // The root links each folder by the name its pages were written under.
    EXPECT_EQ(ReadFileBytes(Output() + "index.htm"), "a.jpg:400x272:90x61|Day,Day_2,main_2");
    EXPECT_EQ(ReadFileBytes(Output() + "Day/index.htm").substr(0, 6), "b.jpg:");
    EXPECT_EQ(ReadFileBytes(Output() + "Day_2/index.htm").substr(0, 6), "c.jpg:");
    EXPECT_EQ(ReadFileBytes(Output() + "main_2/index.htm").substr(0, 6), "c.jpg:");
    for (const char* file : {"main/a.jpg", "main/a.htm", "Day/main/b.htm", "Day_2/main/c.jpg",
                             "Day_2/thumb/c.jpg", "main_2/main/c.htm"})
        EXPECT_TRUE(Exists(file)) << file;
}

// Generates twice into the same output. With a watermark set only the main image bytes change, and
// the thumbnail stays byte-identical.
TEST_F(PipelineTest, WatermarkOnlyOnMainImages) {
    AddPhoto("a.jpg");
    ASSERT_FALSE(Generate().Failed());
    std::string plainMain = ReadFileBytes(Output() + "main/a.jpg");
    std::string plainThumb = ReadFileBytes(Output() + "thumb/a.jpg");
    config_.Properties["WaterMark"] = "Kestor";
    ASSERT_FALSE(Generate().Failed());
    EXPECT_NE(ReadFileBytes(Output() + "main/a.jpg"), plainMain);
    EXPECT_EQ(ReadFileBytes(Output() + "thumb/a.jpg"), plainThumb);
}

// ThumbFilter 1 makes the thumbnail a 90 by 90 square, where the plain thumbnail of the same photo
// is 90x61.
TEST_F(PipelineTest, SquareThumbnailsWithTheThumbFilter) {
    Chosen().ThumbFilter = 1;
    AddPhoto("a.jpg");
    ASSERT_FALSE(Generate().Failed());
    vips::VImage thumb = vips::VImage::new_from_file((Output() + "thumb/a.jpg").c_str());
    EXPECT_EQ(thumb.width(), 90);
    EXPECT_EQ(thumb.height(), 90);
}

// A watcher thread asks for cancel as soon as the first image is done. The run must then stop
// before all twelve images and never start page generation.
TEST_F(PipelineTest, CancelStopsImageWorkAndNeverStartsTheEngine) {
    // Large photos, so that a photo takes long against the watcher's reaction.
    for (int i = 0; i < 12; ++i)
        AddPhoto("p" + std::to_string(i) + ".jpg", "mobile-HMD_Nokia_8.3_5G.jpg");
    album_.ImportFolder(Source(), true);
    GenerationPipeline pipeline(album_, config_, progress_, GenerationOptions{1});
    pipeline.PrepareProgress();
    // done lets the watcher leave its loop should Run return before any image is counted. The
    // watcher still sets the cancel state then, after the outcome is already known.
    std::atomic<bool> done{false};
    std::thread watcher([&] {
        while (!done && progress_.ImagesDone.load() < 1)
            std::this_thread::yield();
        progress_.State = kGenerationCancelRequested;
    });
    GenerationOutcome outcome = pipeline.Run();
    done = true;
    watcher.join();
    EXPECT_TRUE(outcome.Cancelled);
    EXPECT_FALSE(outcome.EngineRan);
    EXPECT_LT(progress_.ImagesDone.load(), 12);
    EXPECT_FALSE(Exists("index.htm"));
}

// A cancel already set when Run starts means no image is processed.
TEST_F(PipelineTest, CancelBeforeTheRunWritesNothing) {
    AddPhoto("a.jpg");
    album_.ImportFolder(Source(), true);
    GenerationPipeline pipeline(album_, config_, progress_);
    pipeline.PrepareProgress();
    progress_.State = kGenerationCancelRequested;
    GenerationOutcome outcome = pipeline.Run();
    EXPECT_TRUE(outcome.Cancelled);
    EXPECT_EQ(progress_.ImagesDone.load(), 0);
}

TEST_F(PipelineTest, WorkCountForThirteenPhotosAndASubfolderOfTwo) {
    for (int i = 0; i < 13; ++i)
        AddPhoto("p" + std::to_string(i) + ".jpg");
    AddPhoto("Sub/a.jpg");
    AddPhoto("Sub/b.jpg");
    album_.ImportFolder(Source(), true);
    // With 12 photos per index page, the 13 root photos take two index pages and Sub's two photos
    // take one.
    GenerationWork work = CountGenerationWork(album_, 12);
    EXPECT_EQ(work.Images, 15);
    EXPECT_EQ(work.Pages, 18); // 15 photo pages, 2 root index pages, 1 for Sub

    GenerationPipeline pipeline(album_, config_, progress_);
    pipeline.PrepareProgress();
    EXPECT_EQ(progress_.ImagesTotal.load(), 15);
    EXPECT_EQ(progress_.HtmlTotal.load(), 18);
}

TEST_F(PipelineTest, NeverDeletesTheAlbumsOwnPhotos) {
    // Generating into the photos' own folder would empty its "main" folder,
    // which here holds photos of the album.
    AddPhoto("a.jpg");
    // This photo sits where the run would put its main folder, which is why this output folder is
    // refused.
    AddPhoto("main/b.jpg");
    config_.OutputFolder = Source();
    GenerationOutcome outcome = Generate();
    // The run fails with a message about the album's own photos, keeps main/b.jpg and writes no
    // index.
    EXPECT_TRUE(outcome.Failed());
    EXPECT_NE(outcome.ErrorText().find("would overwrite the album's own photos"), std::string::npos)
        << outcome.ErrorText();
    EXPECT_TRUE(fs::exists(Source() + "main/b.jpg"));
    EXPECT_FALSE(fs::exists(Source() + "index.htm"));
    EXPECT_EQ(progress_.State.load(), kGenerationFailed);
}

// Output into the source folder is accepted when no photo sits where output folders go. Every
// source photo survives, and Sub's pages are written beside Sub/b.jpg.
TEST_F(PipelineTest, GeneratingNextToThePhotosIsFine) {
    AddPhoto("a.jpg");
    AddPhoto("Sub/b.jpg");
    config_.OutputFolder = Source();
    ASSERT_FALSE(Generate().Failed());
    EXPECT_TRUE(fs::exists(Source() + "a.jpg"));
    EXPECT_TRUE(fs::exists(Source() + "Sub/b.jpg"));
    EXPECT_TRUE(fs::exists(Source() + "Sub/main/b.htm"));
}

// The script error text from the engine reaches the outcome's ErrorText.
TEST_F(PipelineTest, EngineFailureCarriesItsReport) {
    WriteFileBytes(Template() + "index.htt", "<KES_SCRIPT>nosuchfunction()</KES_SCRIPT>");
    AddPhoto("a.jpg");
    GenerationOutcome outcome = Generate();
    EXPECT_TRUE(outcome.Failed());
    EXPECT_NE(outcome.ErrorText().find("nosuchfunction is not defined"), std::string::npos);
    EXPECT_EQ(progress_.State.load(), kGenerationFailed);
}

} // namespace
} // namespace pipelinetest
