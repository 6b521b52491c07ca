/*
 * Runs the kestor command-line tool's zip and generate subcommands as shell processes and checks
 * their exit status, stdout and the archives they write. Python's zipfile reads each archive back,
 * so member names and CRCs are judged by a separate reader and not by the tool itself. Each test
 * starts from a fresh tree holding files the tool should pack and files it should leave out, and
 * the destructor removes it.
 */
#include "tests/support/FileBytes.h"
#include "tests/support/ShellCommand.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& path) {
    return ShellQuoted(path.string());
}

// Stderr is discarded, so output holds only what the tool prints on stdout, which the tests
// compare exactly.
CommandResult Zip(const fs::path& folder, const fs::path& archive) {
    return RunCommand(std::string(KESTOR_CLI) + " zip " + Quoted(folder) + " " + Quoted(archive) +
                      " 2>/dev/null");
}

// The member names, after Python's zipfile has checked every CRC.
std::string MemberNames(const fs::path& archive) {
    // testzip returns None only when every member's CRC matches. A failed assert prints a
    // traceback, and 2>&1 puts it into the returned text, so the name comparison fails with the
    // traceback shown. The names come out space-separated, with print's trailing newline.
    return RunCommand("/usr/bin/python3 -c \"import sys, zipfile\n"
                      "z = zipfile.ZipFile(sys.argv[1])\n"
                      "assert z.testzip() is None\n"
                      "print(' '.join(z.namelist()))\" " +
                      Quoted(archive) + " 2>&1")
        .output;
}

class ZipCommandTest : public ::testing::Test {
protected:
    ZipCommandTest() : dir_(FreshTestFolder("zipcli")), album_(dir_ / "album") {
        // Clears anything left from an earlier run so the tree holds exactly the files below.
        fs::remove_all(dir_);
        // Mixes files to keep with Thumbs.db in two letter cases, files under dot-folders and a
        // dot-file at the top level, so one expected list checks every rule at once.
        for (const char* name : {"index.htm", "Thumbs.db", "main/a.jpg", "main/THUMBS.DB",
                                 "main/deeper/b.htm", ".git/config", "res/.cache/x", ".notes"})
            Write(album_ / name);
        // An empty folder, which must produce no archive entry.
        fs::create_directories(album_ / "empty");
    }
    ~ZipCommandTest() override {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    static void Write(const fs::path& path) {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "content of " << path.filename().string();
    }

    fs::path dir_;
    fs::path album_;
};

TEST_F(ZipCommandTest, PacksTheTreeLikeAMailedAlbum) {
    fs::path archive = dir_ / "album.zip";
    CommandResult result = Zip(album_, archive);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "Success\n");
    // Thumbs.db in any case and dot-folders are left out; folders get no entries.
    EXPECT_EQ(MemberNames(archive), ".notes index.htm main/a.jpg main/deeper/b.htm\n");
}

TEST_F(ZipCommandTest, ArchiveInsideTheFolderDoesNotPackItself) {
    // The archive is written into the folder being packed. The expected list is the same as when
    // it is written outside, so the new file is not among the members.
    fs::path archive = album_ / "album.zip";
    CommandResult result = Zip(album_, archive);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(MemberNames(archive), ".notes index.htm main/a.jpg main/deeper/b.htm\n");
}

TEST_F(ZipCommandTest, ExitCodesTellMissingFolderFromFailedArchive) {
    CommandResult missing = Zip(dir_ / "no-such-folder", dir_ / "a.zip");
    EXPECT_EQ(missing.status, 2);
    // A bad folder is reported before any archive file is created.
    EXPECT_FALSE(fs::exists(dir_ / "a.zip"));

    // An archive that cannot be where it is asked for is bad input too.
    CommandResult noHolder = Zip(album_, dir_ / "no" / "such" / "a.zip");
    EXPECT_EQ(noHolder.status, 2);
    // The target is an existing directory, and nothing is printed on stdout.
    CommandResult intoFolder = Zip(album_, dir_);
    EXPECT_EQ(intoFolder.status, 2);
    EXPECT_EQ(intoFolder.output, "");

    // A failure of the disk is a failed run.
    CommandResult full = Zip(album_, "/dev/full");
    // /dev/full can be opened but fails every write, so the path checks pass and the failure comes
    // from writing, giving status 1 rather than 2.
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.output, "Error writing to file\n");
}

