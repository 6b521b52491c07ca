/*
 * Runs each upload on its own worker thread, with a process-wide atomic slot so that only one
 * transfer, from any uploader, is active at a time. Start joins the previous worker, claims the
 * slot, then launches RunTransfer. RunTransfer settles the result, calls OnFinished, and only then
 * releases the slot, clears running_ and wakes Wait and WaitFor. reporting_ limits Cancel's status
 * message to the time before the result is settled.
 */
#include "publish/FtpUploader.h"

#include "publish/FtpMessages.h"
#include "publish/FtpTransferRun.h"

#include <system_error>

namespace kestor {

namespace {

// The process's one transfer slot.
std::atomic<bool> transferInProcess{false};

bool ClaimTransferSlot() {
    bool expected = false;
    // The exchange fails when the flag is already true, so exactly one caller wins the slot.
    return transferInProcess.compare_exchange_strong(expected, true);
}

void ReleaseTransferSlot() {
    transferInProcess.store(false);
}

} // namespace

FtpUploader::~FtpUploader() {
    cancel_.store(true);
    JoinWorker();
}

bool FtpUploader::Start(const FtpTransferSettings& settings, IFtpTransferObserver& observer) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (running_) return false;
    }
    // This happens outside the lock because the old worker may still hold mutex_ on its way out,
    // so joining under it could deadlock.
    JoinWorker();
    if (!ClaimTransferSlot()) return false;

    std::lock_guard<std::mutex> lock(mutex_);
    cancel_.store(false);
    observer_ = &observer;
    running_ = true;
    reporting_ = true;
    try {
        // The settings are captured by value, so the caller's object need not outlive the
        // transfer.
        worker_ = std::thread([this, settings] { RunTransfer(settings); });
    } catch (const std::system_error&) {
        running_ = false;
        reporting_ = false;
        ReleaseTransferSlot();
        return false;
    }
    return true;
}

void FtpUploader::Cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    bool alreadyCancelled = cancel_.exchange(true);
    if (reporting_ && !alreadyCancelled) observer_->OnStatus(FtpString(kIdsAbortingTransfer));
}

void FtpUploader::Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    finishedChanged_.wait(lock, [this] { return !running_; });
}

bool FtpUploader::WaitFor(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return finishedChanged_.wait_for(lock, timeout, [this] { return !running_; });
}

void FtpUploader::RunTransfer(FtpTransferSettings settings) {
    FtpTransferResult result = FtpTransferRun(settings, *observer_, cancel_).Execute();
    {
        // A cancel that came in before this point wins over any other end;
        // one that comes later changes nothing and shows nothing.
        std::lock_guard<std::mutex> lock(mutex_);
        reporting_ = false;
        if (cancel_.load()) result = FtpTransferResult{FtpOutcome::Cancelled, 0, std::string()};
    }
    // OnFinished is called outside the lock, so an observer that calls Cancel from it does not
    // deadlock on mutex_.
    observer_->OnFinished(result);
    std::lock_guard<std::mutex> lock(mutex_);
    // The slot is freed only after OnFinished returns, so no other transfer can start while the
    // observer is still handling this one.
    ReleaseTransferSlot();
    running_ = false;
    finishedChanged_.notify_all();
}

void FtpUploader::JoinWorker() {
    if (worker_.joinable()) worker_.join();
}

} // namespace kestor
