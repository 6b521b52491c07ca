// The record of an earlier run's images: read back exactly as written, and
// trusted only when whole; the content hash it rests on.

#include "generation/RegenerationRecord.h"
#include "generation/ContentHash.h"
#include "generation/FileStamp.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace kestor;

namespace {

namespace fs = std::filesystem;

// XDG_CACHE_HOME points into the test folder, so records that RegenerationRecord saves and loads
// land there and not in the user's cache.
class RegenerationRecordTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = FreshTestFolder("regeneration-record");
        ::setenv("XDG_CACHE_HOME", (base_ / "cache").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(base_); }

    std::string Output() const { return (base_ / "out").string() + "/"; }

    // Every field depends on seed, so each entry differs from the others. Odd seeds also fill the
    // folder image hash and stamp; even seeds leave them zero and default. ThumbnailStamp is never
    // set.
    static ImageRecord Sample(uint64_t seed) {
        ImageRecord record;
        record.SourceHash = seed * 0x9E3779B97F4A7C15ull;
        record.SettingsKey = ~seed;
        record.MainHash = seed << 7;
        record.ThumbnailHash = seed ^ 0xFFFF0000FFFF0000ull;
        record.FolderImageHash = seed % 2 ? seed : 0;
        record.MainWidth = 1024;
        record.MainHeight = 683;
        record.ThumbnailWidth = 160;
        record.ThumbnailHeight = 107;
        record.SourceWidth = 4000;
        record.SourceHeight = 2667;
        // The stamps mix a negative field with 19-digit ones, so their text form must keep both
        // sign and width.
        record.SourceStamp = {0x803, seed + 1000, 4000000 + seed, 1700000000123456789, -1};
        record.MainStamp = {0x803, seed + 2000, 300000, 1700000000000000000 + 7, 5};
        if (seed % 2) record.FolderImageStamp = {1, 2, 3, 4, 5};
        return record;
    }

    fs::path base_;
};

TEST_F(RegenerationRecordTest, ReadsBackEveryEntryAndPageWhateverTheirNames) {
    RegenerationRecord written(Output());
    // The saved form is tab-separated and line-based, as the damage test's "\t1024\t" and "end\t"
    // show. A tab or newline in a name must therefore not split a field or line, and percent signs
    // and non-ASCII letters must come back unchanged.
    const std::vector<std::string> names = {"main/a.jpg", "Trip %20 100%/main/b.jpg",
                                            "tab\there/main/c.jpg", "new\nline/main/d.jpg",
                                            "Ünïcödé/main/e.jpg"};
    for (size_t i = 0; i < names.size(); ++i)
        written.Set(names[i], Sample(i + 1));
    written.SetPages({"index.htm", "new\nline/index1.htm", "main/a.htm"});
    ASSERT_TRUE(written.Save().IsOk());

    RegenerationRecord read(Output());
    read.Load();
    EXPECT_EQ(read.Images().size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const ImageRecord* found = read.Find(names[i]);
        ASSERT_NE(found, nullptr) << names[i];
        const ImageRecord sample = Sample(i + 1);
        // Stamps are compared one by one below as well as through ==.
        EXPECT_TRUE(*found == sample) << names[i];
        EXPECT_EQ(found->SourceStamp, sample.SourceStamp) << names[i];
        EXPECT_EQ(found->MainStamp, sample.MainStamp) << names[i];
        // Sample never sets ThumbnailStamp, so it must read back empty.
        EXPECT_TRUE(found->ThumbnailStamp.IsEmpty()) << names[i];
        EXPECT_EQ(found->FolderImageStamp, sample.FolderImageStamp) << names[i];
    }
    EXPECT_EQ(read.Pages(), written.Pages());
}

