// Measures the thumbnail loader on its own, without a window: a folder browsed
// through the document as the program does (SetFolder lists it and restarts
// the loader), with every row and thumbnail timed in the loader's callbacks.
// Then checks, by the numbers, that a thumbnail is made from a reduced JPEG
// decode: it must cost about what the decoder's 1/8 shrink-on-load costs and a
// small part of a full-resolution decode.
//
//   thumbnail_loader_bench FOLDER [--check N]     (N photos decoded three ways; 8)
//
// Without a window the loader has a core to itself; the figures of the
// thumbnail view in the main window (thumbnail_bench) show what the window's
// thread takes from it on two cores.

#include "album/KestorDoc.h"
#include "album/ThumbnailLoader.h"
#include "imaging/ImagingRuntime.h"
#include "imaging/PictureIo.h"
#include "imaging/PictureTransforms.h"
#include "platform/PathText.h"

#include <vips/vips8>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

using namespace kestor;

using Clock = std::chrono::steady_clock;

namespace {

constexpr double kListingTargetMs = 300;
constexpr double kRateTarget = 40; // thumbnails per second
constexpr double kMemoryTargetMb = 250;

double Ms(Clock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

double StatusMb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0) return std::atof(line.c_str() + length) / 1024.0;
    return 0;
}

const char* Verdict(bool pass) {
    return pass ? "PASS" : "MISS";
}

// What the loader's callbacks saw. They run on the loader thread only; this
// thread reads them after WaitUntilIdle, whose lock orders the accesses.
struct Trace {
    size_t Rows = 0;
    Clock::time_point LastRow;
    std::vector<Clock::time_point> Thumbnails;
    size_t Failed = 0;
    int Width = 0;
    int Height = 0;
};

// CPU time of the whole process: the image library works on a thread of its
// own besides the caller, and on a shared machine the CPU time is the figure
// that other programs disturb least.
double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

struct Cost {
    double WallMs = 0;
    double CpuMs = 0;
};

// Mean cost of `make` over the photos, after one untimed warm-up call.
template <typename Make> Cost MeanCost(const std::vector<std::string>& paths, Make make) {
    make(paths.front());
    const double cpu = ProcessCpuMs();
    const auto start = Clock::now();
    for (const std::string& path : paths)
        make(path);
    const double n = static_cast<double>(paths.size());
    return {Ms(Clock::now() - start) / n, (ProcessCpuMs() - cpu) / n};
}

} // namespace

