// Cleaning an output folder never deletes the album's own photos or its
// project file, however the folder is named: the folder of the photos, one
// holding it, a sub-folder with photos, a link to any of them.

#include "generation/OutputSafety.h"

#include "album/AlbumProject.h"
#include "imaging/ImagingRuntime.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <vips/vips8>

#include <filesystem>
#include <fstream>
#include <string>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

class OutputSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartImaging());
        base_ = FreshTestFolder("outputsafety");
        for (const char* folder : {"src/Day 2", "src/empty", "out", "project/sub"})
            fs::create_directories(base_ / folder);
        MakePhoto("src/a.jpg");
        MakePhoto("src/Day 2/b.jpg");
        std::ofstream(base_ / "project" / "album.kpj") << "project";
        fs::create_directory_symlink(base_ / "src", base_ / "link-to-src");
        fs::create_directory_symlink(base_ / "project", base_ / "link-to-project");
        album_.ImportFolder(At("src/"), true);
    }
    void TearDown() override { fs::remove_all(base_); }

    void MakePhoto(const std::string& relative) {
        vips::VImage grey = vips::VImage::black(32, 24, vips::VImage::option()->set("bands", 3));
        (grey + 100).cast(VIPS_FORMAT_UCHAR).jpegsave((base_ / relative).c_str());
    }
    std::string At(const std::string& relative) const { return (base_ / relative).string(); }

    fs::path base_;
    AlbumProject album_;
};

struct SafetyCase {
    const char* name;
    const char* folder; // relative to the test's folder
    const char* why;    // part of the refusal; nullptr: may be emptied
};

TEST_F(OutputSafetyTest, FoldersHoldingThePhotosOrTheProjectFileAreRefused) {
    const SafetyCase cases[] = {
        {"the photos' folder", "src/", "the album's own photos"},
        {"holds the photos' folder", "", "the album's own photos"},
        {"a sub-folder with photos", "src/Day 2", "the album's own photos"},
        {"a link to the photos' folder", "link-to-src/", "the album's own photos"},
        {"the photos' folder through dots", "out/../src", "the album's own photos"},
        {"the project file's folder", "project", "the album's project file"},
        {"a link to the project file's folder", "link-to-project/", "the album's project file"},
        {"a folder without photos among them", "src/empty", nullptr},
        {"beside the project file", "project/sub", nullptr},
        {"an output folder of its own", "out/", nullptr},
    };
    const std::string project = At("project/album.kpj");
    for (const SafetyCase& c : cases) {
        std::string refusal = AlbumCleanRefusal(album_, At(c.folder), At("templates/"), project);
        if (!c.why)
            EXPECT_EQ(refusal, "") << c.name;
        else
            EXPECT_NE(refusal.find(c.why), std::string::npos) << c.name << ": " << refusal;
    }
    // Without a project file only the photos count.
    EXPECT_EQ(AlbumCleanRefusal(album_, At("project"), At("templates/"), ""), "");
}

} // namespace
