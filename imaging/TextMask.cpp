#include "imaging/TextMask.h"

#include "imaging/ImagingRuntime.h"

#include <vips/vips8>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace kestor {

using vips::VImage;

namespace {

// Resolutions outside this range come from broken headers; rendering text at
// them would only make absurdly large masks.
constexpr double kMinTextDpi = 1.0;
constexpr double kMaxTextDpi = 10000.0;

// Enough for an album's watermark and measuring lines at a few canvas sizes;
// masks rendered at high resolutions are large, so the budget is in bytes.
constexpr size_t kCacheBudgetBytes = 16u << 20;

using MaskKey = std::tuple<std::string, int, int>;

struct GFreeDeleter {
    void operator()(gchar* text) const { g_free(text); }
};

// The library reads Pango markup; the user's text is shown as typed, so
// "Tom & Jerry" or "<me>" must not be taken for markup.
std::string EscapedMarkup(const std::string& text) {
    const std::unique_ptr<gchar, GFreeDeleter> escaped(
        g_markup_escape_text(text.c_str(), static_cast<gssize>(text.size())));
    return escaped.get();
}

int TextDpi(double dpi) {
    return static_cast<int>(std::lround(std::clamp(dpi, kMinTextDpi, kMaxTextDpi)));
}

// Text goes through Pango, cairo and fontconfig, which build shared state
// (the font list, the font map, glyph caches) on first use; two workers
// doing that at once corrupt it, seen as a rare "double free" at the first
// watermark of a run. So rendering is started once before any worker needs
// it, and renderings never overlap: masks are cached, so the lock is taken a
// few times per album.
std::mutex renderLock;

std::shared_ptr<const TextMask> Render(const std::string& text, int pointSize, int dpi) {
    std::lock_guard<std::mutex> hold(renderLock);
    const std::string font = "Arial Bold " + std::to_string(pointSize);
    const VImage rendered = VImage::text(
        EscapedMarkup(text).c_str(), VImage::option()->set("font", font.c_str())->set("dpi", dpi));
    const VImage mask = rendered.cast(VIPS_FORMAT_UCHAR).copy_memory();
    auto result = std::make_shared<TextMask>();
    result->Width = mask.width();
    result->Height = mask.height();
    const auto* pixels = static_cast<const unsigned char*>(mask.data());
    result->Coverage.assign(pixels, pixels + static_cast<size_t>(mask.width()) * mask.height());
    return result;
}

bool HasInk(const TextMask& mask) {
    return std::any_of(mask.Coverage.begin(), mask.Coverage.end(),
                       [](unsigned char coverage) { return coverage != 0; });
}

std::mutex cacheLock;
std::map<MaskKey, std::shared_ptr<const TextMask>> cache;
size_t cachedBytes = 0;

std::shared_ptr<const TextMask> Cached(const MaskKey& key) {
    std::lock_guard<std::mutex> hold(cacheLock);
    const auto found = cache.find(key);
    return found == cache.end() ? nullptr : found->second;
}

void Remember(const MaskKey& key, std::shared_ptr<const TextMask> mask) {
    const size_t bytes = mask->Coverage.size();
    if (bytes > kCacheBudgetBytes) return;
    std::lock_guard<std::mutex> hold(cacheLock);
    if (cachedBytes + bytes > kCacheBudgetBytes) {
        cache.clear();
        cachedBytes = 0;
    }
    if (cache.emplace(key, std::move(mask)).second) cachedBytes += bytes;
}

} // namespace

bool StartTextRendering() {
    static std::once_flag once;
    static bool started = false;
    std::call_once(once, [] { started = RenderTextMask("Kestor", 12, 96.0) != nullptr; });
    return started;
}

std::shared_ptr<const TextMask> RenderTextMask(const std::string& text, int pointSize, double dpi) {
    if (text.empty() || pointSize <= 0 || !StartImaging()) return nullptr;
    const MaskKey key{text, pointSize, TextDpi(dpi)};
    if (auto known = Cached(key)) return known;
    try {
        auto mask = Render(text, pointSize, std::get<2>(key));
        if (!HasInk(*mask)) return nullptr;
        Remember(key, mask);
        return mask;
    } catch (const vips::VError&) {
        vips_error_clear();
        return nullptr;
    }
}

} // namespace kestor
