#include "generation/OutputNames.h"

#include <gtest/gtest.h>

TEST(OutputNamesTest, BaseNameDropsDirectoryAndLastExtension) {
    EXPECT_EQ(PhotoBaseName("/photos/a.b.jpg"), "a.b");
    EXPECT_EQ(PhotoBaseName("/photos/IMG_1.JPG"), "IMG_1");
    EXPECT_EQ(PhotoBaseName("noext"), "noext");
}

TEST(OutputNamesTest, LaterPhotosWithTheSameBaseNameGetANumber) {
    std::vector<std::string> names = UniqueBaseNames(
        {"/a/x.jpg", "/b/x.gif", "/c/X.JPG", "/d/x_2.jpg", "/e/y.jpg", "/f/x.tif"});
    EXPECT_EQ(names, (std::vector<std::string>{"x", "x_2", "X_3", "x_2_2", "y", "x_4"}));
}
