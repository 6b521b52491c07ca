// One "Generate album" as kestor-cli and the desktop program run it: the
// settings with the clean question, the run on its thread, cancel, failure
// and the history record.

#include "PipelineFixture.h"

#include "generation/GenerationSession.h"

#include <vector>

using namespace kestor;

namespace pipelinetest {
namespace {

// Checks GenerationSession as it drives one run from settings to history. ApplySettings takes the
// General and Options page values and a callback that answers whether to clean a non-empty output
// folder. Start runs the pipeline on a thread, Join returns its GenerationOutcome, and
// RecordInHistory writes a record for the finished run while cancelled and failed runs leave none.
// The tests call ApplySettings before Start, and Progress holds the counts from Start on. The
// answer given also decides whether files the user placed in the output folder may be replaced.
class SessionTest : public PipelineTest {
protected:
    // Output folder locks and marks go to a cache folder of the test's own.
    void SetUp() override {
        PipelineTest::SetUp();
        ::setenv("XDG_CACHE_HOME", (base_ / "cache").c_str(), 1);
    }

    // General page values every test starts from: a 3 by 4 grid, 400 main width, 90 thumb width,
    // and output straight into Output() with no added sub-folder.
    GeneralPageValues General() const {
        GeneralPageValues values;
        values.Title = "Trip";
        values.TemplateIndex = 0;
        values.Rows = 3;
        values.Columns = 4;
        values.MainImgWidth = 400;
        values.ThumbImgWidth = 90;
        values.AddSubFolder = false;
        values.OutputFolder = Output();
        return values;
    }

    // Applies the settings (answering "No" should the folder hold anything).
    void Apply(GenerationSession& session) {
        // A fatal assertion in this void helper only returns from the helper, so the calling test
        // goes on after a failure here.
        const Status applied = session.ApplySettings(
            General(), CurrentOptions(config_), [](const std::string&) { return CleanAnswer::No; });
        ASSERT_TRUE(applied) << applied.Text();
    }

