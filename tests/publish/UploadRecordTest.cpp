/*
 * Checks UploadRecord, which keeps a hash and size for each uploaded file in a per-site file and
 * reads it back. Text with a foreign header yields no entries, and a malformed line drops only
 * that line. Also checks Sha256Digest for whole files and for pieces, and that FTP listings in
 * MLSD and Unix form become name-to-size maps. The record's path depends on the site key given as
 * the second constructor argument, so each site and remote folder keeps a separate file.
 */
#include "publish/UploadRecord.h"

#include "publish/RemoteListing.h"
#include "publish/Sha256Digest.h"

#include "tests/support/FileBytes.h"
#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

// Both are 64 lowercase hex digits, the only hash form the parser keeps. Shorter or upper-case
// hashes are rejected in the table below.
const std::string kHashA(64, 'a');
const std::string kHashB = std::string(63, '0') + "f";

TEST(UploadRecordTest, EntriesSurviveTheDiskAndStayPrivate) {
    fs::path folder = FreshTestFolder("record");
    UploadRecord record((folder / "uploads").string(), "127.0.0.1:21 kes /web/");
    // With no file yet on disk, Load leaves the record empty.
    record.Load(); // none yet: empty
    EXPECT_TRUE(record.Files().empty());
    record.Set("index.htm", {kHashA, 12});
    // A size above 32 bits checks that sizes round-trip as 64-bit values.
    record.Set("main/my photo 1.jpg", {kHashB, 123456789012ull});
    record.Set("gone.htm", {kHashA, 1});
    // Removed before Save, so this entry must not reach the file.
    record.Remove("gone.htm");
    ASSERT_TRUE(record.Save(true).IsOk());

    UploadRecord again((folder / "uploads").string(), "127.0.0.1:21 kes /web/");
    again.Load();
    ASSERT_EQ(again.Files().size(), 2u);
    ASSERT_NE(again.Find("main/my photo 1.jpg"), nullptr);
    EXPECT_EQ(again.Find("main/my photo 1.jpg")->Size, 123456789012ull);
    EXPECT_EQ(again.Find("main/my photo 1.jpg")->Hash, kHashB);
    EXPECT_EQ(again.Find("gone.htm"), nullptr);
    struct stat info {};
    ASSERT_EQ(::stat(again.Path().c_str(), &info), 0);
    // The saved file is readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // Another site or remote folder has a record of its own.
    UploadRecord other((folder / "uploads").string(), "127.0.0.1:21 kes /other/");
    EXPECT_NE(other.Path(), again.Path());
    other.Load();
    EXPECT_TRUE(other.Files().empty());
    fs::remove_all(folder);
}

// A header with another site, another format number or unreadable bytes drops every entry. A bad
// line (short or upper-case hash, negative or non-numeric size, empty name, or an unterminated
// tail) drops only itself, and the good line is kept.
TEST(UploadRecordTest, DamagedOrForeignTextSaysNothingOfTheFilesItCannotRead) {
    const std::string head = "kestor upload record 1\nsite s\n";
    const std::string good = kHashA + " 5 a.htm\n";
    struct Case {
        const char* name;
        std::string text;
        size_t entries;
    } cases[] = {
        {"intact", head + good, 1},
        {"other site", "kestor upload record 1\nsite t\n" + good, 0},
        {"other format", "kestor upload record 2\nsite s\n" + good, 0},
        {"garbage", std::string("\x01\x02\xff\n", 4) + good, 0},
        {"short hash", head + "abc 5 a.htm\n" + good, 1},
        {"upper-case hash", head + std::string(64, 'A') + " 5 b.htm\n" + good, 1},
        {"bad size", head + kHashA + " -5 b.htm\n" + kHashA + " 5x b.htm\n" + good, 1},
        {"no name", head + kHashA + " 5 \n" + kHashA + " 5\n" + good, 1},
        {"cut short", head + good + kHashA.substr(0, 20), 1},
    };
    for (const Case& c : cases) {
        // Parse works only on the given text. Site "s" matches the "site s" header line.
        UploadRecord record("/nowhere", "s");
        record.Parse(c.text);
        EXPECT_EQ(record.Files().size(), c.entries) << c.name;
    }

    UploadRecord record("/nowhere", "s");
    // A double space in the name survives Serialized then Parse, so the name is taken as the rest
    // of the line rather than split on spaces.
    record.Set("with  two spaces.jpg", {kHashA, 7});
    UploadRecord copy("/nowhere", "s");
    copy.Parse(record.Serialized());
    ASSERT_NE(copy.Find("with  two spaces.jpg"), nullptr);
    EXPECT_EQ(copy.Find("with  two spaces.jpg")->Size, 7u);
}

TEST(UploadRecordTest, Sha256DigestIsSha256OfTheBytes) {
    fs::path folder = FreshTestFolder("hash");
    WriteFileBytes(folder / "abc", "abc");
    Result<std::string> hash = Sha256Digest::OfFile((folder / "abc").string());
    ASSERT_TRUE(hash.IsOk());
    EXPECT_EQ(hash.Value(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // Feeding the bytes in pieces must give the same digest as reading the whole file.
    Sha256Digest pieces;
    pieces.Add("a", 1);
    pieces.Add("bc", 2);
    EXPECT_EQ(pieces.Finish(), hash.Value());
    EXPECT_FALSE(Sha256Digest::OfFile((folder / "none").string()).IsOk());
    fs::remove_all(folder);
}

// MLSD fact names and values match regardless of case. Only type=file entries with a valid size
// are kept. Directories, symlinks, and missing or malformed sizes are dropped, and a name may
// contain spaces. In the Unix form only '-' lines count: directories, links and the "total" line
// are skipped, and a size above 32 bits must be read whole.
TEST(RemoteListingTest, FilesAndSizesAreReadFromBothListingForms) {
    const std::string mlsd = "type=cdir;perm=el;modify=20260101000000; .\r\n"
                             "type=dir;perm=el;modify=20260101000000; main\r\n"
                             "type=file;perm=r;size=123;modify=20260101000000; index.htm\r\n"
                             "Type=File;Size=7; my photo.jpg\r\n"
                             "type=file;modify=20260101000000; nosize.jpg\r\n"
                             "type=OS.unix=symlink;size=9; link.jpg\r\n"
                             "type=file;size=12x; bad.jpg\r\n";
    EXPECT_EQ(ParseMlsdListing(mlsd),
              (std::map<std::string, std::uint64_t>{{"index.htm", 123}, {"my photo.jpg", 7}}));

    const std::string list =
        "drwxr-xr-x   2 owner group        4096 Jan 01 12:00 main\r\n"
        "-rw-r--r--   1 owner group         123 Jan 01 12:00 index.htm\r\n"
        "-rw-r--r--   1 owner group  5000000000 Jan 01  2025 my photo.jpg\r\n"
        "lrwxrwxrwx   1 owner group           9 Jan 01 12:00 link.jpg -> index.htm\r\n"
        "total 12\r\n";
    EXPECT_EQ(ParseUnixListing(list), (std::map<std::string, std::uint64_t>{
                                          {"index.htm", 123}, {"my photo.jpg", 5000000000ull}}));
}

} // namespace
