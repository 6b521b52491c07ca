// kestor-cli and its state files in the configuration folder: runs started
// together keep each other's history, and a damaged history or site list is
// reported once, kept beside, and read as far as it can be.

#include "album/AlbumHistory.h"
#include "platform/StampedHeader.h"
#include "publish/FtpSiteList.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

// Counts every match of part in text, overlapping ones included, because each search restarts one
// character after the previous match: "aaa" searched for "aa" gives 2.
size_t Count(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Each test gets a fresh folder holding a config folder, a home folder, one source photo and a
// template named plain. Nothing is shared between tests.
class StateFileSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = FreshTestFolder("statefiles");
        fs::create_directories(Config());
        fs::create_directories(base_ / "home");
        fs::create_directories(base_ / "src");
        // A single source photo keeps every generate run to one photo page.
        fs::copy_file(std::string(KESTOR_CORPUS_DIR) + "/photos/Fujifilm_FinePix_E500.jpg",
                      base_ / "src" / "a.jpg");
        // The smallest template: one line per page.
        fs::path plain = base_ / "templates" / "plain";
        // The template files are one word each and the grid is 2 by 2, so a run spends its time on
        // the photo and the state files, not on pages.
        fs::create_directories(plain);
        std::ofstream(plain / "index.htt") << "index";
        std::ofstream(plain / "main.htt") << "photo";
        std::ofstream(plain / "tempcfg.dat") << "[template_Config]\nRowItems=2\nColumnItems=2\n";
    }
    void TearDown() override { fs::remove_all(base_); }

    fs::path Config() const { return base_ / "config"; }
    std::string HistoryPath() const { return (Config() / "whistory.dat").string(); }
    std::string SitesPath() const { return (Config() / "sites.dat").string(); }

    // Returns a command line without running it. KESTOR_CONFIG_DIR puts the history and site files
    // in Config(), and HOME points into the test folder. KESTOR_CLI is joined to the text around
    // it as an adjacent string literal.
    std::string Cli(const std::string& arguments) const {
        return "env KESTOR_CONFIG_DIR=" + ShellQuoted(Config().string()) +
               " HOME=" + ShellQuoted((base_ / "home").string()) + " " KESTOR_CLI " " + arguments;
    }
    // No --no-history is passed, so each run records its album in the history. The concurrency
    // test and the cut-history test depend on that.
    std::string GenerateInto(const std::string& out) const {
        return Cli("generate --source " + ShellQuoted((base_ / "src").string()) +
                   " --template-root " + ShellQuoted((base_ / "templates").string()) +
                   " --template plain --no-style --out " + ShellQuoted((base_ / out).string()));
    }
    // Counts config entries whose name starts with prefix. rfind(prefix, 0) == 0 is a starts-with
    // test, which lets the test find a damaged file kept beside the original under any suffix.
    size_t AsideFiles(const std::string& prefix) const {
        return static_cast<size_t>(
            std::count_if(fs::directory_iterator(Config()), fs::directory_iterator(),
                          [&prefix](const fs::directory_entry& entry) {
                              return entry.path().filename().string().rfind(prefix, 0) == 0;
                          }));
    }

    fs::path base_;
};

} // namespace

// Three generate runs start in the background of one shell, each with its own output folder. The
// shell waits on every PID, and s turns 1 if any run failed. The history must then hold one record
// per run, so no run's record was lost to another's save.
TEST_F(StateFileSafetyTest, GenerateRunsStartedTogetherAllReachTheHistory) {
    const int runs = 3;
    std::string script;
    // `$!` is the PID of the run just started, stored as p0, p1, p2 for the waits below.
    for (int i = 0; i < runs; ++i)
        script += GenerateInto("out" + std::to_string(i)) + " >/dev/null 2>&1 & p" +
                  std::to_string(i) + "=$!; ";
    script += "s=0; ";
    for (int i = 0; i < runs; ++i)
        script += "wait $p" + std::to_string(i) + " || s=1; ";
    ASSERT_EQ(RunCommand(script + "exit $s").status, 0);

    CommandResult history = RunCommandWithErrors(Cli("history --json"));
    EXPECT_EQ(history.status, 0);
    // history --json prints one record per line, so three newlines mean three records.
    EXPECT_EQ(Count(history.output, "\n"), static_cast<size_t>(runs)) << history.output;
    for (int i = 0; i < runs; ++i)
        EXPECT_EQ(Count(history.output, "/out" + std::to_string(i) + "/\""), 1u) << history.output;
}

