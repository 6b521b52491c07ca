// Measures the album generation's per-photo image work: the main image (1024
// box, quality 75, watermark) and the thumbnail (160 box) of 12-megapixel
// photos, single-threaded, against vipsthumbnail making the same two outputs in
// two passes. Prints ms per photo, peak RSS, and the main image's PSNR against
// a Lanczos reduction of the full-resolution decode.
//
//   imaging_bench [--photos N] [--rounds R] [--work DIR] [--sweep]
//
// The pipeline runs in a child process of its own (this program with
// --pipeline) so its peak RSS is not mixed with the photo making and the
// reference decodes done here.

#include "imaging/ImageOps.h"
#include "imaging/Resampling.h"

#include <vips/vips8>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kestor;

extern char** environ;

using vips::VImage;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPhotoWidth = 4000; // 12 megapixels, 4:3
constexpr int kPhotoHeight = 3000;
constexpr int kMainBox = 1024;
constexpr unsigned kMainQuality = 75;
constexpr int kThumbBox = 160;
constexpr char kWatermark[] = "(c) 2024 Kestor Photo Album";

constexpr double kTargetRatio = 0.65;
constexpr double kTargetPsnr = 48.0;
constexpr double kTargetRssMb = 120.0;

struct Options {
    int photos = 6;
    int rounds = 3;
    std::string work;
    bool sweep = false;
};

struct PipelineRun {
    double msPerPhoto = 0;
    double firstPhotoMs = 0;
    double rssAfterFirstMb = 0;
    double rssPeakMb = 0;
};

double Milliseconds(Clock::duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
}

// The peak resident set of this process image. Not getrusage's ru_maxrss:
// that survives exec, so a spawned child would report its parent's peak.
double PeakRssMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

std::string PhotoPath(const std::string& work, int index) {
    return work + "/photo" + std::to_string(index) + ".jpg";
}

// ------------------------------------------------------------ photo making

VImage Smooth(int width, int height, int cell, double sigma, int seed) {
    return VImage::gaussnoise(width / cell + 2, height / cell + 2,
                              VImage::option()->set("sigma", sigma)->set("seed", seed))
        .resize(cell, VImage::option()->set("kernel", VIPS_KERNEL_CUBIC))
        .extract_area(cell, cell, width, height);
}

