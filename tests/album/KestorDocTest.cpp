/*
 * Tests CKestorDoc: listing a folder's pictures, decoding a selection and reading its info,
 * restarting an attached ThumbnailLoader on a folder change, and saving the shown picture over its
 * file in the file's own format. The fixture writes two real pictures, a .tif holding text, a text
 * file and a folder named like a JPEG. The save tests check each SaveOutcome against what is on
 * disk. The phone-photo test uses exiftool and libvips to check that an oriented photo is saved
 * upright and keeps its metadata and colour profile.
 */
#include "album/KestorDoc.h"

#include "album/ThumbnailLoader.h"
#include "imaging/PictureIo.h"
#include "imaging/PictureTransforms.h"

#include "AlbumTestFolder.h"
#include "tests/support/ShellCommand.h"
#include "tests/support/TestPictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestor;

namespace {

// Reads the whole file in binary so bytes compare exactly.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class KestorDocTest : public ::testing::Test {
protected:
    // scan.tif has a picture extension but only text inside, and sub.jpg is a folder; neither
    // decodes as a picture.
    void SetUp() override {
        ASSERT_TRUE(WriteTestPicture(disk.Path("Photo.JPG"), 64, 48));
        ASSERT_TRUE(WriteTestPicture(disk.Path("b.bmp"), 30, 20, "image/bmp"));
        disk.File("scan.tif");
        disk.File("notes.txt");
        disk.Folder("sub.jpg");
    }
    AlbumTestFolder disk{"kestordoc"};
};

TEST_F(KestorDocTest, SetFolderListsPicturesAndSelectionDecodesAndReadsInfo) {
    CKestorDoc doc;
    doc.SetFolder(disk.Path());
    std::vector<std::string> names = doc.FileNames();
    // Sorted here because this test does not fix the listing order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Photo.JPG", "b.bmp", "scan.tif"}));
    EXPECT_EQ(doc.SelectedIndex(), -1);

    // The index is looked up by name because the listing order is not fixed.
    int photo =
        static_cast<int>(std::find(doc.FileNames().begin(), doc.FileNames().end(), "Photo.JPG") -
                         doc.FileNames().begin());
    // Changed, Decoded and InfoRead each report a separate step of the selection.
    SelectOutcome outcome = doc.SelectImage(photo);
    EXPECT_TRUE(outcome.Changed);
    EXPECT_TRUE(outcome.Decoded);
    EXPECT_TRUE(outcome.InfoRead);
    EXPECT_EQ(doc.GetPicture().Width(), 64);
    EXPECT_EQ(doc.CurrentInfo().Width, 64);
    EXPECT_STREQ(doc.CurrentInfo().FileName, "Photo.JPG");
    EXPECT_FALSE(doc.SelectImage(photo).Changed); // already selected

    int scan =
        static_cast<int>(std::find(doc.FileNames().begin(), doc.FileNames().end(), "scan.tif") -
                         doc.FileNames().begin());
    // The selection changes but decoding fails, and the earlier picture is no longer held.
    outcome = doc.SelectImage(scan); // not a real picture
    EXPECT_TRUE(outcome.Changed);
    EXPECT_FALSE(outcome.Decoded);
    EXPECT_FALSE(doc.HasPicture());

    doc.SetFolder(std::string()); // a virtual item: no pictures, folder kept
    EXPECT_TRUE(doc.FileNames().empty());
    EXPECT_EQ(doc.CurrentFolder(), disk.Path());
}

// The loader calls back on its own thread, so rows is guarded by a mutex. CurrentLoad counts the
// restarts: two SetFolder calls give 2.
TEST_F(KestorDocTest, SetFolderRestartsTheAttachedLoaderWithTheNewNames) {
    std::mutex mutex;
    std::vector<std::string> rows;
    ThumbnailLoaderCallbacks callbacks;
    callbacks.RowInserted = [&](uint64_t, size_t, const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        rows.push_back(name);
    };
    ThumbnailLoader loader(callbacks);
    CKestorDoc doc;
    doc.AttachLoader(&loader);
    doc.SetFolder(disk.Path());
    // Waiting here ensures no callback is still running before the next load starts or rows is
    // read.
    loader.CancelAndWait();
    doc.SetFolder(disk.Path("sub.jpg"));
    loader.CancelAndWait();
    EXPECT_EQ(loader.CurrentLoad(), 2u);
    std::lock_guard<std::mutex> lock(mutex);
    for (const std::string& row : rows)
        EXPECT_NE(row, "notes.txt");
}

int IndexOf(const CKestorDoc& doc, const std::string& name) {
    auto found = std::find(doc.FileNames().begin(), doc.FileNames().end(), name);
    return static_cast<int>(found - doc.FileNames().begin());
}

