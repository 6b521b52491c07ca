#pragma once
// Progress of one generation run, shared by the generating thread, the engine and
// whoever watches (progress dialog, command line). Counters are lock-free atomics
// of 32 bits; the current-file text is guarded by a small lock so a reader never
// sees a torn string.

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>

enum GenerationState : int32_t {
    kGenerationRunning = 0,
    kGenerationFinished = 1,
    kGenerationCancelRequested = 2,
    kGenerationFailed = -1,
};

struct GenerationProgress {
    std::atomic<int32_t> ImagesTotal{0};
    std::atomic<int32_t> ImagesDone{0};
    std::atomic<int32_t> HtmlTotal{0};
    std::atomic<int32_t> HtmlDone{0};
    std::atomic<int32_t> State{kGenerationRunning};

    void SetCurrentFile(const std::string& name) {
        std::lock_guard<std::mutex> lock(fileLock_);
        std::strncpy(currentFile_, name.c_str(), sizeof currentFile_ - 1);
        currentFile_[sizeof currentFile_ - 1] = '\0';
    }
    std::string CurrentFile() const {
        std::lock_guard<std::mutex> lock(fileLock_);
        return currentFile_;
    }
    void Reset() {
        ImagesTotal = 0;
        ImagesDone = 0;
        HtmlTotal = 0;
        HtmlDone = 0;
        State = kGenerationRunning;
        SetCurrentFile("");
    }
    bool CancelRequested() const { return State.load() == kGenerationCancelRequested; }

private:
    mutable std::mutex fileLock_;
    char currentFile_[256] = {};
};

static_assert(std::atomic<int32_t>::is_always_lock_free, "progress counters must be lock-free");
static_assert(sizeof(std::atomic<int32_t>) == 4, "progress counters are 32-bit");
