#include "imaging/ImagingRuntime.h"

#include <malloc.h>
#include <vips/vips8>

#include <mutex>

namespace kestor {

namespace {

// Every photo allocates and frees the same few large buffers (decode lines, the
// reduced image, the encoded JPEGs). Above the allocator's default threshold
// each is a fresh mapping that the kernel must fault in and zero page by page,
// then unmap: about a twentieth of an album's time. Kept in the heap instead,
// the next photo reuses them. The sizes stay bounded by one photo's buffers
// per worker thread.
constexpr int kLargestHeapBlock = 64 * 1024 * 1024;
constexpr int kHeapKeptOnFree = 128 * 1024 * 1024;

void KeepLargeBuffersInTheHeap() {
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kHeapKeptOnFree);
}

bool StartOnce() {
    KeepLargeBuffersInTheHeap();
    if (VIPS_INIT("kestor") != 0) return false;
    vips_concurrency_set(1);
    vips_cache_set_max(0);
    return true;
}

} // namespace

bool StartImaging() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = StartOnce(); });
    return started;
}

void StopImaging() {
    vips_shutdown();
}

} // namespace kestor