TEST_F(StateFileSafetyTest, HistoryOfZerosIsReportedOnceAndKeptBeside) {
    // A valid stamp followed by 1 MiB (1 << 20 = 1048576 bytes) of zeros.
    const std::string zeros = StampedHeader(kAlbumHistoryStamp) + std::string(1 << 20, '\0');
    WriteFileBytes(HistoryPath(), zeros);

    CommandResult first = RunCommandWithErrors(Cli("history"));
    EXPECT_EQ(first.status, 0);
    // The first run reports the damage exactly once, goes on as if no history existed, and leaves
    // exactly one damaged copy beside the original.
    EXPECT_EQ(Count(first.output, "is damaged"), 1u) << first.output;
    EXPECT_NE(first.output.find("No album has been generated yet."), std::string::npos);
    EXPECT_EQ(AsideFiles("whistory.dat.damaged-"), 1u);

    CommandResult second = RunCommandWithErrors(Cli("history"));
    // The second run prints only the empty-history line, with no second damage report.
    EXPECT_EQ(second.output, "No album has been generated yet.\n");
}

TEST_F(StateFileSafetyTest, GenerateAfterACutHistoryKeepsTheAlbumsThatCouldBeRead) {
    // The history is written through AlbumHistory itself. Then its last 4 bytes are cut, and the
    // test expects "Old" to survive while "Cut" does not.
    AlbumHistory written(HistoryPath());
    written.AddOrReplace(AlbumHistory::MakeRecord("Old", "/srv/old/", 4, 1700000000));
    written.AddOrReplace(AlbumHistory::MakeRecord("Cut", "/srv/cut/", 5, 1700000001));
    ASSERT_TRUE(written.SaveHistory());
    std::string bytes = ReadFileBytes(HistoryPath());
    WriteFileBytes(HistoryPath(), bytes.substr(0, bytes.size() - 4));

    CommandResult run = RunCommandWithErrors(GenerateInto("out"));
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Count(run.output, "is damaged"), 1u) << run.output;

    CommandResult history = RunCommandWithErrors(Cli("history --json"));
    // Two lines: the "Old" record that could be read, plus the record this generate run added.
    EXPECT_EQ(Count(history.output, "\n"), 2u) << history.output;
    EXPECT_NE(history.output.find("\"title\":\"Old\""), std::string::npos) << history.output;
    // After generate has saved the history again, reading it reports no damage.
    EXPECT_EQ(history.output.find("is damaged"), std::string::npos) << history.output;
    EXPECT_EQ(AsideFiles("whistory.dat.damaged-"), 1u);
}

TEST_F(StateFileSafetyTest, SiteListOfZerosIsReportedOnceAndKeptBeside) {
    // Same check for the site list: a valid header from FtpSiteList::FileHeader, then 1 MiB of
    // zeros.
    WriteFileBytes(SitesPath(), FtpSiteList::FileHeader() + std::string(1 << 20, '\0'));

    CommandResult first = RunCommandWithErrors(Cli("sites"));
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(Count(first.output, "is damaged"), 1u) << first.output;
    EXPECT_EQ(AsideFiles("sites.dat.damaged-"), 1u);

    CommandResult second = RunCommandWithErrors(Cli("sites"));
    // The second listing prints nothing at all, neither sites nor a damage report.
    EXPECT_EQ(second.output, "");
}
