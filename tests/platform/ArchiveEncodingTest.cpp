/*
 * Checks the byte format that ArchiveWriter produces and ArchiveReader reads back. Integers are
 * fixed-width little-endian. Strings carry a length prefix that widens at 255 and again at 0xFFFE.
 * A wide form, marked by FF FE FF, holds 16-bit units that are returned as UTF-8. Round trips
 * check that each value reads back with nothing left over. Damaged inputs check that a failed read
 * leaves its output alone and that the reader stays failed afterwards. The last test checks the
 * 140-byte stamped header and that ReadStampedHeader accepts only an exact match.
 */
#include "platform/ArchiveEncoding.h"
#include "platform/StampedHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kestor;

namespace {

// Lets tests spell bytes such as 0xFF and NUL as ints; each value is cast to char, so only its low
// eight bits are kept.
std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int v : values)
        bytes += static_cast<char>(v);
    return bytes;
}

// Serialises one string through a fresh writer, so the result is exactly its length prefix
// followed by the text.
std::string Written(const std::string& text) {
    ArchiveWriter writer;
    writer.WriteString(text);
    return writer.Bytes();
}

} // namespace

TEST(ArchiveEncodingTest, IntegersAreLittleEndian) {
    ArchiveWriter writer;
    writer.WriteInt32(-2);
    writer.WriteInt64(0x0102030405060708LL);
    writer.WriteUInt64(0xFFFFFFFFFFFFFFFEULL);
    // Worked example: -2 as int32 is 0xFFFFFFFE, stored lowest byte first as FE FF FF FF; the
    // int64 then shows 08 down to 01; the unsigned value gives FE followed by seven FF.
    EXPECT_EQ(writer.Bytes(), Bytes({0xFE, 0xFF, 0xFF, 0xFF, 8,    7,    6,    5,    4,    3,
                                     2,    1,    0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));

    ArchiveReader reader(writer.Bytes());
    int32_t small = 0;
    int64_t big = 0;
    uint64_t unsignedBig = 0;
    // Reads come in the same order as the writes; && stops at the first failed read, so later
    // values are not read.
    ASSERT_TRUE(reader.ReadInt32(small) && reader.ReadInt64(big) && reader.ReadUInt64(unsignedBig));
    EXPECT_EQ(small, -2);
    EXPECT_EQ(big, 0x0102030405060708LL);
    EXPECT_EQ(unsignedBig, 0xFFFFFFFFFFFFFFFEULL);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(ArchiveEncodingTest, LengthPrefixGrowsAtTheBoundaries) {
    struct Case {
        size_t length;
        std::string prefix;
    };
    // Up to 254 the prefix is one byte. FF switches to a 16-bit little-endian count (300 = 0x012C
    // gives FF 2C 01). The 16-bit values FFFE and FFFF serve as the wide marker and the 32-bit
    // escape, so 0xFFFD is the largest 16-bit count. From 0xFFFE on, FF FF FF precedes a 32-bit
    // count.
    const std::vector<Case> cases = {
        {0, Bytes({0x00})},
        {254, Bytes({0xFE})},
        {255, Bytes({0xFF, 0xFF, 0x00})},
        {300, Bytes({0xFF, 0x2C, 0x01})},
        {0xFFFD, Bytes({0xFF, 0xFD, 0xFF})},
        {0xFFFE, Bytes({0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00})},
        {0x10000, Bytes({0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x00})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::string text(c.length, 'k');
        std::string bytes = Written(text);
        // The size check proves nothing is written beyond the prefix and the text.
        ASSERT_EQ(bytes.size(), c.prefix.size() + c.length);
        EXPECT_EQ(bytes.substr(0, c.prefix.size()), c.prefix);

        ArchiveReader reader(bytes);
        std::string back;
        ASSERT_TRUE(reader.ReadString(back));
        EXPECT_EQ(back, text);
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(ArchiveEncodingTest, Utf8TextIsWrittenAsItsBytes) {
    std::string text = "Fj\xC3\xA4ll \xE2\x82\xAC"; // "Fjäll €"
    // The ten UTF-8 bytes are copied unchanged, and since 10 is below 255 the prefix is the single
    // byte 10.
    EXPECT_EQ(Written(text), static_cast<char>(text.size()) + text);
}

TEST(ArchiveEncodingTest, WideFormIsReadAsUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string text;
    };
    // After the marker the unit count uses the same widening scheme: FF then 0x0100, that is 256
    // units of 'w' 00.
    std::string longWide = Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01}); // 256 characters
    for (int i = 0; i < 256; ++i)
        longWide += Bytes({'w', 0});
    // The wide count is in 16-bit units, not characters. E4 00 is U+00E4, giving C3 A4; a
    // surrogate pair takes two units but yields one four-byte UTF-8 sequence; an unpaired
    // surrogate becomes U+FFFD.
    const std::vector<Case> cases = {
        {"ascii", Bytes({0xFF, 0xFE, 0xFF, 2, 'o', 0, 'k', 0}), "ok"},
        {"empty", Bytes({0xFF, 0xFE, 0xFF, 0}), ""},
        {"latin and euro", Bytes({0xFF, 0xFE, 0xFF, 2, 0xE4, 0x00, 0xAC, 0x20}),
         "\xC3\xA4\xE2\x82\xAC"},
        {"surrogate pair", Bytes({0xFF, 0xFE, 0xFF, 2, 0x3D, 0xD8, 0x00, 0xDE}),
         "\xF0\x9F\x98\x80"},
        {"lone surrogate", Bytes({0xFF, 0xFE, 0xFF, 1, 0x00, 0xDC}), "\xEF\xBF\xBD"},
        {"16-bit count", longWide, std::string(256, 'w')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A plain one-byte string follows each case, so reading "x" afterwards proves the wide
        // field consumed exactly its own bytes.
        ArchiveReader reader(c.bytes + Bytes({1, 'x'}));
        std::string text, next;
        ASSERT_TRUE(reader.ReadString(text));
        EXPECT_EQ(text, c.text);
        ASSERT_TRUE(reader.ReadString(next));
        EXPECT_EQ(next, "x");
    }
}

TEST(ArchiveEncodingTest, DamagedOrTruncatedFieldsFailCleanly) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Cases include 2 wide units needing 4 bytes with only 3 present, a wide count of 0x7FFFFFFF
    // units reached through the 32-bit escape, and a wide marker whose count starts with another
    // marker.
    const std::vector<Case> cases = {
        {"empty", ""},
        {"text shorter than its count", Bytes({5, 'a', 'b'})},
        {"16-bit count cut", Bytes({0xFF, 0x2C})},
        {"32-bit count cut", Bytes({0xFF, 0xFF, 0xFF, 0x00})},
        // A damaged length near 4 GiB must not be trusted (nor allocated).
        {"huge 32-bit count", Bytes({0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF, 'a'})},
        {"wide marker only", Bytes({0xFF, 0xFE, 0xFF})},
        {"wide text odd byte short", Bytes({0xFF, 0xFE, 0xFF, 2, 'a', 0, 'b'})},
        {"huge wide count", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F})},
        {"wide marker twice", Bytes({0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ArchiveReader reader(c.bytes);
        // The preset "kept" shows that a failed read does not touch its output.
        std::string text = "kept";
        EXPECT_FALSE(reader.ReadString(text));
        EXPECT_EQ(text, "kept");
        EXPECT_TRUE(reader.Failed());
        // Once failed, nothing more is read, even what would fit.
        int32_t number = 7;
        EXPECT_FALSE(reader.ReadInt32(number));
        EXPECT_EQ(number, 7);
    }

    // Three bytes cannot fill an eight-byte integer, so the read fails and the target keeps 9.
    ArchiveReader shortNumber(Bytes({1, 2, 3}));
    int64_t big = 9;
    EXPECT_FALSE(shortNumber.ReadInt64(big));
    EXPECT_EQ(big, 9);
}

TEST(ArchiveEncodingTest, StampedHeaderMatchesOnlyExactly) {
    std::string header = StampedHeader(kAlbumHistoryStamp);
    // Only the first 20 bytes are compared as fixed values; the remaining 120 must all be zero.
    ASSERT_EQ(header.size(), 140u);
    EXPECT_EQ(header.substr(0, 20),
              Bytes({0x6D, 0xDD, 0x17, 0x61, 0x6F, 0x67, 0x75, 0x44, 0x85, 0x01,
                     0x8C, 0x8B, 0xF8, 0x5B, 0x6E, 0x11, 0x00, 0x00, 0x10, 0x00}));
    EXPECT_EQ(header.substr(20), std::string(120, '\0'));
    EXPECT_EQ(StampedHeader(kSettingsStateStamp).substr(0, 4), Bytes({0x82, 0x6B, 0xE8, 0xDE}));

    // Trailing bytes show that a match consumes exactly the 140 header bytes, leaving 4.
    ArchiveReader good(header + "rest");
    EXPECT_TRUE(ReadStampedHeader(good, kAlbumHistoryStamp));
    EXPECT_EQ(good.Remaining(), 4u);

    ArchiveReader otherKind(header);
    EXPECT_FALSE(ReadStampedHeader(otherKind, kSettingsStateStamp));
    ArchiveReader truncated(header.substr(0, 139));
    EXPECT_FALSE(ReadStampedHeader(truncated, kAlbumHistoryStamp));
    // Flipping one low bit at the first byte, at a byte inside the stamped 20, and at the last
    // padding byte must each fail, so the zero padding is checked as well.
    for (size_t at : {0u, 17u, 139u}) {
        std::string damaged = header;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
        ArchiveReader reader(damaged);
        EXPECT_FALSE(ReadStampedHeader(reader, kAlbumHistoryStamp)) << at;
    }
}