// Daylight-like colour fields, textures at several scales, hard-edged
// objects and sensor noise: what a camera JPEG holds, as far as scaling and
// JPEG coding care.
VImage PhotoLike(int width, int height, int seed) {
    const VImage xy = VImage::xyz(width, height);
    const VImage sky = xy[1] * (-90.0 / height) + 170.0;
    VImage rgb = (sky + Smooth(width, height, 200, 30.0, seed) - 128.0)
                     .bandjoin(sky * 0.9 + Smooth(width, height, 150, 30.0, seed + 1) - 128.0)
                     .bandjoin(sky * 1.1 + Smooth(width, height, 250, 30.0, seed + 2) - 128.0);
    rgb = rgb + (Smooth(width, height, 12, 25.0, seed + 3) - 128.0); // foliage, fabric
    rgb = rgb + (Smooth(width, height, 3, 12.0, seed + 4) - 128.0);  // fine texture
    for (int i = 0; i < 6; ++i) {
        const double cx = width * (0.1 + 0.15 * i);
        const double cy = height * (0.3 + 0.08 * ((i * 7 + seed) % 6));
        const double r = height * (0.05 + 0.02 * (i % 3));
        const VImage disc = ((xy[0] - cx).pow(2) + (xy[1] - cy).pow(2)) < r * r;
        rgb = disc.ifthenelse(rgb * 0.5 + std::vector<double>{40.0 * i, 200.0 - 30 * i, 90}, rgb);
    }
    const VImage pole = (xy[0] > width * 0.62) & (xy[0] < width * 0.635);
    rgb = pole.ifthenelse(rgb * 0.2, rgb);
    const VImage noise = VImage::gaussnoise(
        width, height, VImage::option()->set("sigma", 3.0)->set("seed", seed + 5));
    return (rgb + (noise - 128.0))
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

void MakePhotos(const Options& options) {
    vips_concurrency_set(2); // making the photos is not what is measured
    for (int i = 0; i < options.photos; ++i) {
        const std::string path = PhotoPath(options.work, i);
        if (std::filesystem::exists(path)) continue;
        // Tagged 72 dpi, as most cameras do; the watermark's size follows it.
        WithResolution(PhotoLike(kPhotoWidth, kPhotoHeight, 17 * i + 1), 72.0, 72.0)
            .jpegsave(path.c_str(), VImage::option()->set("Q", 92));
    }
    vips_concurrency_set(1);
}

// ----------------------------------------------------------- the pipeline

bool RunOnePhoto(const std::string& work, int index, WrittenSizes& sizes) {
    MainImageRequest main;
    main.BoxWidth = main.BoxHeight = kMainBox;
    main.Quality = kMainQuality;
    main.Watermark = kWatermark;
    main.OutputPath = work + "/out/main" + std::to_string(index) + ".jpg";
    ThumbnailRequest thumb;
    thumb.BoxWidth = thumb.BoxHeight = kThumbBox;
    thumb.OutputPath = work + "/out/thumb" + std::to_string(index) + ".jpg";
    return WriteMainAndThumbnail(PhotoPath(work, index), main, thumb, sizes).IsOk();
}

// The child's side: every photo once, timed, then the figures on stdout.
int RunPipeline(const std::string& work, int photos) {
    std::filesystem::create_directories(work + "/out");
    WrittenSizes sizes;
    const auto coldStart = Clock::now();
    if (!RunOnePhoto(work, 0, sizes)) return 1; // also loads fonts, starts the library
    const double firstMs = Milliseconds(Clock::now() - coldStart);
    const double rssAfterFirst = PeakRssMb();

    const auto start = Clock::now();
    for (int i = 0; i < photos; ++i)
        if (!RunOnePhoto(work, i, sizes)) return 1;
    const double msPerPhoto = Milliseconds(Clock::now() - start) / photos;
    std::printf("%f %f %f %f\n", msPerPhoto, firstMs, rssAfterFirst, PeakRssMb());
    return 0;
}

// --------------------------------------------------------- child processes

int Spawn(const std::vector<std::string>& arguments, const std::string& stdoutPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool MeasurePipeline(const Options& options, PipelineRun& run) {
    const std::string report = options.work + "/pipeline.txt";
    const std::vector<std::string> arguments = {"/proc/self/exe", "--pipeline", options.work,
                                                std::to_string(options.photos)};
    if (Spawn(arguments, report) != 0) return false;
    std::ifstream in(report);
    return static_cast<bool>(in >> run.msPerPhoto >> run.firstPhotoMs >> run.rssAfterFirstMb >>
                             run.rssPeakMb);
}

// vipsthumbnail as a user would run it for an album: one pass per output size
// over all photos, one library thread.
double MeasureVipsthumbnail(const Options& options) {
    std::filesystem::create_directories(options.work + "/vt");
    std::vector<std::string> photos;
    for (int i = 0; i < options.photos; ++i)
        photos.push_back(PhotoPath(options.work, i));
    const auto pass = [&](int box, const std::string& output) {
        std::vector<std::string> arguments = {
            "vipsthumbnail", "--vips-concurrency=1", "-s", std::to_string(box), "-o", output};
        arguments.insert(arguments.end(), photos.begin(), photos.end());
        return Spawn(arguments, "/dev/null") == 0;
    };
    const auto start = Clock::now();
    if (!pass(kMainBox, options.work + "/vt/%s_main.jpg[Q=75,strip]")) return -1;
    if (!pass(kThumbBox, options.work + "/vt/%s_thumb.jpg[strip]")) return -1;
    return Milliseconds(Clock::now() - start) / options.photos;
}

// ------------------------------------------------------------------ quality

double Psnr(const VImage& a, const VImage& b) {
    const VImage difference = a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT);
    const double meanSquare = (difference * difference).avg();
    return meanSquare == 0.0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / meanSquare);
}

// The reference: the whole photo decoded at full resolution and reduced with
// Lanczos 3 alone (no block pre-shrink) to the same size.
VImage LanczosReference(const std::string& path, int width, int height) {
    const VImage full = AsOpaqueRgb(VImage::new_from_file(path.c_str()));
    return full
        .resize(static_cast<double>(width) / full.width(),
                VImage::option()
                    ->set("vscale", static_cast<double>(height) / full.height())
                    ->set("kernel", VIPS_KERNEL_LANCZOS3)
                    ->set("gap", 0.0))
        .copy_memory();
}

// The main image's scaling quality: the reduced image, before the watermark
// and the JPEG coding that are the same for any scaler.
double MainImagePsnr(const Options& options, int index) {
    WrittenSizes sizes;
    if (!RunOnePhoto(options.work, index, sizes)) return 0;
    const VImage reference =
        LanczosReference(PhotoPath(options.work, index), sizes.MainWidth, sizes.MainHeight);
    return Psnr(sizes.Reduced.Image, reference);
}

