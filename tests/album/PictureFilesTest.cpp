/*
 * Table test for IsImageFile, fixing which last extensions count as pictures. The table includes
 * names where a known extension is only a prefix, names with no dot, and names ending in a dot.
 */
#include "album/PictureFiles.h"

#include <gtest/gtest.h>

using namespace kestor;

TEST(PictureFilesTest, TellsPicturesByTheirLastExtension) {
    struct Case {
        const char* name;
        bool picture;
    };
    // "x.jpeg2" and "a.tiffany" are accepted but "a.webpx" is not, so each case is pinned one by
    // one.
    const Case cases[] = {
        {"a.jpg", true},     {"a.jpe", true},    {"a.dib", true},      {"a.gif", true},
        {"a.bmp", true},     {"a.emf", true},    {"a.wmf", true},      {"a.tif", true},
        {"a.tiff", true},    {"a.jfif", true},   {"a.jpeg", true},     {"x.jpeg2", true},
        {"a.tiffany", true}, {"x.jp", false},    {"a.png", true},      {"jpg", false},
        {"a.webp", true},    {"a.heic", true},   {"a.heif", true},     {"a.avif", true},
        {"a.pn", false},     {"a.webpx", false}, {"a.jpg.txt", false}, {"a.txt.jpg", true},
        {"a.", false},       {".gif", true},     {"a.JPG", false}, // callers pass the name
                                                                   // lower-cased
    };
    // Each failure names the file that broke.
    for (const Case& c : cases)
        EXPECT_EQ(IsImageFile(c.name), c.picture) << c.name;
}
