/*
 * Drives ThumbnailLoader through the callbacks it calls from its own thread. A load is numbered,
 * reports a row per name, then a thumbnail per row, then a LoadFinished that says whether it was
 * cancelled. Recorder collects those calls under one mutex. Its gate can hold the loader inside
 * ThumbnailReady, so a test can start another load or call Stop while a thumbnail is certainly
 * being handed over. Each test gets a folder with three generated JPEGs of different proportions
 * and a file named broken.jpg.
 */
#include "album/ThumbnailLoader.h"

#include "AlbumTestFolder.h"
#include "tests/support/TestPictures.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <sys/stat.h>

using namespace kestor;

namespace {

// What a view would see, collected from the loader thread.
struct Recorder {
    // One ThumbnailReady call: its load, its row and the picture's size, recorded as 0 by 0 when
    // the picture is not valid.
    struct Thumb {
        uint64_t Load;
        size_t Row;
        int Width;
        int Height;
    };
    // Guards every field below, because the callbacks write from the loader thread while the Wait
    // helpers read from the test thread.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<uint64_t, std::string>> rows;
    std::vector<Thumb> thumbs;
    std::vector<std::pair<uint64_t, bool>> finished;
    // Holds the loader inside ThumbnailReady until released, so a test can
    // change folders while a load is certainly running.
    bool gate = false;
    // True only while ThumbnailReady is parked on the gate; WaitInside returns once it is set.
    bool inside = false;

    ThumbnailLoaderCallbacks Callbacks() {
        ThumbnailLoaderCallbacks callbacks;
        callbacks.RowInserted = [this](uint64_t load, size_t, const std::string& name) {
            std::lock_guard<std::mutex> lock(mutex);
            rows.emplace_back(load, name);
        };
        callbacks.ThumbnailReady = [this](uint64_t load, size_t row, const Picture& picture) {
            std::unique_lock<std::mutex> lock(mutex);
            thumbs.push_back({load, row, picture.IsValid() ? picture.Width() : 0,
                              picture.IsValid() ? picture.Height() : 0});
            inside = true;
            changed.notify_all();
            // The wait gives up the mutex, so Release can take it to clear gate; with gate false
            // from the start this returns at once.
            changed.wait(lock, [this] { return !gate; });
            inside = false;
        };
        callbacks.LoadFinished = [this](uint64_t load, bool cancelled) {
            std::lock_guard<std::mutex> lock(mutex);
            finished.emplace_back(load, cancelled);
            changed.notify_all();
        };
        return callbacks;
    }
    // count is the running total of LoadFinished calls, so WaitFinished(2) waits for a second load
    // to end.
    void WaitFinished(size_t count) {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return finished.size() >= count; });
    }
    void WaitInside() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return inside; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(mutex);
        gate = false;
        changed.notify_all();
    }
};

class ThumbnailLoaderTest : public ::testing::Test {
protected:
    // The pictures are 640x480, 100x400 and 300x200, so a 120x80 result for each shows the loader
    // does not keep proportions.
    void SetUp() override {
        ASSERT_TRUE(WriteTestPicture(disk.Path("a.jpg"), 640, 480));
        ASSERT_TRUE(WriteTestPicture(disk.Path("b.jpg"), 100, 400));
        disk.File("broken.jpg");
        ASSERT_TRUE(WriteTestPicture(disk.Path("c.jpg"), 300, 200));
    }
    AlbumTestFolder disk{"thumbloader"};
};

// Rows follow the order of the names given, and broken.jpg still gets a ThumbnailReady call, with
// an invalid picture.
TEST_F(ThumbnailLoaderTest, RowsFirstThenEveryThumbnailAt120By80AndAPlaceholderForBrokenFiles) {
    Recorder recorder;
    ThumbnailLoader loader(recorder.Callbacks());
    uint64_t load = loader.Load(disk.Path(), {"a.jpg", "broken.jpg", "b.jpg"});
    EXPECT_EQ(load, 1u);
    loader.WaitUntilIdle();
    EXPECT_FALSE(loader.Busy());
    ASSERT_EQ(recorder.rows.size(), 3u);
    EXPECT_EQ(recorder.rows[1].second, "broken.jpg");
    ASSERT_EQ(recorder.thumbs.size(), 3u);
    EXPECT_EQ(recorder.thumbs[0].Width, 120);
    EXPECT_EQ(recorder.thumbs[0].Height, 80);
    EXPECT_EQ(recorder.thumbs[1].Width, 0);   // could not be decoded: no picture
    EXPECT_EQ(recorder.thumbs[2].Width, 120); // proportions not kept
    EXPECT_EQ(recorder.thumbs[2].Height, 80);
    EXPECT_EQ(recorder.finished[0], std::make_pair(load, false));
}

