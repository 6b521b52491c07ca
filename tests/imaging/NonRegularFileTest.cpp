// Only regular files are pictures: a link to a device or a folder named like a
// picture is refused before anything reads it. A link to /dev/null shows the
// rule without risking a hang (a read from it ends at once); pipes and
// /dev/zero, which would block or feed bytes without end, are run through
// kestor-cli under a time bound in tests/cli.

#include "ImagingTestSupport.h"

#include "imaging/ExifReader.h"
#include "imaging/PictureIo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

using namespace kestor;

namespace imaging_test {
namespace {

struct NonRegularCase {
    const char* name;
    const char* linkTarget; // nullptr: a folder of that name
};

void PrintTo(const NonRegularCase& c, std::ostream* os) {
    *os << c.name;
}

const NonRegularCase kNonRegularCases[] = {
    {"LinkToDevNull", "/dev/null"},
    {"Folder", nullptr},
};

class NonRegularFileTest : public ::testing::TestWithParam<NonRegularCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(StartImaging());
        path_ = folder_.File("photo.jpg");
        if (GetParam().linkTarget)
            std::filesystem::create_symlink(GetParam().linkTarget, path_);
        else
            std::filesystem::create_directory(path_);
    }

    TempFolder folder_;
    std::string path_;
};

TEST_P(NonRegularFileTest, IsNoPictureToTheDecoder) {
    Picture picture;
    EXPECT_FALSE(LoadPicture(path_, picture));
    EXPECT_FALSE(picture.IsValid());
    EXPECT_THROW(OpenImageFile(path_), vips::VError);
}

TEST_P(NonRegularFileTest, LeavesTheInformationRecordUntouched) {
    ImageInfo info{};
    std::strcpy(info.CameraMake, "kept");
    EXPECT_FALSE(ReadImageInfo(path_, nullptr, info));
    EXPECT_STREQ(info.CameraMake, "kept");
}

INSTANTIATE_TEST_SUITE_P(Kinds, NonRegularFileTest, ::testing::ValuesIn(kNonRegularCases),
                         [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace imaging_test
