// Packing an album folder into an archive file: what goes in, and that an
// archive already there survives a packing that fails.

#include "publish/ZipFolder.h"
#include "publish/ZipFolderToFile.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

// The member names, after Python's zipfile has checked every CRC.
std::string MemberNames(const fs::path& archive) {
    // print adds the trailing newline the tests expect. 2>&1 makes a Python error replace the
    // names, so a damaged archive fails the comparison visibly.
    return RunCommand("/usr/bin/python3 -c \"import sys, zipfile\n"
                      "z = zipfile.ZipFile(sys.argv[1])\n"
                      "assert z.testzip() is None\n"
                      "print(' '.join(sorted(z.namelist())))\" " +
                      ShellQuoted(archive.string()) + " 2>&1")
        .output;
}

// Everything in `folder` but the files named `keep`.
std::vector<std::string> OtherFiles(const fs::path& folder, const std::string& keep) {
    // Used to show that a failed packing leaves no temporary file beside the archive.
    std::vector<std::string> others;
    for (const auto& item : fs::directory_iterator(folder))
        if (item.path().filename() != keep) others.push_back(item.path().filename().string());
    return others;
}

class ZipFolderTest : public ::testing::Test {
protected:
    // base_ is declared before album_, so it is set first. album_ depends on it.
    ZipFolderTest() : base_(FreshTestFolder("zipfolder")), album_(base_ / "album") {
        WriteFileBytes(album_ / "index.htm", "index");
        WriteFileBytes(album_ / "main" / "a.jpg", "photo");
    }
    ~ZipFolderTest() override {
        std::error_code ignored;
        // The error_code overload keeps the destructor from throwing.
        fs::remove_all(base_, ignored);
    }

    fs::path base_;
    fs::path album_;
};

// Links to the parent, to base_, and to a file outside are left out, as are the "." loop and the
// pipe. Only "again", which points at main inside the folder, adds again/a.jpg.
TEST_F(ZipFolderTest, LinksOutOfTheFolderAndPipesAreLeftOut) {
    WriteFileBytes(base_ / "secret.txt", "password");
    fs::create_directory_symlink("..", album_ / "up");
    fs::create_directory_symlink(base_, album_ / "ssl");
    fs::create_symlink("../secret.txt", album_ / "pass");
    fs::create_directory_symlink("main", album_ / "again");
    fs::create_directory_symlink(".", album_ / "self");
    ASSERT_EQ(::mkfifo((album_ / "fifo.jpg").c_str(), 0600), 0);

    fs::path archive = base_ / "album.zip";
    ZipFolderOutcome outcome = ZipFolderToFile(album_.string(), archive.string());
    EXPECT_EQ(outcome.Result, kZipOk);
    EXPECT_EQ(MemberNames(archive), "again/a.jpg index.htm main/a.jpg\n");
}

TEST_F(ZipFolderTest, FailedPackingKeepsTheArchiveThatWasThere) {
    fs::path archive = base_ / "album.zip";
    ASSERT_EQ(ZipFolderToFile(album_.string(), archive.string()).Result, kZipOk);
    std::string good = ReadFileBytes(archive);

    WriteFileBytes(album_ / "main" / "big.jpg", "more than ten bytes");
    ZipLimits limits;
    // big.jpg holds 19 bytes, above the 10-byte member limit. Packing reports kZipTooLarge with
    // that path, the earlier archive's bytes stay unchanged, and base_ holds only album and
    // album.zip.
    limits.MemberSize = 10;
    ZipFolderOutcome failed = ZipFolderToFile(album_.string(), archive.string(), limits);
    EXPECT_EQ(failed.Result, kZipTooLarge);
    EXPECT_EQ(failed.FailedPath, (album_ / "main" / "big.jpg").string());
    EXPECT_TRUE(ReadFileBytes(archive) == good);
    EXPECT_EQ(OtherFiles(base_, "album.zip"), std::vector<std::string>{"album"});

    // Without the limit, the same folder now packs all three files.
    ASSERT_EQ(ZipFolderToFile(album_.string(), archive.string()).Result, kZipOk);
    EXPECT_EQ(MemberNames(archive), "index.htm main/a.jpg main/big.jpg\n");
}

// Repacking into an archive inside the album must not include the old archive or the new one. The
// 0640 mode set on the first archive must carry over to its replacement.
TEST_F(ZipFolderTest, ArchiveInsideTheFolderPacksNeitherItselfNorItsPredecessor) {
    fs::path archive = album_ / "album.zip";
    ::chmod(album_.c_str(), 0755);
    ASSERT_EQ(ZipFolderToFile(album_.string(), archive.string()).Result, kZipOk);
    ::chmod(archive.c_str(), 0640);
    ASSERT_EQ(ZipFolderToFile(album_.string(), archive.string()).Result, kZipOk);
    EXPECT_EQ(MemberNames(archive), "index.htm main/a.jpg\n");
    EXPECT_EQ(fs::status(archive).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

} // namespace