TEST_F(KestorDocTest, SaveWritesTheTurnedPictureByTheFilesOwnType) {
    CKestorDoc doc;
    doc.SetFolder(disk.Path());
    // With nothing selected there is nothing to save.
    EXPECT_EQ(doc.SaveCurrentPicture(), SaveOutcome::NoPicture);

    doc.SelectImage(IndexOf(doc, "Photo.JPG"));
    Picture turned = doc.GetPicture();
    ASSERT_TRUE(RotateFlip(turned, RotateFlipTurn::RotateRight90));
    doc.SetPicture(turned);
    Picture saved;
    // Turning the 64x48 picture right gives 48x64, and the picture written is reported through
    // saved.
    EXPECT_EQ(doc.SaveCurrentPicture(&saved), SaveOutcome::Saved);
    EXPECT_EQ(saved.Width(), 48);
    Picture reread;
    ASSERT_TRUE(LoadPicture(disk.Path("Photo.JPG"), reread));
    EXPECT_EQ(reread.Width(), 48); // a JPEG over Photo.JPG, turned
    EXPECT_EQ(reread.Height(), 64);
    EXPECT_EQ(FileBytes(disk.Path("Photo.JPG")).substr(0, 2), "\xFF\xD8");

    doc.SelectImage(IndexOf(doc, "b.bmp"));
    EXPECT_EQ(doc.SaveCurrentPicture(), SaveOutcome::Saved);
    EXPECT_EQ(FileBytes(disk.Path("b.bmp")).substr(0, 2), "BM");
}

TEST_F(KestorDocTest, SaveOfAnUnwritableTypeOrFileChangesNothingAndSaysSo) {
    CKestorDoc doc;
    doc.SetFolder(disk.Path());
    // A .tif has no encoder: nothing is written.
    ASSERT_TRUE(WriteTestPicture(disk.Path("scan.tif"), 10, 10, "image/jpeg"));
    doc.SelectImage(IndexOf(doc, "scan.tif"));
    std::string before = FileBytes(disk.Path("scan.tif"));
    EXPECT_EQ(doc.SaveCurrentPicture(), SaveOutcome::NoEncoder);
    EXPECT_EQ(FileBytes(disk.Path("scan.tif")), before);

    doc.SelectImage(IndexOf(doc, "Photo.JPG"));
    Picture turned = doc.GetPicture();
    ASSERT_TRUE(RotateFlip(turned, RotateFlipTurn::RotateLeft90));
    doc.SetPicture(turned);
    if (::geteuid() != 0) { // root writes into read-only folders
        // The folder is made read-only (0500) for the save, then set back to 0700 so the scratch
        // folder can be removed.
        before = FileBytes(disk.Path("Photo.JPG"));
        ::chmod(disk.Path().c_str(), 0500);
        SaveOutcome outcome = doc.SaveCurrentPicture();
        ::chmod(disk.Path().c_str(), 0700);
        EXPECT_EQ(outcome, SaveOutcome::Failed);
        // The failed save leaves the old file untouched.
        EXPECT_EQ(FileBytes(disk.Path("Photo.JPG")), before);
    }
    // The folder itself is gone: the write cannot succeed, even for root.
    std::filesystem::remove_all(disk.Path());
    EXPECT_EQ(doc.SaveCurrentPicture(), SaveOutcome::Failed);
    // A failed save keeps the picture in memory: a left turn of 64x48 is 48 wide.
    EXPECT_EQ(doc.GetPicture().Width(), 48); // the turn is still on show
}

// The doc still holds the decoded picture, so saving writes the file anew.
TEST_F(KestorDocTest, SaveOfAPictureDeletedOnDiskWritesItAgain) {
    CKestorDoc doc;
    doc.SetFolder(disk.Path());
    doc.SelectImage(IndexOf(doc, "Photo.JPG"));
    std::filesystem::remove(disk.Path("Photo.JPG"));
    EXPECT_EQ(doc.SaveCurrentPicture(), SaveOutcome::Saved);
    EXPECT_TRUE(std::filesystem::exists(disk.Path("Photo.JPG")));
}

// exiftool's reading of one tag, numbers as numbers; empty when absent.
std::string ExiftoolTag(const std::string& path, const std::string& tag) {
    // -s3 prints only the value and -n keeps numbers raw; the output ends in a newline, hence the
    // "\n" in the expectations.
    return RunCommand("exiftool -s3 -n -" + tag + " " + ShellQuoted(path)).output;
}

