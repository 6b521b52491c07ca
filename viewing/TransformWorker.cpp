/*
 * One thread serves a queue of turns under a single mutex and condition variable: RequestTransform
 * appends a turn, Run takes turns one at a time and applies each with the lock released, and while
 * any Hold is counted Run waits. Each state change notifies every waiter, since Run, Hold and Stop
 * all wait on the same condition.
 */
#include "viewing/TransformWorker.h"

#include "album/KestorDoc.h"
#include "imaging/PictureTransforms.h"

#include <utility>

namespace kestor {

TransformWorker::TransformWorker(CKestorDoc& doc, QObject* parent)
    : QObject(parent), doc_(doc), thread_([this] { Run(); }) {}

TransformWorker::~TransformWorker() {
    Stop();
}

void TransformWorker::RequestTransform(RotateFlipTurn turn) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
        pending_.push_back(turn);
    }
    changed_.notify_all();
}

void TransformWorker::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        pending_.clear();
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void TransformWorker::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Queued turns wait while any hold is counted; stopping ends the loop even with turns
        // still queued.
        changed_.wait(lock, [this] { return stopping_ || (!pending_.empty() && holds_ == 0); });
        if (stopping_) return;
        const RotateFlipTurn turn = pending_.front();
        pending_.pop_front();
        // running_ lets a new Hold wait for a turn that is being applied without the lock.
        running_ = true;
        lock.unlock();
        const bool turned = ApplyTurn(turn);
        if (turned) Q_EMIT Transformed();
        lock.lock();
        running_ = false;
        // Wakes holds waiting for this turn to finish or for the queue to drain.
        changed_.notify_all();
    }
}

bool TransformWorker::ApplyTurn(RotateFlipTurn turn) {
    Picture picture = doc_.GetPicture();
    if (!picture.IsValid()) return false;
    if (!RotateFlip(picture, turn).IsOk()) return false;
    doc_.SetPicture(std::move(picture));
    return true;
}

TransformWorker::Hold::Hold(TransformWorker& worker) : worker_(worker) {
    std::unique_lock<std::mutex> lock(worker_.mutex_);
    worker_.changed_.wait(lock, [this] {
        // Another hold already keeps the worker still: join it rather than wait
        // for turns that cannot run until it ends.
        return worker_.stopping_ ||
               (!worker_.running_ && (worker_.pending_.empty() || worker_.holds_ > 0));
    });
    // Counted under the lock, so Run cannot take a turn between the wait and this increment.
    ++worker_.holds_;
}

TransformWorker::Hold::~Hold() {
    {
        std::lock_guard<std::mutex> lock(worker_.mutex_);
        --worker_.holds_;
    }
    worker_.changed_.notify_all();
}

} // namespace kestor
