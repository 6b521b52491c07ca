/*
 * Appends a hundred short pieces to a TextBuffer, comparing its contents after each one, then
 * checks that Clear empties it and leaves it usable.
 */
#include "datacask/TextSink.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextBufferTest, GrowsFromInlineStorageToTheHeapAndClears) {
    TextBuffer text;
    EXPECT_TRUE(text.empty());
    EXPECT_STREQ(text.c_str(), "");
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        std::string piece = "piece" + std::to_string(i) + ";";
        text.Append(piece.data(), piece.size());
        expected += piece;
        ASSERT_EQ(text.str(), expected);
    }
    // The pieces total 790 bytes (ten of 7, ninety of 8), well past 128.
    EXPECT_GT(text.size(), 128u);
    text.Clear();
    EXPECT_STREQ(text.c_str(), "");
    text.Append("ab", 2);
    EXPECT_EQ(text.str(), "ab");
}
