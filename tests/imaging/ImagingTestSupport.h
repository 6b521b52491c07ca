#pragma once
// Pictures and checks shared by the imaging tests. Test pictures are made
// here with libvips, small so the tests stay fast.

#include "imaging/ImagingRuntime.h"
#include "imaging/Picture.h"

#include "tests/support/FileBytes.h"

#include <gtest/gtest.h>
#include <vips/vips8>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kestor;

namespace imaging_test {

using vips::VImage;

// A fresh folder under the temporary folder, removed with everything in it.
class TempFolder {
public:
    TempFolder() {
        static int counter = 0;
        path_ = std::filesystem::temp_directory_path() /
                ("kestor-imaging-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string Path() const { return path_.string() + "/"; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

inline void StartLibrary() {
    ASSERT_TRUE(StartImaging());
}

// A uniform 8-bit RGB image.
inline VImage Solid(int width, int height, std::vector<double> rgb) {
    return (VImage::black(width, height) + rgb)
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
}

// Something like a photo: smooth colour gradients, a few hard-edged shapes and
// a little sensor noise, so JPEG and the scalers behave as they do on photos.
inline VImage PhotoLike(int width, int height) {
    const VImage xy = VImage::xyz(width, height);
    const VImage x = xy[0] * (255.0 / width);
    const VImage y = xy[1] * (255.0 / height);
    VImage rgb = x.bandjoin(y).bandjoin((x + y) * 0.5);
    const VImage inDisc = ((xy[0] - width * 0.4).pow(2) + (xy[1] - height * 0.5).pow(2)) <
                          std::pow(std::min(width, height) * 0.2, 2);
    rgb = inDisc.ifthenelse(std::vector<double>{220, 60, 40}, rgb);
    const VImage inBar = (xy[0] > width * 0.7) & (xy[0] < width * 0.75);
    rgb = inBar.ifthenelse(std::vector<double>{20, 20, 90}, rgb);
    const VImage noise = VImage::gaussnoise(width, height, VImage::option()->set("sigma", 6.0));
    return (rgb + (noise - 128))
        .cast(VIPS_FORMAT_UCHAR)
        .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB))
        .copy_memory();
}

inline Picture MakePicture(const VImage& image, double dpi = 96.0) {
    Picture picture;
    picture.Image = image;
    picture.XResolution = dpi;
    picture.YResolution = dpi;
    return picture;
}

// The decoded pixels of a file, fully read (no file handle kept open).
inline VImage ReadPixels(const std::string& path) {
    return VImage::new_from_file(path.c_str()).copy_memory();
}

inline std::vector<double> PixelAt(const VImage& image, int x, int y) {
    return image.getpoint(x, y);
}

inline double Psnr(const VImage& a, const VImage& b) {
    const VImage difference = a.cast(VIPS_FORMAT_FLOAT) - b.cast(VIPS_FORMAT_FLOAT);
    const double meanSquare = (difference * difference).avg();
    if (meanSquare == 0.0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / meanSquare);
}

} // namespace imaging_test