TEST_F(ThumbnailLoaderTest, HiDpiScaleMakesMoreDevicePixels) {
    Recorder recorder;
    // A scale of 2.0 doubles the 120x80 box to 240x160 device pixels.
    ThumbnailLoader loader(recorder.Callbacks(), 2.0);
    loader.Load(disk.Path(), {"a.jpg"});
    recorder.WaitFinished(1);
    ASSERT_EQ(recorder.thumbs.size(), 1u);
    EXPECT_EQ(recorder.thumbs[0].Width, 240);
    EXPECT_EQ(recorder.thumbs[0].Height, 160);
}

TEST_F(ThumbnailLoaderTest, ANewFolderCancelsTheRunningLoadAfterThePictureInProgress) {
    Recorder recorder;
    // Set before the loader exists, so the very first ThumbnailReady, for a.jpg, blocks.
    recorder.gate = true;
    ThumbnailLoader loader(recorder.Callbacks());
    uint64_t first = loader.Load(disk.Path(), {"a.jpg", "b.jpg", "c.jpg"});
    recorder.WaitInside(); // the first thumbnail is being handed over
    EXPECT_TRUE(loader.Busy());

    // The second Load below cannot return while the first run is parked on the gate, so another
    // thread must release it. Waiting for CancelRequested first means the loader already sees the
    // cancel when it leaves a.jpg, and it does not go on to b.jpg.
    std::thread release([&] {
        // Load() cancels and waits; the loader can only end once released.
        while (!loader.CancelRequested())
            std::this_thread::yield();
        recorder.Release();
    });
    uint64_t second = loader.Load(disk.Path(), {"c.jpg"});
    release.join();
    // Two LoadFinished calls: the cancelled first load, then the completed second one.
    recorder.WaitFinished(2);

    EXPECT_GT(second, first);
    EXPECT_EQ(recorder.finished[0], std::make_pair(first, true));
    EXPECT_EQ(recorder.finished[1], std::make_pair(second, false));
    size_t ofFirst = 0;
    for (const auto& thumb : recorder.thumbs)
        if (thumb.Load == first) ++ofFirst;
    EXPECT_EQ(ofFirst, 1u); // the one in progress, none after the cancel
    EXPECT_EQ(recorder.thumbs.back().Load, second);
}

TEST_F(ThumbnailLoaderTest, PipesNamedLikePicturesAreNotOpened) {
    // Opening a FIFO for reading blocks until a writer appears, so the loader must not read it. It
    // gets an empty thumbnail while a.jpg is still made.
    ASSERT_EQ(::mkfifo(disk.Path("pipe.jpg").c_str(), 0600), 0);
    Recorder recorder;
    ThumbnailLoader loader(recorder.Callbacks());
    loader.Load(disk.Path(), {"pipe.jpg", "a.jpg"});
    recorder.WaitFinished(1); // would block forever if the pipe were read
    ASSERT_EQ(recorder.thumbs.size(), 2u);
    EXPECT_EQ(recorder.thumbs[0].Width, 0);
    EXPECT_EQ(recorder.thumbs[1].Width, 120);
}

TEST_F(ThumbnailLoaderTest, StoppingDuringALoadEndsItWithoutFinishingTheFolder) {
    Recorder recorder;
    recorder.gate = true;
    // Held by a unique_ptr so the loader can be destroyed after Stop, checking that stopping twice
    // causes no trouble.
    auto loader = std::make_unique<ThumbnailLoader>(recorder.Callbacks());
    loader->Load(disk.Path(), {"a.jpg", "b.jpg", "c.jpg"});
    recorder.WaitInside();
    std::thread release([&] {
        while (!loader->CancelRequested())
            std::this_thread::yield();
        recorder.Release();
    });
    // Stop cancels and waits just as a new Load does, so the same release thread is needed.
    // Afterwards there is only a.jpg's thumbnail and one cancelled LoadFinished.
    loader->Stop();
    release.join();
    EXPECT_EQ(recorder.thumbs.size(), 1u);
    ASSERT_EQ(recorder.finished.size(), 1u);
    EXPECT_TRUE(recorder.finished[0].second);
    loader.reset(); // a second stop is harmless
}

} // namespace
