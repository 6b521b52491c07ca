// Pictures with an embedded colour profile come out in sRGB wherever Kestor
// writes or shows them; a profile that cannot be used leaves the numbers as
// they are instead of failing the picture.

#include "ImagingTestSupport.h"

#include "imaging/ColourProfile.h"
#include "imaging/ImageOps.h"

#include <functional>
#include <string>

using namespace kestor;

using namespace imaging_test;

namespace {

// The per-band means of an image, as one number per band.
std::vector<double> BandMeans(const VImage& image) {
    std::vector<double> means;
    for (int band = 0; band < 3; ++band)
        means.push_back(image[band].avg());
    return means;
}

double LargestMeanDifference(const VImage& a, const VImage& b) {
    const std::vector<double> ma = BandMeans(a);
    const std::vector<double> mb = BandMeans(b);
    double largest = 0.0;
    for (int band = 0; band < 3; ++band)
        largest = std::max(largest, std::abs(ma[band] - mb[band]));
    return largest;
}

// Saturated colours, where wide gamuts differ most from sRGB.
VImage Colourful(int width, int height) {
    const VImage photo = PhotoLike(width, height);
    return photo.insert(Solid(width / 3, height / 3, {230, 30, 40}), 0, 0)
        .insert(Solid(width / 3, height / 3, {20, 200, 60}), width / 3, 0)
        .copy_memory();
}

VImage WithProfileBytes(const VImage& image, const std::string& bytes) {
    VImage tagged = image.copy();
    vips_image_set_blob_copy(tagged.get_image(), VIPS_META_ICC_NAME, bytes.data(), bytes.size());
    return tagged;
}

std::string ProfileOf(const VImage& image) {
    size_t size = 0;
    const auto* data = static_cast<const char*>(image.get_blob(VIPS_META_ICC_NAME, &size));
    return std::string(data, size);
}

// The ways a picture file reaches the user: shown, listed, written.
struct Reader {
    const char* name;
    std::function<VImage(const std::string& path, const TempFolder& folder)> read;
};

const Reader kReaders[] = {
    {"loaded",
     [](const std::string& path, const TempFolder&) {
         Picture picture;
         EXPECT_TRUE(LoadPicture(path, picture));
         return picture.Image;
     }},
    {"main image",
     [](const std::string& path, const TempFolder& folder) {
         MainImageRequest main;
         main.BoxWidth = main.BoxHeight = 100;
         main.OutputPath = folder.File("main.jpg");
         main.Quality = 95u;
         ThumbnailRequest thumb;
         thumb.BoxWidth = thumb.BoxHeight = 40;
         thumb.OutputPath = folder.File("thumb.jpg");
         WrittenSizes sizes;
         EXPECT_TRUE(WriteMainAndThumbnail(path, main, thumb, sizes));
         const VImage written = ReadPixels(main.OutputPath);
         EXPECT_EQ(written.get_typeof(VIPS_META_ICC_NAME), 0u) << "output must be plain sRGB";
         return written;
     }},
    {"list thumbnail",
     [](const std::string& path, const TempFolder&) {
         Picture thumbnail;
         EXPECT_TRUE(MakeThumbnailFromFile(path, thumbnail));
         return thumbnail.Image;
     }},
};

class ColourProfiles : public ::testing::Test {
protected:
    void SetUp() override { StartLibrary(); }

    // What each reader makes of the sRGB original, to compare with.
    VImage Reference(const Reader& reader, const VImage& original) {
        const std::string path = folder.File("reference.jpg");
        original.jpegsave(path.c_str(), VImage::option()->set("Q", 95));
        return reader.read(path, folder).copy_memory();
    }

    TempFolder folder;
};

} // namespace

TEST_F(ColourProfiles, WideGamutAndCmykPhotosComeOutAsTheirSrgbOriginal) {
    const VImage original = Colourful(150, 100);
    const struct {
        const char* profile;
        const char* format;
        double tolerance; // mean levels per band
    } cases[] = {
        {"p3", "jpg", 2.0},
        {"p3", "png", 1.5},
        // The list thumbnail is reduced before the conversion, which shifts
        // the mean a little where CMYK meets the noise.
        {"cmyk", "jpg", 4.0},
    };
    for (const auto& c : cases) {
        const VImage converted = original.icc_transform(
            c.profile, VImage::option()->set("input_profile", "srgb")->set("depth", 8));
        ASSERT_NE(converted.get_typeof(VIPS_META_ICC_NAME), 0u);
        const std::string path = folder.File(std::string("wide.") + c.format);
        converted.write_to_file(path.c_str());
        // The numbers alone are far from the original: only the profile
        // brings them back.
        if (std::string(c.profile) == "p3") {
            EXPECT_GT(LargestMeanDifference(converted, original), 2 * c.tolerance);
        }
        // CMYK cannot hold the original's brightest colours; what comes
        // back is what the profile holds.
        const VImage expected =
            std::string(c.profile) == "cmyk"
                ? VImage::new_from_file(path.c_str())
                      .icc_transform("srgb", VImage::option()->set("embedded", true))
                      .copy_memory()
                : original;
        for (const Reader& reader : kReaders) {
            SCOPED_TRACE(std::string(c.profile) + " " + c.format + ", " + reader.name);
            const VImage result = reader.read(path, folder).copy_memory();
            ASSERT_EQ(result.bands(), 3);
            EXPECT_LT(LargestMeanDifference(result, Reference(reader, expected)), c.tolerance);
        }
    }
}

TEST_F(ColourProfiles, AProfileThatCannotBeUsedLeavesTheNumbersAsTheyAre) {
    const VImage original = Colourful(150, 100);
    const VImage cmyk = original.icc_transform(
        "cmyk", VImage::option()->set("input_profile", "srgb")->set("depth", 8));
    const struct {
        const char* name;
        std::string profile;
    } cases[] = {
        {"garbage", std::string(400, '\x5a')},
        {"cut short", ProfileOf(cmyk).substr(0, 200)},
        {"a CMYK profile on RGB pixels", ProfileOf(cmyk)},
        {"empty header", std::string(128, '\0')},
    };
    for (const auto& c : cases) {
        const std::string path = folder.File("bad-profile.jpg");
        WithProfileBytes(original, c.profile)
            .jpegsave(path.c_str(), VImage::option()->set("Q", 95));
        for (const Reader& reader : kReaders) {
            SCOPED_TRACE(std::string(c.name) + ", " + reader.name);
            const VImage result = reader.read(path, folder).copy_memory();
            ASSERT_EQ(result.bands(), 3);
            EXPECT_LT(LargestMeanDifference(result, Reference(reader, original)), 1.5);
        }
    }
}

TEST_F(ColourProfiles, PicturesWithoutAProfileAreLeftAlone) {
    const VImage original = Colourful(60, 40);
    EXPECT_FALSE(HasColourProfile(original));
    const VImage same = ProfileToSrgb(original);
    EXPECT_EQ(same.get_image(), original.get_image());
}