    std::string HistoryPath() const { return (base_ / "whistory.dat").string(); }
};

// A finished run is recorded with the General page's title and output folder, the two photos and
// the time passed to RecordInHistory. A second AlbumHistory reads the record back from the file.
TEST_F(SessionTest, RunWritesTheAlbumAndRecordsItInTheHistory) {
    AddPhoto("a.jpg");
    AddPhoto("Day1/b.jpg");
    album_.ImportFolder(Source(), true);
    GenerationSession session(album_, config_);
    Apply(session);
    EXPECT_TRUE(session.HasEnded()); // no thread before Start

    session.Start();
    EXPECT_EQ(session.Progress().ImagesTotal.load(), 2); // counted before the thread runs
    GenerationOutcome outcome = session.Join();
    ASSERT_FALSE(outcome.Failed()) << outcome.ErrorText();
    EXPECT_TRUE(IsFinished(outcome));
    EXPECT_TRUE(session.HasEnded());
    EXPECT_EQ(session.Progress().State.load(), kGenerationFinished);
    for (const char* file : {"index.htm", "main/a.jpg", "main/a.htm", "Day1/thumb/b.jpg"})
        EXPECT_TRUE(Exists(file)) << file;

    AlbumHistory history(HistoryPath());
    EXPECT_TRUE(session.RecordInHistory(history, 1234));
    AlbumHistory saved(HistoryPath());
    saved.LoadHistory();
    ASSERT_EQ(saved.Records().size(), 1u);
    EXPECT_EQ(saved.Records()[0].Title, "Trip");
    EXPECT_EQ(saved.Records()[0].OutputFolder, Output());
    EXPECT_EQ(saved.Records()[0].PictureCount, 2);
    EXPECT_EQ(saved.Records()[0].GeneratedTime, 1234);
}

// A cancel asked for before Start makes the run end cancelled before any image. Recording it adds
// nothing and creates no history file.
TEST_F(SessionTest, CancelBeforeTheImagesEndsCancelledWithoutHistory) {
    AddPhoto("a.jpg");
    AddPhoto("b.jpg");
    album_.ImportFolder(Source(), true);
    GenerationSession session(album_, config_);
    Apply(session);
    session.RequestCancel();
    session.Start();
    GenerationOutcome outcome = session.Join();
    EXPECT_TRUE(outcome.Cancelled);
    EXPECT_FALSE(outcome.EngineRan);
    EXPECT_EQ(session.Progress().ImagesDone.load(), 0);
    EXPECT_FALSE(Exists("index.htm"));

    AlbumHistory history(HistoryPath());
    session.RecordInHistory(history);
    EXPECT_TRUE(history.Records().empty());
    EXPECT_FALSE(fs::exists(HistoryPath()));
}

// An engine error fails the run without counting as a cancel, and such a run is not recorded
// either.
TEST_F(SessionTest, FailingEngineGivesItsErrorTextAndNoHistory) {
    WriteFileBytes(Template() + "index.htt", "<KES_SCRIPT>nosuchfunction()</KES_SCRIPT>");
    AddPhoto("a.jpg");
    album_.ImportFolder(Source(), true);
    GenerationSession session(album_, config_);
    Apply(session);
    session.Start();
    GenerationOutcome outcome = session.Join();
    EXPECT_TRUE(outcome.Failed());
    EXPECT_FALSE(outcome.Cancelled);
    EXPECT_NE(outcome.ErrorText().find("nosuchfunction is not defined"), std::string::npos)
        << outcome.ErrorText();
    EXPECT_EQ(session.Progress().State.load(), kGenerationFailed);

    AlbumHistory history(HistoryPath());
    session.RecordInHistory(history);
    EXPECT_TRUE(history.Records().empty());
}

// The question is asked exactly once with CleanFolderQuestion's text. Yes deletes the old file and
// No keeps it. Cancel keeps it and makes ApplySettings fail with an empty text. Each case works on
// its own copy of config_.
TEST_F(SessionTest, CleanQuestionAnswers) {
    struct Case {
        CleanAnswer Answer;
        int Result;
        bool OldFileKept;
    };
    const Case cases[] = {
        {CleanAnswer::Yes, 0, false},
        {CleanAnswer::No, 0, true},
        {CleanAnswer::Cancel, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Answer));
        fs::create_directories(Output());
        WriteFileBytes(Output() + "old.txt", "from an earlier album");
        CKesConfig config = config_;
        GenerationSession session(album_, config);
        OptionsPageValues options = CurrentOptions(config);
        options.WaterMark = "Kestor";
        std::vector<std::string> asked;
        const Status applied =
            session.ApplySettings(General(), options, [&](const std::string& question) {
                asked.push_back(question);
                return c.Answer;
            });
        const int result = applied ? 0 : -1;
        const std::string message = applied ? "" : applied.Text();
        EXPECT_EQ(result, c.Result);
        EXPECT_EQ(message, ""); // Cancel ends quietly
        EXPECT_EQ(asked, std::vector<std::string>{CleanFolderQuestion(Output())});
        EXPECT_EQ(fs::exists(Output() + "old.txt"), c.OldFileKept);
        // The Options page is applied whatever the General page answered.
        EXPECT_EQ(ConfigProperty(config, "WaterMark"), "Kestor");
        // The General page's title is taken only when the answer lets the run go on.
        EXPECT_EQ(config.AlbumTitle == "Trip", c.Result == 0);
    }
}

// Even the answer Yes can't clean a folder that holds the album's photos. ApplySettings refuses
// with FailureCode::Refused, and a.jpg stays.
TEST_F(SessionTest, CleaningTheAlbumsOwnPhotosIsRefused) {
    AddPhoto("a.jpg");
    album_.ImportFolder(Source(), true);
    GenerationSession session(album_, config_);
    GeneralPageValues general = General();
    general.OutputFolder = Source();
    const Status applied = session.ApplySettings(
        general, CurrentOptions(config_), [](const std::string&) { return CleanAnswer::Yes; });
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.Code(), FailureCode::Refused);
    const std::string& message = applied.Text();
    EXPECT_NE(message.find("would delete the album's own photos"), std::string::npos) << message;
    EXPECT_TRUE(fs::exists(Source() + "a.jpg"));
}

// With Configured set, the grid comes from RowItems and ColumnItems, and Location gains a trailing
// slash to become the output folder.
TEST_F(SessionTest, SavedSettingsAreTheValuesThePagesOpenWith) {
    Chosen().Configured = 1;
    Chosen().RowItems = 5;
    Chosen().ColumnItems = 2;
    config_.MainImgWidth = config_.MainImgHeight = 800;
    config_.ThumbImgWidth = config_.ThumbImgHeight = 120;
    config_.AlbumTitle = "Holidays";
    config_.Location = "/albums/web";
    config_.AddSubFolder = 0;
    config_.Properties["WaterMark"] = "(c) us";
    config_.ImageQuality = 90;

    SavedPageValues values = SavedSettingsValues(config_);
    EXPECT_EQ(values.General.TemplateIndex, 0u);
    EXPECT_EQ(values.General.Title, "Holidays");
    EXPECT_EQ(values.General.MainImgWidth, 800);
    EXPECT_EQ(values.General.ThumbImgWidth, 120);
    EXPECT_EQ(values.General.Rows, 5);
    EXPECT_EQ(values.General.Columns, 2);
    EXPECT_EQ(values.General.OutputFolder, "/albums/web/");
    EXPECT_EQ(values.Options.WaterMark, "(c) us");
    EXPECT_EQ(values.Options.Quality, 90);

    // With AddSubFolder set, the output folder is a sub-folder of Location whose name starts with
    // t_. rfind at position 0 tests for that prefix.
    config_.AddSubFolder = 1;
    EXPECT_EQ(SavedSettingsValues(config_).General.OutputFolder.rfind("/albums/web/t_", 0), 0u);
}