// How the JPEG shrink-on-load factor trades quality: PSNR of shrink + Lanczos
// against the full-resolution reference, by source pixels per output pixel.
void SweepShrink(const Options& options) {
    std::printf("\nshrink-on-load sweep (main image %d box):\n", kMainBox);
    std::printf("  %-12s %7s %9s %8s\n", "photo", "shrink", "src/out", "PSNR dB");
    const std::pair<int, int> sizes[] = {{4000, 3000}, {6000, 4000}, {3264, 2448}};
    for (const auto& [width, height] : sizes) {
        const std::string path = options.work + "/sweep.jpg";
        vips_concurrency_set(2);
        PhotoLike(width, height, 99).jpegsave(path.c_str(), VImage::option()->set("Q", 92));
        vips_concurrency_set(1);
        const FitResult fit = FitRect(width, height, kMainBox, kMainBox);
        const VImage reference = LanczosReference(path, fit.Width(), fit.Height());
        for (const int shrink : {1, 2, 4}) {
            const VImage decoded = AsOpaqueRgb(
                VImage::new_from_file(path.c_str(), VImage::option()->set("shrink", shrink)));
            const VImage reduced = ResizeExactly(decoded, fit.Width(), fit.Height());
            std::printf("  %5dx%-6d %7d %9.2f %8.2f%s\n", width, height, shrink,
                        static_cast<double>(decoded.width()) / fit.Width(),
                        Psnr(reduced, reference),
                        ChooseJpegShrink(width, height, false, fit.Width(), fit.Height()) == shrink
                            ? "  <- chosen"
                            : "");
        }
    }
}

// ------------------------------------------------------------------- main

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool hasValue = i + 1 < argc;
        if (argument == "--photos" && hasValue)
            options.photos = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--rounds" && hasValue)
            options.rounds = std::max(1, std::atoi(argv[++i]));
        else if (argument == "--work" && hasValue)
            options.work = argv[++i];
        else if (argument == "--sweep")
            options.sweep = true;
        else
            return false;
    }
    return true;
}

std::string MakeWorkFolder() {
    char pattern[] = "/tmp/kestor-imaging-bench-XXXXXX";
    const char* made = mkdtemp(pattern);
    return made ? made : "";
}

const char* Verdict(bool met) {
    return met ? "ok" : "MISSED";
}

int RunBenchmark(const Options& options) {
    std::printf("making %d photo-like %dx%d JPEGs in %s ...\n", options.photos, kPhotoWidth,
                kPhotoHeight, options.work.c_str());
    MakePhotos(options);
    std::printf("photo file size: %.1f MB\n",
                std::filesystem::file_size(PhotoPath(options.work, 0)) / 1e6);

    PipelineRun best;
    best.msPerPhoto = 1e300;
    double bestVips = 1e300;
    for (int round = 0; round < options.rounds; ++round) {
        PipelineRun run;
        if (!MeasurePipeline(options, run)) {
            std::fprintf(stderr, "pipeline run failed\n");
            return 1;
        }
        const double vipsMs = MeasureVipsthumbnail(options);
        if (vipsMs < 0) {
            std::fprintf(stderr, "vipsthumbnail failed (libvips-tools installed?)\n");
            return 1;
        }
        std::printf("round %d: kestor %.1f ms/photo, vipsthumbnail %.1f ms/photo\n", round + 1,
                    run.msPerPhoto, vipsMs);
        if (run.msPerPhoto < best.msPerPhoto) best = run;
        bestVips = std::min(bestVips, vipsMs);
    }

    double worstPsnr = 1e300;
    for (int i = 0; i < std::min(options.photos, 3); ++i)
        worstPsnr = std::min(worstPsnr, MainImagePsnr(options, i));

    const double ratio = best.msPerPhoto / bestVips;
    std::printf("\nbest of %d rounds, %d photos, single-threaded:\n", options.rounds,
                options.photos);
    std::printf("  kestor main+thumbnail   %8.1f ms/photo (first photo, cold: %.1f ms)\n",
                best.msPerPhoto, best.firstPhotoMs);
    std::printf("  vipsthumbnail, 2 passes %8.1f ms/photo\n", bestVips);
    std::printf("  ratio                   %8.2f   target <= %.2f  %s\n", ratio, kTargetRatio,
                Verdict(ratio <= kTargetRatio));
    std::printf("  main image PSNR (worst) %8.2f dB target >= %.0f  %s\n", worstPsnr, kTargetPsnr,
                Verdict(worstPsnr >= kTargetPsnr));
    std::printf(
        "  peak RSS                %8.1f MB (after the first photo %.1f MB) target < %.0f  %s\n",
        best.rssPeakMb, best.rssAfterFirstMb, kTargetRssMb, Verdict(best.rssPeakMb < kTargetRssMb));
    if (options.sweep) SweepShrink(options);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (!StartImaging()) return 1;
    if (argc == 4 && std::string(argv[1]) == "--pipeline")
        return RunPipeline(argv[2], std::max(1, std::atoi(argv[3])));

    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--photos N] [--rounds R] [--work DIR] [--sweep]\n",
                     argv[0]);
        return 2;
    }
    const bool ownFolder = options.work.empty();
    if (ownFolder) options.work = MakeWorkFolder();
    if (options.work.empty()) return 1;
    std::filesystem::create_directories(options.work);
    const int result = RunBenchmark(options);
    if (ownFolder) std::filesystem::remove_all(options.work);
    return result;
}