// For every kind of damage, Parse must return false and leave no images and no pages, not even
// those set beforehand. A record is used whole or not at all.
TEST_F(RegenerationRecordTest, DamagedOrForeignRecordIsNotTrustedAtAll) {
    RegenerationRecord written(Output());
    written.Set("main/a.jpg", Sample(1));
    written.Set("main/b.jpg", Sample(2));
    written.SetPages({"index.htm"});
    const std::string bytes = written.Serialize();

    RegenerationRecord other((base_ / "elsewhere").string() + "/");
    other.Set("main/a.jpg", Sample(1));

    struct Damage {
        const char* Name;
        std::string Bytes;
    };
    std::string flipped = bytes;
    // Flips one bit 20 bytes after the second entry's name, within that entry's line.
    flipped[bytes.find("main/b.jpg") + 20] ^= 0x04;
    std::string digitChanged = bytes;
    // Turns the first 1024 into 2024. Length and layout stay the same, so only a check over the
    // content can catch it.
    digitChanged[bytes.find("\t1024\t") + 1] = '2';
    const std::vector<Damage> damages = {
        {"empty", ""},
        {"cut short", bytes.substr(0, bytes.size() / 2)},
        {"end line missing", bytes.substr(0, bytes.rfind("end\t"))},
        {"a bit flipped", flipped},
        {"a size changed", digitChanged},
        {"trailing bytes", bytes + "x"},
        {"another folder's record", other.Serialize()},
        {"not a record", "kestor image record 2\n"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.Name);
        RegenerationRecord read(Output());
        // Set before Parse, to show that a failed parse also drops what was already there.
        read.Set("main/left-over.jpg", Sample(9));
        read.SetPages({"left-over.htm"});
        EXPECT_FALSE(read.Parse(damage.Bytes));
        EXPECT_TRUE(read.Images().empty());
        EXPECT_TRUE(read.Pages().empty());
    }
    // The undamaged bytes still parse, so each refusal above comes from its damage.
    RegenerationRecord intact(Output());
    EXPECT_TRUE(intact.Parse(bytes));
    EXPECT_EQ(intact.Images().size(), 2u);
}

// With no saved record, Load leaves the record empty, even of entries Set before it.
TEST_F(RegenerationRecordTest, MissingRecordLoadsEmpty) {
    RegenerationRecord record(Output());
    record.Set("main/a.jpg", Sample(1));
    record.Load();
    EXPECT_TRUE(record.Images().empty());
}

// A default stamp, small values and extreme values all read back from their text. Wrong field
// counts, empty fields, a letter, a 17-digit field and "--" are refused.
TEST(FileStampTest, TextOfAStampReadsBackAndBadTextIsRefused) {
    const FileStamp stamps[] = {FileStamp(), {1, 2, 3, 4, 5}, {~0ull, ~0ull, 0, -1, 1}};
    for (const FileStamp& stamp : stamps) {
        // read starts with other values, so a Parse that left fields untouched would fail the
        // comparison.
        FileStamp read{9, 9, 9, 9, 9};
        EXPECT_TRUE(FileStamp::Parse(stamp.ToText(), read)) << stamp.ToText();
        EXPECT_EQ(read, stamp) << stamp.ToText();
    }
    for (const char* bad : {"", "1:2:3:4", "1:2:3:4:5:6", "1:2:3:4:", "1::3:4:5", "1:2:3:4:x",
                            "11111111111111111:2:3:4:5", "--"}) {
        FileStamp read;
        EXPECT_FALSE(FileStamp::Parse(bad, read)) << bad;
    }
}

// Feeding ContentHash in pieces must give the same value as HashText over the whole text. One-bit
// changes, a cut last byte, an added zero byte and the empty text must each give a value of their
// own.
TEST(ContentHashTest, SameBytesGiveTheSameValueHoweverTheyArriveAndOtherBytesDiffer) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += static_cast<char>(i * 7 + i / 13);
    const uint64_t whole = HashText(bytes);
    // Pieces that end inside, at and across the 32-byte stripes.
    for (size_t piece : {1u, 3u, 31u, 32u, 33u, 64u, 100u, 999u}) {
        SCOPED_TRACE(piece);
        ContentHash hash;
        // The last piece may be shorter; substr clips it at the end of bytes.
        for (size_t at = 0; at < bytes.size(); at += piece)
            hash.Add(bytes.substr(at, piece));
        EXPECT_EQ(hash.Value(), whole);
    }
    std::vector<uint64_t> values = {whole};
    for (size_t at : {0u, 31u, 32u, 500u, 999u}) {
        std::string changed = bytes;
        changed[at] ^= 0x01;
        values.push_back(HashText(changed));
    }
    values.push_back(HashText(bytes.substr(0, 999)));
    values.push_back(HashText(bytes + '\0'));
    values.push_back(HashText(""));
    std::sort(values.begin(), values.end());
    // unique returns end only when no two sorted values are equal, that is, when all nine are
    // distinct.
    EXPECT_EQ(std::unique(values.begin(), values.end()), values.end());
}

TEST(ContentHashTest, FileHashIsTheHashOfItsBytes) {
    const fs::path base = FreshTestFolder("content-hash");
    // Each byte is i*31 % 251.
    std::string bytes(700000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31 % 251);
    WriteFileBytes(base / "file", bytes);
    Result<uint64_t> hashed = HashFileContent((base / "file").string());
    ASSERT_TRUE(hashed.IsOk());
    EXPECT_EQ(hashed.Value(), HashText(bytes));
    // A missing file and a folder both give an error result, not a hash.
    EXPECT_FALSE(HashFileContent((base / "missing").string()).IsOk());
    EXPECT_FALSE(HashFileContent(base.string()).IsOk());
    fs::remove_all(base);
}

} // namespace
