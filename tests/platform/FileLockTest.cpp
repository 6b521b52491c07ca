/*
 * Tests FileLock, which holds a lock on the file named by LockPathFor (the target plus ".lock")
 * while the object lives. The lock file and its missing folders are created, but the target is
 * not. A second lock succeeds once the first is destroyed. Processes that update a shared counter
 * under the lock lose no increments. Held reports false when no lock file can be made.
 */
#include "platform/FileLock.h"

#include "platform/AtomicFile.h"

#include "tests/support/StartTogether.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

class FileLockTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = FreshTestFolder("filelock"); }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
};

// Reads a number, adds one and writes it back: a read-modify-write that
// loses counts whenever two processes overlap in it.
bool CountOnce(const std::string& counter) {
    // The lock stays held across both the read and the write and is released when it leaves scope.
    // A missing counter reads as 0, so the first call writes "1".
    FileLock lock(FileLock::LockPathFor(counter));
    if (!lock.Held()) return false;
    std::string text;
    long value = ReadWholeFile(counter, text) ? std::stol(text) : 0;
    return WriteFileAtomically(counter, std::to_string(value + 1));
}

} // namespace

TEST_F(FileLockTest, CreatesTheLockFileAndItsFolder) {
    const std::string state = (dir_ / "config" / "state.dat").string();
    {
        FileLock lock(FileLock::LockPathFor(state));
        EXPECT_TRUE(lock.Held());
    }
    EXPECT_TRUE(fs::is_regular_file(state + ".lock"));
    EXPECT_FALSE(fs::exists(state));              // only the lock file is made
    FileLock again(FileLock::LockPathFor(state)); // released by the first
    EXPECT_TRUE(again.Held());
}

TEST_F(FileLockTest, ProcessesTakingItInTurnLoseNoUpdate) {
    const std::string counter = (dir_ / "counter").string();
    const int processes = 4;
    const int counts = 25;
    // Each of the 4 runs makes 25 locked increments and fails if a lock or write fails; the final
    // count must be 4 × 25 = 100.
    ASSERT_TRUE(StartTogether(processes, [&counter](int) {
        for (int i = 0; i < counts; ++i)
            if (!CountOnce(counter)) return false;
        return true;
    }));
    std::string text;
    ASSERT_TRUE(ReadWholeFile(counter, text));
    EXPECT_EQ(text, std::to_string(processes * counts));
}

TEST_F(FileLockTest, NoLockWhereNoFileCanBeMade) {
    const fs::path blocker = dir_ / "plain-file";
    ASSERT_TRUE(WriteFileAtomically(blocker.string(), "x"));
    // The lock path passes through a plain file, so its folder cannot exist.
    FileLock lock((blocker / "state.dat.lock").string()); // a file is no folder
    EXPECT_FALSE(lock.Held());
}
