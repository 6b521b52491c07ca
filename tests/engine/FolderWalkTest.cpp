// The folder walk: which pages each folder gets, their names, the navigation
// values scripts see on them, progress and cancel.

#include "EngineFixture.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace enginetest {
namespace {

// Index template: the page's own name, its previous and next index pages, and CurrentIndexItem,
// separated by '|'; an empty field shows a value that is empty.
const char kIndexNavigation[] =
    "<KES_SCRIPT>printdoc(Kesobj.CurrentIndexPage, '|', Kesobj.PreviousIndexPage, '|', "
    "Kesobj.NextIndexPage, '|', Kesobj.CurrentIndexItem)</KES_SCRIPT>";
// Photo template: the photo's position, the index page values as the photo page sees them, and the
// photo's label taken from ImgArray.
const char kPhotoNavigation[] =
    "<KES_SCRIPT>printdoc(Kesobj.CurrentItem, '|', Kesobj.CurrentIndexPage, '|', "
    "Kesobj.PreviousIndexPage, '|', Kesobj.NextIndexPage, '|', "
    "Kesobj.ImgArray[Kesobj.CurrentItem].ImgLabel)</KES_SCRIPT>";

class FolderWalkTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Every test starts from these two templates; tests that need others overwrite them.
        WriteTemplates(kIndexNavigation, kPhotoNavigation);
    }
};

TEST_F(FolderWalkTest, ThirteenPhotosMakeTwoIndexPagesOfTwelve) {
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(13);
    ASSERT_EQ(Generate(tree), 0) << errorText_;

    // Thirteen photos at twelve per index page give index.htm and index1.htm plus one page per
    // photo; no thumbnail pages are written.
    std::vector<std::string> expected = {"index.htm", "index1.htm"};
    for (int i = 0; i < 13; ++i)
        expected.push_back("main/p" + std::to_string(i) + ".htm");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(OutputFiles(), expected);

    // The first index page has no previous page and the second has no next; the last field is 0 on
    // the first page and 1 on the second.
    EXPECT_EQ(Page("index.htm"), "index.htm||index1.htm|0");
    EXPECT_EQ(Page("index1.htm"), "index1.htm|index.htm||1");
    // Photo pages come before the index page listing them, so they still see
    // the previous index page's neighbours.
    EXPECT_EQ(Page("main/p0.htm"), "0|index.htm|||L0");
    EXPECT_EQ(Page("main/p11.htm"), "11|index.htm|||L11");
    EXPECT_EQ(Page("main/p12.htm"), "12|index1.htm||index1.htm|L12");

    // 15 pages are counted: 13 photo pages and 2 index pages. The last file recorded is
    // index1.htm, which is written after its photo.
    EXPECT_EQ(progress_.HtmlDone.load(), 15);
    EXPECT_EQ(progress_.State.load(), kGenerationFinished);
    EXPECT_EQ(progress_.CurrentFile(), "index1.htm");
}

TEST_F(FolderWalkTest, FrameModeNamesIndexPagesFrameAndWritesTheFramePage) {
    std::string frame =
        "FRAME <KES_SCRIPT>printdoc(Kesobj.CurrentIndexPage, '|', Kesobj.NextIndexPage)"
        "</KES_SCRIPT>";
    // With frame.htt present, index.htm becomes the frame page and the index pages are named
    // frame.htm, frame1.htm.
    WriteTemplates(kIndexNavigation, kPhotoNavigation, &frame);
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(13);
    ASSERT_EQ(Generate(tree), 0) << errorText_;

    // The frame page's script sees the first index page as current and the second as next.
    EXPECT_EQ(Page("index.htm"), "FRAME frame.htm|frame1.htm");
    EXPECT_EQ(Page("frame.htm"), "frame.htm||frame1.htm|0");
    EXPECT_EQ(Page("frame1.htm"), "frame1.htm|frame.htm||1");
    EXPECT_EQ(Page("main/p12.htm"), "12|frame1.htm||frame1.htm|L12");
    EXPECT_FALSE(Exists("index1.htm"));
}

TEST_F(FolderWalkTest, ChildFoldersComeFirstOnTheIndexPages) {
    // A 1 by 2 grid gives two items per index page.
    Chosen().RowItems = 1;
    Chosen().ColumnItems = 2;
    TestAlbumTree tree("Root");
    tree.RootNode().AddChild("A");
    tree.RootNode().AddChild("B");
    tree.RootNode().AddPhotos(1);
    ASSERT_EQ(Generate(tree), 0) << errorText_;
    // Items: A, B on page 1; the photo on page 2. A and B have no items: no pages.
    EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"index.htm", "index1.htm", "main/p0.htm"}));
    EXPECT_EQ(Page("main/p0.htm"), "0|index1.htm||index1.htm|L0");
}