TEST_F(ZipCommandTest, FileTooLargeIsNamedAndTheEarlierArchiveKept) {
    fs::path archive = dir_ / "album.zip";
    ASSERT_EQ(Zip(album_, archive).status, 0);
    // Bytes of the first, good archive, compared again after the failed run.
    std::string good = ReadFileBytes(archive);

    // Sparse: the writer refuses it by its size, before reading a byte.
    fs::path huge = album_ / "main" / "movie.bin";
    { std::ofstream create(huge); }
    // Sets the size to 0x100000000 bytes (2^32, one past what 32 bits can count) without
    // allocating blocks; file systems that cannot do this skip the test.
    if (::truncate(huge.c_str(), 0x100000000LL) != 0) GTEST_SKIP() << "no sparse files here";

    CommandResult failed = Zip(album_, archive);
    EXPECT_EQ(failed.status, 2);
    EXPECT_EQ(failed.output,
              "Caller: the file is too large for a zip archive: " + huge.string() + "\n");
    // The failed run leaves the earlier archive byte for byte as it was.
    EXPECT_TRUE(ReadFileBytes(archive) == good);
    // Only the album folder and the archive may remain in dir_, so no temporary or partial file is
    // left beside the archive.
    std::vector<std::string> left;
    for (const auto& item : fs::directory_iterator(dir_))
        left.push_back(item.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"album", "album.zip"}));
}

// Names of an older disk in Latin-1: the album's pages link to its files, and
// its archive opens in Python's zipfile.
TEST_F(ZipCommandTest, LatinOneNamesMakeLinksThatResolveAndAnArchiveThatOpens) {
    fs::path source = dir_ / "src" / "Voyage";
    // Folder and file names carry single Latin-1 bytes, which are not valid UTF-8 on their own.
    fs::create_directories(source / "caf\xE9");
    for (const char* name : {"caf\xE9/pr\xE8s.jpg", "\xE9t\xE9.jpg", "Beach.jpg"})
        fs::copy_file(std::string(KESTOR_CORPUS_DIR) + "/photos/Canon_40D.jpg", source / name);
    fs::path out = dir_ / "out";
    // KESTOR_CONFIG_DIR and HOME point into the test folder, so the run reads and writes no
    // configuration outside it; 2>&1 keeps error text for the assert message.
    CommandResult generated = RunCommand(
        "env KESTOR_CONFIG_DIR=" + Quoted(dir_ / "config") + " HOME=" + Quoted(dir_) + " " +
        KESTOR_CLI + " generate --source " + Quoted(source) + " --out " + Quoted(out) + " 2>&1");
    ASSERT_EQ(generated.status, 0) << generated.output;
    // Every written name is UTF-8, the file system's names and the links alike.
    EXPECT_TRUE(fs::is_directory(out / "caf\xEF\xBF\xBD"));
    EXPECT_TRUE(fs::exists(out / "main" / "\xEF\xBF\xBDt\xEF\xBF\xBD.htm"));

    // The Python script checks the generated pages' links against the files on disk, and its
    // output is shown if it fails.
    CommandResult links =
        RunCommand("/usr/bin/python3 " KESTOR_SOURCE_DIR "/tests/data/validate_album.py " +
                   Quoted(out) + " 2>&1");
    EXPECT_EQ(links.status, 0) << links.output;

    fs::path archive = dir_ / "album.zip";
    // The generated album, with its converted names, is zipped and must open cleanly in zipfile.
    CommandResult zipped = Zip(out, archive);
    EXPECT_EQ(zipped.status, 0) << zipped.output;
    std::string names = MemberNames(archive);
    EXPECT_NE(names.find("caf\xEF\xBF\xBD/index.htm"), std::string::npos) << names;
}

} // namespace
