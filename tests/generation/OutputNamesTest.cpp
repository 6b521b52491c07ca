/*
 * Checks the names given to generated files: a photo's base name loses its folder and last
 * extension, bytes that are not valid UTF-8 become U+FFFD, and a name that clashes with an earlier
 * one, case ignored, gets a number. Folder names get numbers the same way against their siblings
 * and the image folders' own names.
 */
#include "generation/OutputNames.h"

#include <gtest/gtest.h>

using namespace kestor;

TEST(OutputNamesTest, BaseNameDropsDirectoryAndLastExtension) {
    EXPECT_EQ(PhotoBaseName("/photos/a.b.jpg"), "a.b");
    EXPECT_EQ(PhotoBaseName("/photos/IMG_1.JPG"), "IMG_1");
    EXPECT_EQ(PhotoBaseName("noext"), "noext");
}

TEST(OutputNamesTest, LaterPhotosWithTheSameBaseNameGetANumber) {
    std::vector<std::string> names =
        UniqueBaseNames({"/a/x.jpg", "/b/x.gif", "/c/X.JPG", "/d/x_2.jpg", "/e/y.jpg", "/f/x.tif"});
    // X.JPG follows x and x_2, so it becomes X_3. x_2.jpg finds x_2 already handed out and becomes
    // x_2_2.
    EXPECT_EQ(names, (std::vector<std::string>{"x", "x_2", "X_3", "x_2_2", "y", "x_4"}));
}

TEST(OutputNamesTest, SiblingFoldersOfOneNameAndTheImageFoldersNamesGetANumber) {
    std::vector<std::string> names =
        UniqueFolderNames({"Day", "day", "main", "Res", "thumb_2", "thumb", "x"});
    // main, Res and thumb clash with the image folders' names even without a sibling of that name.
    // thumb then skips thumb_2, which a sibling already holds, and becomes thumb_3.
    EXPECT_EQ(names, (std::vector<std::string>{"Day", "day_2", "main_2", "Res_2", "thumb_2",
                                               "thumb_3", "x"}));
}

TEST(OutputNamesTest, FolderNameIsTheLastComponent) {
    EXPECT_EQ(FolderNameOf("Trip/Day1/"), "Day1");
    EXPECT_EQ(FolderNameOf("Trip/"), "Trip");
    EXPECT_EQ(FolderNameOf(""), "");
}

TEST(OutputNamesTest, LatinOneNamesAreWrittenAsValidUtf8AndKeptApart) {
    struct Case {
        const char* fromDisk;
        const char* written;
    } cases[] = {
        {"caf\xC3\xA9", "caf\xC3\xA9"}, // UTF-8 stays as it is
        {"caf\xE9", "caf\xEF\xBF\xBD"}, // Latin-1 "\xE9" becomes U+FFFD
        {"\xE9t\xE9", "\xEF\xBF\xBDt\xEF\xBF\xBD"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OutputName(c.fromDisk), c.written) << c.fromDisk;

    // Two names that differ only in bytes that are not UTF-8 still get files
    // of their own.
    EXPECT_EQ(UniqueBaseNames({"/a/caf\xE9.jpg", "/a/caf\xE8.jpg"}),
              (std::vector<std::string>{"caf\xEF\xBF\xBD", "caf\xEF\xBF\xBD_2"}));
}