TEST_F(FolderWalkTest, NestedFoldersSeeTheirPlaceInTheAlbum) {
    // The index template prints the values a nested folder depends on, and the photo pages are
    // plain text.
    WriteTemplates("<KES_SCRIPT>printdoc(Kesobj.IndexResPath, '|', Kesobj.ParentFolderCount, '|', "
                   "Kesobj.ParentFolderArray.join(','), '|', Kesobj.ParentIndexPage, '|', "
                   "Kesobj.ChildrenFolderArray.join(','), '|', Kesobj.Title)</KES_SCRIPT>",
                   "photo");
    TestAlbumTree tree("Trip");
    tree.RootNode().AddPhotos(1);
    TestNode& day1 = tree.RootNode().AddChild("Day1");
    day1.AddPhotos(2);
    day1.AddChild("Morning").AddPhotos(1);
    // NoData has no folder data but still has a child with data and a photo.
    tree.RootNode().AddChild("NoData", false).AddChild("Hidden").AddPhotos(1);
    ASSERT_EQ(Generate(tree), 0) << errorText_;

    // IndexResPath gains one "../" per level below the root, and ParentFolderCount counts the
    // folder itself with its ancestors. NoData is still listed among the root's child folders,
    // though it gets no pages.
    EXPECT_EQ(Page("index.htm"), "res/|1|Trip||Day1,NoData|My Album");
    EXPECT_EQ(Page("Day1/index.htm"), "../res/|2|Trip,Day1|../index.htm|Morning|My Album");
    // Morning reaches Day1's index page through "../index.htm" and has no child folders.
    EXPECT_EQ(Page("Day1/Morning/index.htm"),
              "../../res/|3|Trip,Day1,Morning|../index.htm||My Album");
    EXPECT_TRUE(Exists("Day1/main/p1.htm"));
    EXPECT_TRUE(Exists("Day1/Morning/main/p0.htm"));
    // An item without folder data is skipped with everything below it.
    EXPECT_FALSE(Exists("NoData"));
}

TEST_F(FolderWalkTest, EmptyAlbumSucceedsWithoutPages) {
    // An unnamed root with no photos and no children.
    TestAlbumTree tree("");
    ASSERT_EQ(Generate(tree), 0) << errorText_;
    EXPECT_TRUE(OutputFiles().empty());
    // The run still ends as finished, though nothing was written.
    EXPECT_EQ(progress_.State.load(), kGenerationFinished);
}

TEST_F(FolderWalkTest, EmptyAlbumRootHasNoParentFolders) {
    WriteTemplates("<KES_SCRIPT>printdoc(Kesobj.ParentFolderCount, '|', "
                   "'ParentFolderArray' in Kesobj, '|', Kesobj.IndexResPath)</KES_SCRIPT>",
                   "photo");
    TestAlbumTree tree("");
    tree.RootNode().AddPhotos(1);
    ASSERT_EQ(Generate(tree), 0) << errorText_;
    // With an unnamed root the count is 0 and ParentFolderArray is not defined at all, yet the
    // resource path is still "res/".
    EXPECT_EQ(Page("index.htm"), "0|false|res/");
}

TEST_F(FolderWalkTest, CancelDuringAFolderStopsAtTheNextItem) {
    // The fourth photo page takes long enough for the watcher to ask for a
    // cancel; the walk must stop before the fifth and write no further folder.
    WriteTemplates(kIndexNavigation,
                   "<KES_SCRIPT>if (Kesobj.CurrentItem == 3) { var t = Date.now(); "
                   "while (Date.now() - t < 3000) {} } printdoc('photo')</KES_SCRIPT>");
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(8);
    tree.RootNode().AddChild("Sub").AddPhotos(2);
    // stop lets the watcher quit if the run returns before three pages are done.
    std::atomic<bool> stop{false};
    std::thread watcher([&] {
        // Waits until p0 to p2 are counted; p3's script then stays busy for three seconds, and the
        // cancel request lands during that time.
        while (!stop && progress_.HtmlDone.load() < 3)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        progress_.State = kGenerationCancelRequested;
    });
    int result = Generate(tree);
    stop = true;
    watcher.join();
    // A cancel is not a failure: the result is 0, and the state stays as the watcher set it rather
    // than becoming finished.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(progress_.State.load(), kGenerationCancelRequested);
    // p3 is completed and written, and nothing follows it: no p4, no root index page and nothing
    // for Sub.
    EXPECT_EQ(OutputFiles(), (std::vector<std::string>{"main/p0.htm", "main/p1.htm", "main/p2.htm",
                                                       "main/p3.htm"}));
}

