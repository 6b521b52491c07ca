#include "imaging/ImagingRuntime.h"

#include <vips/vips8>

#include <mutex>

namespace {

bool StartOnce() {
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