// A TemplateIndex with no installed template gives values that ApplySettings refuses with this
// text.
TEST_F(SessionTest, SavedSettingsWithoutATemplateAreRefused) {
    config_.TemplateIndex = 3;
    SavedPageValues values = SavedSettingsValues(config_);
    GenerationSession session(album_, config_);
    const Status applied = session.ApplySettings(
        values.General, values.Options, [](const std::string&) { return CleanAnswer::No; });
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.Text(), "No template is installed.");
}

// One file placed in the output folder before a run, and whether the run is expected to refuse
// because it would replace or delete that file.
struct UsersEntry {
    const char* path; // inside the output folder
    bool replaced;    // a run would replace or delete it
};

// Each entry starts from an emptied output folder that holds only that file, and the clean
// question is answered No. Names the run would write fail the run: the index pages, frame.htm,
// files under main, thumb and res, and a sub-folder's index. Other names, such as notes.txt and
// index.html, let it finish. Either way the file's bytes stay as the user left them.
TEST_F(SessionTest, AnswerNoNeverReplacesFilesNoKestorRunWrote) {
    AddPhoto("a.jpg");
    AddPhoto("Day1/b.jpg");
    album_.ImportFolder(Source(), true);
    const UsersEntry entries[] = {
        {"index.htm", true},      {"index3.htm", true},     {"frame.htm", true},
        {"main/mine.jpg", true},  {"thumb/mine.jpg", true}, {"res/site.css", true},
        {"Day1/index.htm", true}, {"notes.txt", false},     {"index.html", false},
    };
    for (const UsersEntry& e : entries) {
        SCOPED_TRACE(e.path);
        fs::remove_all(Output());
        fs::create_directories(fs::path(Output() + e.path).parent_path());
        WriteFileBytes(Output() + e.path, "the user's own");
        CKesConfig config = config_;
        GenerationSession session(album_, config);
        const Status applied = session.ApplySettings(
            General(), CurrentOptions(config), [](const std::string&) { return CleanAnswer::No; });
        ASSERT_TRUE(applied) << applied.Text();
        // The desktop program starts the run right after its settings dialog.
        session.Start();
        GenerationOutcome outcome = session.Join();
        EXPECT_EQ(outcome.Failed(), e.replaced) << outcome.ErrorText();
        if (e.replaced) {
            EXPECT_NE(outcome.ErrorText().find("which no Kestor run wrote"), std::string::npos)
                << outcome.ErrorText();
            EXPECT_EQ(session.Progress().State.load(), kGenerationFailed);
        }
        EXPECT_EQ(ReadFileBytes(Output() + e.path), "the user's own");
    }
}

// The lambda returns PrepareOutput's refusal text if there is one, otherwise the run's error text.
// After No refuses the user's index.htm, Yes lets the folder be cleaned. A later No then succeeds,
// because the pages in the folder now come from one of the program's own runs.
TEST_F(SessionTest, KestorsOwnPagesAreReplacedAndYesCleansTheUsersFiles) {
    AddPhoto("a.jpg");
    album_.ImportFolder(Source(), true);
    auto run = [&](CleanAnswer answer) {
        GenerationSession session(album_, config_);
        const Status applied = session.ApplySettings(
            General(), CurrentOptions(config_), [answer](const std::string&) { return answer; });
        EXPECT_TRUE(applied) << applied.Text();
        std::string refusal = session.PrepareOutput();
        if (!refusal.empty()) return refusal;
        session.Start();
        return session.Join().ErrorText();
    };
    fs::create_directories(Output());
    WriteFileBytes(Output() + "index.htm", "the user's own");
    EXPECT_NE(run(CleanAnswer::No).find(Output() + "index.htm"), std::string::npos);
    EXPECT_EQ(ReadFileBytes(Output() + "index.htm"), "the user's own");
    EXPECT_EQ(run(CleanAnswer::Yes), ""); // the user said the folder may go
    EXPECT_EQ(run(CleanAnswer::No), "");  // the pages are Kestor's now
    EXPECT_NE(ReadFileBytes(Output() + "index.htm"), "the user's own");
}

} // namespace
} // namespace pipelinetest