TEST_F(FolderWalkTest, PageThatCannotBeWrittenStopsTheWalk) {
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(2);
    // The folders are prepared first so that main can be swapped for a file; Generate's own
    // PrepareOutputFolders ignores the error this causes.
    PrepareOutputFolders(tree, root(tree));
    fs::remove_all(Output() + "main");
    WriteFileBytes(Output() + "main", "a file where the folder should be");
    // Writing main/p0.htm fails and the run returns -1, so the index page, which comes after the
    // photo pages, is never written.
    EXPECT_EQ(Generate(tree), -1);
    EXPECT_EQ(progress_.State.load(), kGenerationFailed);
    EXPECT_FALSE(Exists("index.htm"));
}

// One bad setting per case, with the exact error text expected.
struct ConfigCase {
    const char* name;
    int templateIndex;
    int rows;
    int columns;
    const char* expectedError;
};

// gtest uses this to print a case by its name rather than by its bytes.
void PrintTo(const ConfigCase& c, std::ostream* os) {
    *os << c.name;
}

class BadConfigTest : public EngineTest, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(BadConfigTest, FailsWithAClearText) {
    WriteTemplates("index", "photo");
    // Indexes 1 and -1 point outside the one-entry template list, while Chosen still edits entry
    // 0.
    config_.TemplateIndex = GetParam().templateIndex;
    Chosen().RowItems = GetParam().rows;
    Chosen().ColumnItems = GetParam().columns;
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(3);
    EXPECT_EQ(Generate(tree), -1);
    EXPECT_EQ(errorText_, GetParam().expectedError);
    EXPECT_EQ(progress_.State.load(), kGenerationFailed);
    // Bad settings are caught before any page is written.
    EXPECT_TRUE(OutputFiles().empty());
}

const char kNeedsRowsAndColumns[] =
    "The template \"basic\" needs at least one row and one column of thumbnails per index page.";

// Test names come from each case's name, as in
// Settings/BadConfigTest.FailsWithAClearText/ZeroRows.
INSTANTIATE_TEST_SUITE_P(
    Settings, BadConfigTest,
    ::testing::Values(ConfigCase{"ZeroRows", 0, 0, 4, kNeedsRowsAndColumns},
                      ConfigCase{"ZeroColumns", 0, 3, 0, kNeedsRowsAndColumns},
                      ConfigCase{"IndexPastTheList", 1, 3, 4,
                                 "No template is chosen: template 1 of 1 installed."},
                      ConfigCase{"NegativeIndex", -1, 3, 4,
                                 "No template is chosen: template -1 of 1 installed."}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(FolderWalkTest, ConcurrentRunsDoNotMixTheirOutput) {
    // With 200 writes of the title per page, any mixing would show if the two runs shared an
    // output buffer.
    WriteTemplates("<KES_SCRIPT>for (var i = 0; i < 200; ++i) printdoc(Kesobj.Title);</KES_SCRIPT>",
                   "photo");
    CKesConfig second = config_;
    second.AlbumTitle = "Second";
    second.OutputFolder = (base_ / "out2").string() + "/";
    // The second output folder is not under Output(), so PrepareOutputFolders does not make it;
    // its main folder is made here.
    fs::create_directories(second.OutputFolder + "main");
    TestAlbumTree tree("Root");
    tree.RootNode().AddPhotos(1);
    // Needed here because the threads call the engine directly rather than through Generate.
    PrepareOutputFolders(tree, root(tree));

    // Both runs read the same tree, and each has its own engine, configuration, progress and
    // output folder.
    auto run = [&tree](const CKesConfig* config, GenerationProgress* progress, int* result) {
        Engine engine(VX_CreateVellumix());
        engine->SetAlbum(&tree, config, progress);
        *result = engine->Generate();
    };
    GenerationProgress secondProgress;
    // -2 is neither result the engine gives, so a run that never stored its result shows up.
    int firstResult = -2, secondResult = -2;
    std::thread a(run, &config_, &progress_, &firstResult);
    std::thread b(run, &second, &secondProgress, &secondResult);
    a.join();
    b.join();
    EXPECT_EQ(firstResult, 0);
    EXPECT_EQ(secondResult, 0);
    // The string is built at full size and then cleared, which keeps its capacity; it then takes
    // "My Album" 200 times.
    std::string first(200 * 8, ' '), other;
    first.clear();
    for (int i = 0; i < 200; ++i) {
        first += "My Album";
        other += "Second";
    }
    EXPECT_EQ(Page("index.htm"), first);
    EXPECT_EQ(ReadFileBytes(second.OutputFolder + "index.htm"), other);
}

} // namespace
} // namespace enginetest
