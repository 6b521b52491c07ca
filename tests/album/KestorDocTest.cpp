#include "album/KestorDoc.h"

#include "album/ThumbnailLoader.h"
#include "imaging/PictureIo.h"
#include "imaging/PictureTransforms.h"

#include "AlbumTestFolder.h"
#include "tests/support/TestPictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class KestorDocTest : public ::testing::Test {
protected:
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
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Photo.JPG", "b.bmp", "scan.tif"}));
    EXPECT_EQ(doc.SelectedIndex(), -1);

    int photo = static_cast<int>(std::find(doc.FileNames().begin(), doc.FileNames().end(),
                                           "Photo.JPG") - doc.FileNames().begin());
    SelectOutcome outcome = doc.SelectImage(photo);
    EXPECT_TRUE(outcome.Changed);
    EXPECT_TRUE(outcome.Decoded);
    EXPECT_TRUE(outcome.InfoRead);
    EXPECT_EQ(doc.GetPicture().Width(), 64);
    EXPECT_EQ(doc.CurrentInfo().Width, 64);
    EXPECT_STREQ(doc.CurrentInfo().FileName, "Photo.JPG");
    EXPECT_FALSE(doc.SelectImage(photo).Changed);  // already selected

    int scan = static_cast<int>(std::find(doc.FileNames().begin(), doc.FileNames().end(),
                                          "scan.tif") - doc.FileNames().begin());
    outcome = doc.SelectImage(scan);  // not a real picture
    EXPECT_TRUE(outcome.Changed);
    EXPECT_FALSE(outcome.Decoded);
    EXPECT_FALSE(doc.HasPicture());

    doc.SetFolder(std::string());  // a virtual item: no pictures, folder kept
    EXPECT_TRUE(doc.FileNames().empty());
    EXPECT_EQ(doc.CurrentFolder(), disk.Path());
}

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
    EXPECT_EQ(doc.SaveCurrentPicture(), SaveOutcome::NoPicture);

    doc.SelectImage(IndexOf(doc, "Photo.JPG"));
    Picture turned = doc.GetPicture();
    ASSERT_EQ(RotateFlip(turned, RotateFlipTurn::RotateRight90), 0);
    doc.SetPicture(turned);
    Picture saved;
    EXPECT_EQ(doc.SaveCurrentPicture(&saved), SaveOutcome::Saved);
    EXPECT_EQ(saved.Width(), 48);
    Picture reread;
    ASSERT_EQ(LoadPicture(disk.Path("Photo.JPG"), reread), 0);
    EXPECT_EQ(reread.Width(), 48);  // a JPEG over Photo.JPG, turned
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
    ASSERT_EQ(RotateFlip(turned, RotateFlipTurn::RotateLeft90), 0);
    doc.SetPicture(turned);
    if (::geteuid() != 0) {  // root writes into read-only folders
        before = FileBytes(disk.Path("Photo.JPG"));
        ::chmod(disk.Path().c_str(), 0500);
        SaveOutcome outcome = doc.SaveCurrentPicture();
        ::chmod(disk.Path().c_str(), 0700);
        EXPECT_EQ(outcome, SaveOutcome::Failed);
        EXPECT_EQ(FileBytes(disk.Path("Photo.JPG")), before);
    }
    // The folder itself is gone: the write cannot succeed, even for root.
    std::filesystem::remove_all(disk.Path());
    EXPECT_EQ(doc.SaveCurrentPicture(), SaveOutcome::Failed);
    EXPECT_EQ(doc.GetPicture().Width(), 48);  // the turn is still on show
}

TEST_F(KestorDocTest, SaveOfAPictureDeletedOnDiskWritesItAgain) {
    CKestorDoc doc;
    doc.SetFolder(disk.Path());
    doc.SelectImage(IndexOf(doc, "Photo.JPG"));
    std::filesystem::remove(disk.Path("Photo.JPG"));
    EXPECT_EQ(doc.SaveCurrentPicture(), SaveOutcome::Saved);
    EXPECT_TRUE(std::filesystem::exists(disk.Path("Photo.JPG")));
}

} // namespace