int main(int argc, char* argv[]) {
    std::string folder;
    size_t check = 8;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--check") == 0 && i + 1 < argc)
            check = static_cast<size_t>(std::max(1, std::atoi(argv[++i])));
        else
            folder = argv[i];
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: thumbnail_loader_bench FOLDER [--check N]\n");
        return 2;
    }
    if (!StartImaging()) return 1;

    Trace trace;
    ThumbnailLoaderCallbacks callbacks;
    callbacks.RowInserted = [&trace](uint64_t, size_t, const std::string&) {
        ++trace.Rows;
        trace.LastRow = Clock::now();
    };
    callbacks.ThumbnailReady = [&trace](uint64_t, size_t, const Picture& thumbnail) {
        trace.Thumbnails.push_back(Clock::now());
        if (!thumbnail.IsValid()) {
            ++trace.Failed;
        } else if (trace.Width == 0) {
            trace.Width = thumbnail.Width();
            trace.Height = thumbnail.Height();
        }
    };
    ThumbnailLoader loader(callbacks);
    CKestorDoc doc;
    doc.AttachLoader(&loader);

    const double rssBefore = StatusMb("VmRSS:");
    const double cpuStart = ProcessCpuMs();
    const auto start = Clock::now();
    doc.SetFolder(folder);
    const auto listed = Clock::now();
    const size_t count = doc.FileNames().size();
    trace.Thumbnails.reserve(count);
    loader.WaitUntilIdle();
    const auto done = Clock::now();
    const double cpuMs = ProcessCpuMs() - cpuStart;
    if (count == 0 || trace.Thumbnails.size() != count) {
        std::fprintf(stderr, "expected %zu thumbnails, got %zu\n", count, trace.Thumbnails.size());
        return 1;
    }

    std::vector<double> each;
    Clock::time_point previous = trace.LastRow;
    for (const Clock::time_point& made : trace.Thumbnails) {
        each.push_back(Ms(made - previous));
        previous = made;
    }
    std::vector<double> sorted = each;
    std::sort(sorted.begin(), sorted.end());
    const double loadMs = Ms(trace.Thumbnails.back() - trace.LastRow);
    const double rate = 1000.0 * static_cast<double>(count) / loadMs;
    const double listingMs = Ms(trace.LastRow - start);
    const double peakMb = StatusMb("VmHWM:");

    std::printf("thumbnail loader alone: %zu photos in %s\n", count, folder.c_str());
    std::printf("  SetFolder (listing, loader restarted)  %8.1f ms\n", Ms(listed - start));
    std::printf("  listing: all %zu rows out of the loader  %6.1f ms  (target <= %.0f ms)  %s\n",
                trace.Rows, listingMs, kListingTargetMs, Verdict(listingMs <= kListingTargetMs));
    std::printf("  thumbnail size                         %4d x %d, %zu undecodable\n", trace.Width,
                trace.Height, trace.Failed);
    std::printf("  per thumbnail: median %.1f ms, 95th %.1f ms, worst %.1f ms\n",
                sorted[sorted.size() / 2], sorted[sorted.size() * 95 / 100], sorted.back());
    std::printf("  loader alone: thumbnails per second    %8.1f /s  (target >= %.0f /s)  %s\n",
                rate, kRateTarget, Verdict(rate >= kRateTarget));
    // The rate the loader reaches on a core of its own, whatever else runs on
    // the machine: on two cores shared with other work the wall rate drops
    // with the share, the CPU cost per thumbnail does not.
    const double cpuRate = 1000.0 * static_cast<double>(count) / cpuMs;
    std::printf("  CPU time per thumbnail                 %8.1f ms\n",
                cpuMs / static_cast<double>(count));
    std::printf("  loader alone: thumbnails per CPU second %7.1f /s  (target >= %.0f /s)  %s\n",
                cpuRate, kRateTarget, Verdict(cpuRate >= kRateTarget));
    std::printf("  whole load, SetFolder to idle          %8.2f s\n", Ms(done - start) / 1000.0);
    std::printf("  loader alone: peak memory (VmHWM)      %8.1f MB (%.1f MB before; target < %.0f "
                "MB)  %s\n",
                peakMb, rssBefore, kMemoryTargetMb, Verdict(peakMb < kMemoryTargetMb));

    // The decode check: the same photos made three ways, one thread each.
    std::vector<std::string> paths;
    for (size_t i = 0; i < std::min(check, count); ++i)
        paths.push_back(EnsureTrailingSeparator(folder) + doc.FileNames()[i]);
    const Cost thumbnailMs = MeanCost(paths, [](const std::string& path) {
        Picture thumbnail;
        if (!MakeThumbnailFromFile(path, thumbnail).IsOk()) std::exit(1);
    });
    const Cost shrinkMs = MeanCost(paths, [](const std::string& path) {
        vips::VImage::jpegload(path.c_str(), vips::VImage::option()->set("shrink", 8))
            .copy_memory();
    });
    const Cost thumbnailerMs = MeanCost(paths, [](const std::string& path) {
        vips::VImage::thumbnail(
            path.c_str(), 120,
            vips::VImage::option()->set("height", 80)->set("size", VIPS_SIZE_FORCE))
            .copy_memory();
    });
    const Cost fullMs = MeanCost(paths, [](const std::string& path) {
        Picture picture;
        if (!LoadPicture(path, picture).IsOk()) std::exit(1);
    });
    // A full decode would cost at least a full decode's time per thumbnail;
    // the 1/8 decode is the floor. Half-way between them is a clear line.
    const double line = (fullMs.CpuMs + shrinkMs.CpuMs) / 2;
    const bool reduced = thumbnailMs.CpuMs < line;
    std::printf("decode check, mean of %zu photos (wall / CPU):\n", paths.size());
    auto row = [](const char* what, const Cost& cost) {
        std::printf("  %-38s %6.1f / %5.1f ms\n", what, cost.WallMs, cost.CpuMs);
    };
    row("MakeThumbnailFromFile (the loader's)", thumbnailMs);
    row("the library's thumbnailer alone", thumbnailerMs);
    row("JPEG decode at 1/8 (shrink-on-load)", shrinkMs);
    row("JPEG decode at full size", fullMs);
    std::printf(
        "  thumbnail decoded at reduced size: CPU %.2f of a full decode  (target < %.2f)  %s\n",
        thumbnailMs.CpuMs / fullMs.CpuMs, line / fullMs.CpuMs, Verdict(reduced));
    return 0;
}
