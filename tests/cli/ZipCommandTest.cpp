#include "tests/support/ShellCommand.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::string Quoted(const fs::path& path) { return ShellQuoted(path.string()); }

CommandResult Zip(const fs::path& folder, const fs::path& archive) {
    return RunCommand(std::string(KESTOR_CLI) + " zip " + Quoted(folder) + " " + Quoted(archive) +
                      " 2>/dev/null");
}

// The member names, after Python's zipfile has checked every CRC.
std::string MemberNames(const fs::path& archive) {
    return RunCommand("/usr/bin/python3 -c \"import sys, zipfile\n"
                      "z = zipfile.ZipFile(sys.argv[1])\n"
                      "assert z.testzip() is None\n"
                      "print(' '.join(z.namelist()))\" " +
                      Quoted(archive) + " 2>&1")
        .output;
}

class ZipCommandTest : public ::testing::Test {
protected:
    ZipCommandTest()
        : dir_(FreshTestFolder("zipcli")),
          album_(dir_ / "album") {
        fs::remove_all(dir_);
        for (const char* name : {"index.htm", "Thumbs.db", "main/a.jpg", "main/THUMBS.DB",
                                 "main/deeper/b.htm", ".git/config", "res/.cache/x", ".notes"})
            Write(album_ / name);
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
    fs::path archive = album_ / "album.zip";
    CommandResult result = Zip(album_, archive);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(MemberNames(archive), ".notes index.htm main/a.jpg main/deeper/b.htm\n");
}

TEST_F(ZipCommandTest, ExitCodesTellMissingFolderFromFailedArchive) {
    CommandResult missing = Zip(dir_ / "no-such-folder", dir_ / "a.zip");
    EXPECT_EQ(missing.status, 2);
    EXPECT_FALSE(fs::exists(dir_ / "a.zip"));

    CommandResult unwritable = Zip(album_, dir_ / "no" / "such" / "a.zip");
    EXPECT_EQ(unwritable.status, 1);
    EXPECT_EQ(unwritable.output, "Couldn't create/open file\n");
}

} // namespace
