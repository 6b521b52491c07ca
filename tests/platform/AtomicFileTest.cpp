/*
 * Tests WriteFileAtomically and ReadWholeFile in a fresh folder for each test. Contents, including
 * NUL bytes and empty text, must read back exactly, and missing parent folders are created.
 * kPrivateFileMode must give owner-only 0600, even when replacing an ordinary file. Failed writes
 * return false, leave no temporary files and keep the old file. Reads of missing paths, folders
 * and FIFOs fail without changing the output string.
 */
#include "platform/AtomicFile.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = FreshTestFolder("atomic");
        // The folder is removed so each test starts with nothing on disk and must rely on
        // WriteFileAtomically to create folders.
        fs::remove_all(dir_);
    }
    void TearDown() override {
        std::error_code error;
        // Owner permissions come back first because one test leaves the folder read-only, which
        // would stop remove_all from deleting its entries; errors go to error_code and are
        // ignored.
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, error);
        fs::remove_all(dir_, error);
    }

    // Keeps only the permission bits; stat's return is unchecked, so a missing file yields 0 from
    // the zeroed struct.
    static mode_t ModeOf(const fs::path& path) {
        struct stat info {};
        ::stat(path.c_str(), &info);
        return info.st_mode & 0777;
    }

    fs::path dir_;
};

} // namespace

TEST_F(AtomicFileTest, CreatesFoldersReplacesContentsAndLeavesNoTemporaries) {
    fs::path file = dir_ / "a" / "b" / "state.dat";
    ASSERT_TRUE(WriteFileAtomically(file.string(), std::string("one\0two", 7)));
    std::string read;
    ASSERT_TRUE(ReadWholeFile(file.string(), read));
    EXPECT_EQ(read, std::string("one\0two", 7));

    ASSERT_TRUE(WriteFileAtomically(file.string(), ""));
    ASSERT_TRUE(ReadWholeFile(file.string(), read));
    EXPECT_EQ(read, "");
    // A single entry after two writes means no temporary file was left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()),
              1);
}

TEST_F(AtomicFileTest, PrivateModeIsOwnerOnly) {
    fs::path file = dir_ / "sites.dat";
    ASSERT_TRUE(WriteFileAtomically(file.string(), "secret", kPrivateFileMode));
    EXPECT_EQ(ModeOf(file), 0600u);
    // Replacing an ordinary file with a private one tightens it too.
    fs::path other = dir_ / "other.dat";
    ASSERT_TRUE(WriteFileAtomically(other.string(), "x"));
    ASSERT_TRUE(WriteFileAtomically(other.string(), "y", kPrivateFileMode));
    EXPECT_EQ(ModeOf(other), 0600u);
}

TEST_F(AtomicFileTest, FailuresReportFalseAndLeaveNoTemporaries) {
    fs::path file = dir_ / "state.dat";
    ASSERT_TRUE(WriteFileAtomically(file.string(), "old"));
    // The folder is a file; the target is a folder.
    EXPECT_FALSE(WriteFileAtomically((file / "inner.dat").string(), "x"));
    fs::create_directories(dir_ / "taken" / "child");
    EXPECT_FALSE(WriteFileAtomically((dir_ / "taken").string(), "x"));
    // After both refused writes the folder still holds only state.dat and taken.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    EXPECT_FALSE(WriteFileAtomically("", "x"));
}

TEST_F(AtomicFileTest, UnwritableFolderKeepsTheOldFile) {
    fs::path file = dir_ / "state.dat";
    ASSERT_TRUE(WriteFileAtomically(file.string(), "old"));
    // The root user passes permission checks, so the refused write could not be observed.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    // Without write permission on the folder no new entry can be made there, so the replacement
    // must fail and the old contents stay.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WriteFileAtomically(file.string(), "new"));
    std::string read;
    ASSERT_TRUE(ReadWholeFile(file.string(), read));
    EXPECT_EQ(read, "old");
}

TEST_F(AtomicFileTest, ReadingMissingFilesAndFoldersFails) {
    std::string read = "kept";
    EXPECT_FALSE(ReadWholeFile((dir_ / "missing").string(), read));
    fs::create_directories(dir_);
    EXPECT_FALSE(ReadWholeFile(dir_.string(), read));
    EXPECT_EQ(read, "kept");
}

// Opening a FIFO for reading can block until a writer appears, so the read must fail at once and
// leave the string unchanged.
TEST_F(AtomicFileTest, ReadingAFifoFailsAtOnceInsteadOfWaitingForAWriter) {
    fs::create_directories(dir_);
    fs::path fifo = dir_ / "state.dat";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string read = "kept";
    EXPECT_FALSE(ReadWholeFile(fifo.string(), read));
    EXPECT_EQ(read, "kept");
}
