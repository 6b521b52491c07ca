#pragma once
// The thumbnail view's loader: one thread that makes the 120 x 80 thumbnails of
// a list of pictures, one after the other, so that the names appear at once and
// the thumbnails follow as they are made.
//
//   ThumbnailLoader loader(callbacks);
//   loader.Load(folder, names);   // cancels and waits for a running load first
//   loader.CancelAndWait();       // before the list it reads changes
//
// The callbacks run on the loader thread and must not block on the thread that
// asked for the load. Every event carries the number of the load that made it:
// a view that has moved on to another folder drops the late events of the old
// one, so no thumbnail of the old folder lands among the new rows.

#include "imaging/Picture.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestor {

struct ThumbnailLoaderCallbacks {
    // A row for names[row] exists now. Rows come first, all of them, before
    // any thumbnail, unless the load is cancelled meanwhile.
    std::function<void(uint64_t load, size_t row, const std::string& name)> RowInserted;
    // The thumbnail of names[row]; an invalid picture when the file could not
    // be decoded (the view shows its placeholder then).
    std::function<void(uint64_t load, size_t row, const Picture& thumbnail)> ThumbnailReady;
    // The load is over, finished or cancelled. The loader is idle again once
    // this returns.
    std::function<void(uint64_t load, bool cancelled)> LoadFinished;
};

class ThumbnailLoader {
public:
    // `scale`: device pixels per list pixel (see MakeThumbnail).
    explicit ThumbnailLoader(ThumbnailLoaderCallbacks callbacks, double scale = 1.0);
    // Cancels a running load and ends the thread.
    ~ThumbnailLoader();
    ThumbnailLoader(const ThumbnailLoader&) = delete;
    ThumbnailLoader& operator=(const ThumbnailLoader&) = delete;

    // Starts a load of the pictures `names` in `folder` (an empty folder: the
    // names are full paths). A load still running is cancelled and waited for
    // first. Returns the new load's number (numbers start at 1 and only grow).
    uint64_t Load(const std::string& folder, std::vector<std::string> names);

    // Makes a running load stop after the picture in progress and waits until
    // the loader is idle. Returns at once when it is idle.
    void CancelAndWait();

    // Waits, without cancelling, until the running load (if any) is over.
    void WaitUntilIdle();

    // Cancels a running load and ends the thread; no load starts afterwards.
    void Stop();

    // True from Load until the load's LoadFinished has returned.
    bool Busy() const { return busy_.load(); }
    bool CancelRequested() const { return cancel_.load(); }
    // The number of the last load asked for; 0 before the first.
    uint64_t CurrentLoad() const { return loadNumber_.load(); }

    void SetScale(double scale) { scale_ = scale; }

private:
    struct Request {
        uint64_t Number = 0;
        std::string Folder;
        std::vector<std::string> Names;
    };

    void Run();
    void RunLoad(const Request& request);

    ThumbnailLoaderCallbacks callbacks_;
    std::atomic<double> scale_;
    std::atomic<bool> busy_{false};
    std::atomic<bool> cancel_{false};
    std::atomic<uint64_t> loadNumber_{0};

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::optional<Request> pending_;
    bool stop_ = false;
    std::thread thread_;
};

} // namespace kestor
