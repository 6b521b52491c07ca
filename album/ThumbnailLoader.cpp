/*
 * One worker thread makes thumbnails for the most recent request. Run waits on wake_ for a pending
 * request, runs it outside the lock, then clears busy_ and cancel_ and signals idle_. Load cancels
 * any running load, queues one numbered request and marks the loader busy. CancelAndWait and
 * WaitUntilIdle block on idle_. Stop sets stop_ and joins, so the thread does not outlive the
 * object.
 */
#include "album/ThumbnailLoader.h"

#include "imaging/PictureTransforms.h"
#include "platform/PathText.h"

#include <utility>

namespace kestor {

ThumbnailLoader::ThumbnailLoader(ThumbnailLoaderCallbacks callbacks, double scale)
    : callbacks_(std::move(callbacks)), scale_(scale) {
    // The thread is started in the body, after every member is initialised, because Run reads them
    // at once.
    thread_ = std::thread([this] { Run(); });
}

ThumbnailLoader::~ThumbnailLoader() {
    Stop();
}

uint64_t ThumbnailLoader::Load(const std::string& folder, std::vector<std::string> names) {
    CancelAndWait();
    std::lock_guard<std::mutex> lock(mutex_);
    // After Stop no request is queued, and the last number is returned unchanged.
    if (stop_) return loadNumber_.load();
    Request request;
    request.Number = ++loadNumber_;
    request.Folder = folder;
    request.Names = std::move(names);
    pending_ = std::move(request);
    // Busy before the thread is woken, so its clearing at the end of the load
    // cannot come first.
    busy_ = true;
    wake_.notify_one();
    return loadNumber_.load();
}

void ThumbnailLoader::CancelAndWait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!busy_) return;
    cancel_ = true;
    idle_.wait(lock, [this] { return !busy_.load(); });
}

void ThumbnailLoader::WaitUntilIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return !busy_.load(); });
}

void ThumbnailLoader::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        if (busy_) cancel_ = true;
        wake_.notify_one();
    }
    if (thread_.joinable()) thread_.join();
}

void ThumbnailLoader::Run() {
    for (;;) {
        Request request;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
            // Woken with nothing pending means Stop woke it.
            if (!pending_) return; // stopped while idle
            request = std::move(*pending_);
            pending_.reset();
        }
        RunLoad(request);
        std::lock_guard<std::mutex> lock(mutex_);
        busy_ = false;
        // cancel_ is cleared only here, so a cancel affects only the load that was running.
        cancel_ = false;
        idle_.notify_all();
        if (stop_) return;
    }
}

void ThumbnailLoader::RunLoad(const Request& request) {
    const std::vector<std::string>& names = request.Names;
    for (size_t row = 0; row < names.size() && !cancel_; ++row)
        if (callbacks_.RowInserted) callbacks_.RowInserted(request.Number, row, names[row]);

    std::string prefix =
        request.Folder.empty() ? std::string() : EnsureTrailingSeparator(request.Folder);
    for (size_t row = 0; row < names.size() && !cancel_; ++row) {
        Picture thumbnail;
        // A failed decode is replaced by an invalid picture, so the view still gets one event per
        // row.
        if (!MakeThumbnailFromFile(prefix + names[row], thumbnail, scale_.load()).IsOk())
            thumbnail = Picture();
        if (callbacks_.ThumbnailReady) callbacks_.ThumbnailReady(request.Number, row, thumbnail);
    }
    // `cancelled` tells whether cancel_ was set when the loops ended.
    if (callbacks_.LoadFinished) callbacks_.LoadFinished(request.Number, cancel_.load());
}

} // namespace kestor
