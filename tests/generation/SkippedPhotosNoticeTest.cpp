// The notice after a run that left photos out: each photo once, with its
// reason, the count right in the singular and the plural, and a long list cut.

#include "generation/SkippedPhotosNotice.h"

#include <gtest/gtest.h>

#include <string>

using namespace kestor;

namespace {

GenerationOutcome Skipping(int count) {
    GenerationOutcome outcome;
    outcome.SkippedPhotos = count;
    for (int i = 0; i < count; ++i)
        outcome.Skipped.push_back({"/p/" + std::to_string(i) + ".jpg", "broken"});
    return outcome;
}

TEST(SkippedPhotosNoticeTest, LinesNameEachPhotoOnce) {
    struct Case {
        SkippedPhoto photo;
        const char* line;
    };
    const Case cases[] = {
        {{"/p/a.jpg", "Cannot read the picture /p/a.jpg: Not a JPEG file"},
         "Cannot read the picture /p/a.jpg: Not a JPEG file"},
        {{"/p/b.jpg", "The image library could not be started"},
         "/p/b.jpg: The image library could not be started"},
        {{"/p/c.jpg", ""}, "/p/c.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SkippedPhotoLine(c.photo), c.line) << c.photo.Path;
}

TEST(SkippedPhotosNoticeTest, CountsAndCutsTheList) {
    EXPECT_EQ(SkippedPhotosNotice(Skipping(0)), "");
    EXPECT_EQ(SkippedPhotosNotice(Skipping(1)),
              "1 photo could not be read and was left out of the album:\n/p/0.jpg: broken");
    EXPECT_EQ(SkippedPhotosNotice(Skipping(2)),
              "2 photos could not be read and were left out of the album:\n/p/0.jpg: broken\n"
              "/p/1.jpg: broken");
    std::string cut = SkippedPhotosNotice(Skipping(14), 3);
    EXPECT_EQ(cut, "14 photos could not be read and were left out of the album:\n/p/0.jpg: broken\n"
                   "/p/1.jpg: broken\n/p/2.jpg: broken\n... and 11 more.");
}

} // namespace
