#pragma once
// Runs an upload on a worker thread of its own and lets another thread cancel
// it. Only one upload runs in the process at a time.

#include "publish/FtpTransferObserver.h"
#include "publish/FtpTransferSettings.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kestor {

class FtpUploader {
public:
    FtpUploader() = default;
    // Cancels a transfer that is still running and waits for its thread.
    ~FtpUploader();
    FtpUploader(const FtpUploader&) = delete;
    FtpUploader& operator=(const FtpUploader&) = delete;

    // Starts the transfer; `observer` hears from it until OnFinished and must
    // outlive it. False, with nothing reported, when another transfer is
    // running in this process or the worker thread cannot be started.
    bool Start(const FtpTransferSettings& settings, IFtpTransferObserver& observer);

    // Asks the running transfer to stop at its next block or step and shows
    // "Aborting transfer". Safe from any thread; does nothing once finished.
    void Cancel();

    // Waits until the transfer has finished (OnFinished has returned).
    void Wait();
    // As Wait, but gives up after `timeout`; true when finished.
    bool WaitFor(std::chrono::milliseconds timeout);

    bool IsCancelled() const { return cancel_.load(); }

private:
    void RunTransfer(FtpTransferSettings settings);
    void JoinWorker();

    std::atomic<bool> cancel_{false};
    IFtpTransferObserver* observer_ = nullptr;
    std::mutex mutex_;
    std::condition_variable finishedChanged_;
    bool running_ = false;   // until OnFinished has returned
    bool reporting_ = false; // until the final result is settled
    std::thread worker_;
};

} // namespace kestor