// A phone's portrait photo: landscape pixels (a red block in the stored top
// left corner, which stands top right), orientation 6, camera data, a Display
// P3 profile, a comment and the camera's unturned preview.
bool WritePhonePhoto(const std::string& path, const std::string& previewPath) {
    using vips::VImage;
    // Imaging must be started before any libvips call.
    if (!StartImaging()) return false;
    // A 64x48 blue-toned picture with a 32x24 red block pasted at its top left, tagged as sRGB.
    const VImage stored =
        (VImage::black(64, 48) + std::vector<double>{40, 120, 200})
            .cast(VIPS_FORMAT_UCHAR)
            .insert(
                (VImage::black(32, 24) + std::vector<double>{230, 20, 20}).cast(VIPS_FORMAT_UCHAR),
                0, 0)
            .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
    // The photo is converted into a P3 profile at 8 bits and saved at quality 95; the preview is
    // saved stripped, unconverted.
    stored.icc_transform("p3", VImage::option()->set("input_profile", "srgb")->set("depth", 8))
        .jpegsave(path.c_str(), VImage::option()->set("Q", 95));
    stored.jpegsave(previewPath.c_str(), VImage::option()->set("strip", true));
    // exiftool writes the tags and embeds the preview in place; the result is true only when it
    // exits with status 0.
    return RunCommand("exiftool -q -q -overwrite_original -n -Orientation=6 -Make=Kestor "
                      "-Model='Test Phone' -DateTimeOriginal='2026:05:01 10:20:30' "
                      "-Comment='At the lake' " +
                      ShellQuoted("-ThumbnailImage<=" + previewPath) + " " + ShellQuoted(path))
               .status == 0;
}

TEST_F(KestorDocTest, SavingATurnedPhotoWritesItUprightAndKeepsItsCameraData) {
    const std::string path = disk.Path("Phone.jpg");
    ASSERT_TRUE(WritePhonePhoto(path, disk.Path("preview.bin"))) << "exiftool is needed";
    ASSERT_EQ(ExiftoolTag(path, "Orientation"), "6\n");
    CKestorDoc doc;
    doc.SetFolder(disk.Path());
    doc.SelectImage(IndexOf(doc, "Phone.jpg"));
    const Picture shown = doc.GetPicture();
    // Orientation 6 turns the stored 64x48 into 48x64 on screen.
    ASSERT_EQ(shown.Width(), 48); // upright on screen
    ASSERT_EQ(shown.Height(), 64);
    // The red block now stands at the top right and blue fills the bottom; both colours are kept
    // for comparison after saving.
    const std::vector<double> red = shown.Image.getpoint(36, 16);
    const std::vector<double> blue = shown.Image.getpoint(24, 59);
    EXPECT_GT(red[0], 200);
    EXPECT_GT(blue[2], 180);
    const std::string profile = ExiftoolTag(path, "ProfileDescription");
    // The profile description is kept to check that saving preserves it.
    ASSERT_FALSE(profile.empty());

    // Saved as shown, then once more after a turn in the preview.
    const struct {
        const char* what;
        bool turnLeft;
        int width, height;
        // Pixel where the red block is expected after this step.
        int redX, redY; // where the red corner block stands
    } steps[] = {
        {"as shown", false, 48, 64, 36, 16},
        {"turned left", true, 64, 48, 16, 11},
    };
    // The first step saves the shown picture. The second turns that upright picture left, which
    // moves the top-right red block to the top left of a 64x48 picture, sampled at (16, 11).
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.turnLeft) {
            Picture turned = doc.GetPicture();
            ASSERT_TRUE(RotateFlip(turned, RotateFlipTurn::RotateLeft90));
            doc.SetPicture(turned);
        }
        ASSERT_EQ(doc.SaveCurrentPicture(), SaveOutcome::Saved);

        // The pixels are written upright, so orientation goes back to 1.
        EXPECT_EQ(ExiftoolTag(path, "Orientation"), "1\n");
        EXPECT_EQ(ExiftoolTag(path, "Make"), "Kestor\n");
        EXPECT_EQ(ExiftoolTag(path, "Model"), "Test Phone\n");
        EXPECT_EQ(ExiftoolTag(path, "DateTimeOriginal"), "2026:05:01 10:20:30\n");
        EXPECT_EQ(ExiftoolTag(path, "Comment"), "At the lake\n");
        EXPECT_EQ(ExiftoolTag(path, "ProfileDescription"), profile);
        // The camera's preview showed the photo before the turn: gone.
        EXPECT_EQ(ExiftoolTag(path, "ThumbnailLength"), "");

        Picture reread;
        ASSERT_TRUE(LoadPicture(path, reread));
        // The size on disk must match the shown picture.
        EXPECT_EQ(reread.Width(), step.width);
        EXPECT_EQ(reread.Height(), step.height);
        // Colours as shown before: written back in the photo's own profile.
        const std::vector<double> redNow = reread.Image.getpoint(step.redX, step.redY);
        // Blue is sampled in the bottom middle, 5 rows up from the edge.
        const std::vector<double> blueNow = reread.Image.getpoint(step.width / 2, step.height - 5);
        for (int band = 0; band < 3; ++band) {
            // A tolerance of 8 allows for JPEG loss and the round trip through the profile.
            EXPECT_NEAR(redNow[band], red[band], 8) << "red, band " << band;
            EXPECT_NEAR(blueNow[band], blue[band], 8) << "blue, band " << band;
        }
    }
}

} // namespace
