/*
 * Drives the ZIP writer through CreateZip, ZipAdd and CloseZip on files written into a fresh test
 * folder, then checks the result two ways. ParseArchive reads the bytes from the end record
 * through each central record to the local header it points to. The archive is also handed to
 * unzip, zipinfo and Python's zipfile. Each test opens one handle, adds members in order and
 * closes it; CloseZip clears the handle, so a second close reports kZipArgs. Further tests cover
 * timestamps, name encoding, limits, sticky write errors, output to a pipe, folder entries and the
 * text for each result code.
 */
#include "publish/ZipWriter.h"

#include "tests/support/FileBytes.h"
#include "tests/support/ShellCommand.h"

#include "tests/support/TestFolder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

using namespace kestor;

namespace fs = std::filesystem;

namespace {

std::string Quoted(const std::string& path) {
    return ShellQuoted(path);
}

// Formats the value as exactly eight lowercase hex digits, the form the Python script prints with
// '%08x', so CRCs compare as strings; nine chars leave room for the terminating NUL.
std::string Hex8(uint32_t value) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", value);
    return hex;
}

// Lists "name size crc" per member after Python's zipfile has checked every CRC.
CommandResult PythonZipCheck(const std::string& archive) {
    // The script is passed inside double quotes on the shell line, so it uses only single quotes.
    // testzip returns the first member whose CRC fails, and sys.exit with a string makes the exit
    // status nonzero so the test sees it.
    const char* script = "import sys, zipfile\n"
                         "z = zipfile.ZipFile(sys.argv[1])\n"
                         "bad = z.testzip()\n"
                         "if bad: sys.exit('bad member ' + bad)\n"
                         "for i in z.infolist(): print(i.filename, i.file_size, '%08x' % i.CRC)\n";
    return RunCommandWithErrors("/usr/bin/python3 -c \"" + std::string(script) + "\" " +
                                Quoted(archive));
}

// Text that compresses well followed by noise that does not, across several chunks.
std::string MixedContent(size_t size, unsigned seed) {
    // Seeded, so the same size and seed always give the same bytes. The first half is the repeated
    // phrase, the rest one random byte per step; substr only matters when the phrase alone already
    // passes size, as with very small sizes.
    std::mt19937 random(seed);
    std::string bytes;
    while (bytes.size() < size / 2)
        bytes += "Kestor album page text. ";
    while (bytes.size() < size)
        bytes += static_cast<char>(random() & 0xFF);
    return bytes.substr(0, size);
}

// zlib's crc32 started from 0, the same CRC-32 a ZIP record stores; the CRC of no bytes is 0,
// which the empty member is checked against.
uint32_t Crc(const std::string& bytes) {
    return static_cast<uint32_t>(
        ::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Little-endian reads, as every ZIP field is stored; at() throws std::out_of_range instead of
// reading past the end when a parsed offset is wrong.
uint32_t U16(const std::string& bytes, size_t at) {
    return static_cast<uint8_t>(bytes.at(at)) | static_cast<uint8_t>(bytes.at(at + 1)) << 8;
}
uint32_t U32(const std::string& bytes, size_t at) {
    return U16(bytes, at) | U16(bytes, at + 2) << 16;
}

// One member as both its records describe it.
struct Member {
    std::string name;
    // Fields from the central record: flags, method, DOS date and time, CRC, and the compressed
    // and uncompressed sizes.
    uint32_t flags = 0, method = 0, dosTime = 0, crc = 0, compressed = 0, size = 0;
    // Version made by, external attributes and the local header's offset, also from the central
    // record.
    uint32_t madeBy = 0, external = 0, offset = 0;
    // Total extra-field lengths: 17 locally and 9 centrally for a timestamp field of 13 and 5 data
    // bytes after its 4-byte id and length.
    uint32_t localExtraLength = 0, centralExtraLength = 0;
    // Unix times from the extended-timestamp field. The local copy supplies modified, accessed and
    // created; the central copy supplies only centralModified.
    uint32_t modified = 0, accessed = 0, created = 0, centralModified = 0;
    // True only when the local header's version, flags, method, DOS time, CRC, both sizes and name
    // all equal the central record's.
    bool localAgrees = false;
};

struct Archive {
    std::vector<Member> members;
    // Values from the end record; directorySize and directoryOffset locate the central directory,
    // and endOffset locates the end record itself.
    uint32_t entriesOnDisk = 0, entriesTotal = 0, directorySize = 0, directoryOffset = 0;
    size_t endOffset = 0;
};

// Reads the archive through its end record and central directory, then checks
// every local header against its central record.
Archive ParseArchive(const std::string& bytes) {
    Archive archive;
    // Assumes the end record fills the last 22 bytes, that is, no archive comment. An input
    // shorter than 22 bytes wraps end around, and the first at() throws.
    size_t end = bytes.size() - 22;
    EXPECT_EQ(U32(bytes, end), 0x06054B50u);
    // Both disk numbers must be 0, so only single-disk archives pass.
    EXPECT_EQ(U16(bytes, end + 4), 0u);
    EXPECT_EQ(U16(bytes, end + 6), 0u);
    archive.entriesOnDisk = U16(bytes, end + 8);
    archive.entriesTotal = U16(bytes, end + 10);
    archive.directorySize = U32(bytes, end + 12);
    archive.directoryOffset = U32(bytes, end + 16);
    // The archive comment length must be 0 so the 22-byte assumption holds.
    EXPECT_EQ(U16(bytes, end + 20), 0u);
    archive.endOffset = end;

    // Walks the central records in sequence from the directory offset. Each one advances at by 46
    // fixed bytes, its name and its extra field.
    size_t at = archive.directoryOffset;
    for (uint32_t i = 0; i < archive.entriesTotal; ++i) {
        Member m;
        EXPECT_EQ(U32(bytes, at), 0x02014B50u);
        m.madeBy = U16(bytes, at + 4);
        // Version needed to extract, 20 here and in the local header.
        EXPECT_EQ(U16(bytes, at + 6), 20u);
        m.flags = U16(bytes, at + 8);
        m.method = U16(bytes, at + 10);
        m.dosTime = U32(bytes, at + 12);
        m.crc = U32(bytes, at + 16);
        m.compressed = U32(bytes, at + 20);
        m.size = U32(bytes, at + 24);
        uint32_t nameLength = U16(bytes, at + 28);
        m.centralExtraLength = U16(bytes, at + 30);
        EXPECT_EQ(U16(bytes, at + 32), 0u); // comment
        EXPECT_EQ(U16(bytes, at + 34), 0u); // disk
        EXPECT_EQ(U16(bytes, at + 36), 0u); // internal attributes
        m.external = U32(bytes, at + 38);
        m.offset = U32(bytes, at + 42);
        m.name = bytes.substr(at + 46, nameLength);
        size_t extra = at + 46 + nameLength;
        // The central extra must start with the extended-timestamp field (id 0x5455) and 5 data
        // bytes. Flag byte 7 says modified, accessed and created times exist, though only the
        // modification time follows here.
        EXPECT_EQ(U16(bytes, extra), 0x5455u);
        EXPECT_EQ(U16(bytes, extra + 2), 5u);
        EXPECT_EQ(static_cast<uint8_t>(bytes.at(extra + 4)), 7u);
        m.centralModified = U32(bytes, extra + 5);
        // Advances by the declared extra length, not by 9, so the walk stays aligned and a
        // different length shows up in the tests' centralExtraLength checks.
        at = extra + m.centralExtraLength;

        size_t local = m.offset;
        EXPECT_EQ(U32(bytes, local), 0x04034B50u);
        m.localExtraLength = U16(bytes, local + 28);
        // A local header has 30 fixed bytes, with the name length at +26 and the extra length at
        // +28; its extra field follows the name.
        size_t localExtra = local + 30 + U16(bytes, local + 26);
        EXPECT_EQ(U16(bytes, localExtra), 0x5455u);
        // Locally the timestamp field carries 13 data bytes: the flag byte and three 4-byte times.
        EXPECT_EQ(U16(bytes, localExtra + 2), 13u);
        EXPECT_EQ(static_cast<uint8_t>(bytes.at(localExtra + 4)), 7u);
        m.modified = U32(bytes, localExtra + 5);
        m.accessed = U32(bytes, localExtra + 9);
        m.created = U32(bytes, localExtra + 13);
        // Each local field lies two bytes before the same field in the central record, which has
        // an extra version-made-by field at +4.
        m.localAgrees = U16(bytes, local + 4) == 20 && U16(bytes, local + 6) == m.flags &&
                        U16(bytes, local + 8) == m.method && U32(bytes, local + 10) == m.dosTime &&
                        U32(bytes, local + 14) == m.crc && U32(bytes, local + 18) == m.compressed &&
                        U32(bytes, local + 22) == m.size &&
                        bytes.substr(local + 30, m.name.size()) == m.name;
        archive.members.push_back(m);
    }
    // The walk must end exactly where the directory size says and where the end record starts, so
    // the directory has no gap or overlap.
    EXPECT_EQ(at, archive.directoryOffset + archive.directorySize);
    EXPECT_EQ(at, archive.endOffset);
    return archive;
}

// timegm reads the fields as UTC whatever the local zone, and it gives negative values for years
// before 1970, which the 1960 case needs.
time_t Utc(int year, int month, int day, int hour, int minute, int second) {
    struct tm t {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return ::timegm(&t);
}

void SetTimes(const fs::path& path, time_t accessed, time_t modified) {
    // The first entry is the access time and the second the modification time, both with zero
    // nanoseconds.
    struct timespec times[2] = {{accessed, 0}, {modified, 0}};
    // An ASSERT inside a void helper only returns from the helper, so the calling test keeps
    // running.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Packs the DOS date into the high 16 bits (years since 1980 from bit 9, month from bit 5, then
// day) and the time into the low 16 bits (hour from bit 11, minute from bit 5, then seconds
// halved). Example: 04:05:07 stores 7/2 = 3, which reads back as second 6.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
    uint32_t date = static_cast<uint32_t>(((year - 1980) << 9) | (month << 5) | day);
    uint32_t time = static_cast<uint32_t>((hour << 11) | (minute << 5) | (second / 2));
    return date << 16 | time;
}

class ZipWriterTest : public ::testing::Test {
protected:
    // The folder is removed and recreated, so nothing left from an earlier run is seen; zip_ sits
    // beside src, not inside it.
    ZipWriterTest() : dir_(FreshTestFolder("zip")), zip_((dir_ / "out.zip").string()) {
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "src");
    }
    ~ZipWriterTest() override {
        std::error_code ignored;
        // Uses the error_code overload so a failed removal never throws from the destructor.
        fs::remove_all(dir_, ignored);
    }

    // Writes the bytes to src/name and returns that path for ZipAdd; the member name is a separate
    // ZipAdd argument, so source names need not match it.
    std::string Source(const std::string& name, const std::string& bytes) {
        fs::path path = dir_ / "src" / name;
        WriteFileBytes(path, bytes);
        return path.string();
    }

    fs::path dir_;
    std::string zip_;
};

TEST_F(ZipWriterTest, ArchiveIsAcceptedByUnzipZipinfoAndPython) {
    const std::string photo = MixedContent(100000, 1);
    // Covers a deflated photo, a stored ZIP and gz, an empty file, a backslash path and a name
    // with accented letters and spaces.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"photo.JPG", photo},
        {"old.ZIP", MixedContent(20000, 2)},
        {"a.tar.gz", MixedContent(40000, 3)},
        {"empty.txt", ""},
        {"sub\\a.jpg", "small"},
        {"Été à la mer.jpg", MixedContent(5000, 4)},
    };
    ZipHandle archive;
    ASSERT_EQ(CreateZip(zip_, archive), kZipOk);
    // Sources are named f0 to f5, so only the first ZipAdd argument decides each member's name.
    for (size_t i = 0; i < files.size(); ++i)
        ASSERT_EQ(
            ZipAdd(*archive, files[i].first, Source("f" + std::to_string(i), files[i].second)),
            kZipOk)
            << files[i].first;
    ASSERT_EQ(CloseZip(archive), kZipOk);
    // CloseZip resets the handle as well as finishing the archive.
    EXPECT_FALSE(archive);

    CommandResult unzip = RunCommandWithErrors("unzip -t " + Quoted(zip_));
    EXPECT_EQ(unzip.status, 0) << unzip.output;
    CommandResult zipinfo = RunCommandWithErrors("zipinfo -v " + Quoted(zip_));
    EXPECT_EQ(zipinfo.status, 0) << zipinfo.output;
    CommandResult python = PythonZipCheck(zip_);
    EXPECT_EQ(python.status, 0) << python.output;
    std::ostringstream expected;
    for (const auto& [name, bytes] : files) {
        // Python lists names as stored, with the backslash turned into a slash, in the order the
        // members were added.
        std::string stored = name == "sub\\a.jpg" ? "sub/a.jpg" : name;
        expected << stored << " " << bytes.size() << " " << Hex8(Crc(bytes)) << "\n";
    }
    EXPECT_EQ(python.output, expected.str());
}

TEST_F(ZipWriterTest, RecordsHoldTheFormatsValues) {
    const std::string photo = MixedContent(70000, 5);
    std::string photoPath = Source("photo.JPG", photo);
    std::string oldZip = Source("old.ZIP", "not really zipped");
    std::string tarGz = Source("a.tar.gz", "gz");
    std::string empty = Source("empty", "");
    // Made read-only on the next line, which must show in the external attributes.
    std::string readOnly = Source("locked.txt", "ro");
    ::chmod(readOnly.c_str(), 0444);
    // A leading dot makes the writer mark the member hidden in its DOS attributes.
    std::string hidden = Source(".hidden", "h");

    ZipHandle archive;
    ASSERT_EQ(CreateZip(zip_, archive), kZipOk);
    for (const auto& [name, path] :
         std::vector<std::pair<std::string, std::string>>{{"photo.JPG", photoPath},
                                                          {"old.ZIP", oldZip},
                                                          {"dir\\a.tar.gz", tarGz},
                                                          {"empty", empty},
                                                          {"locked.txt", readOnly},
                                                          {".hidden", hidden}})
        ASSERT_EQ(ZipAdd(*archive, name, path), kZipOk) << name;
    ASSERT_EQ(CloseZip(archive), kZipOk);

    Archive parsed = ParseArchive(ReadFileBytes(zip_));
    EXPECT_EQ(parsed.entriesOnDisk, 6u);
    EXPECT_EQ(parsed.entriesTotal, 6u);
    ASSERT_EQ(parsed.members.size(), 6u);
    struct Expected {
        const char* name;
        uint32_t method;
        uint32_t size;
        uint32_t external;
    };
    // Names ending in .ZIP and .gz are stored (method 0), and the rest are deflated (method 8),
    // including the JPG and the empty file. External attributes hold a Unix mode in the upper 16
    // bits: 0x8180 is a regular file with owner read and write, 0x8100 owner read only. DOS bits
    // sit in the low byte: 0x20 archive, plus 0x01 read-only or 0x02 hidden.
    const Expected expected[] = {
        {"photo.JPG", 8, 70000, 0x81800020}, {"old.ZIP", 0, 17, 0x81800020},
        {"dir/a.tar.gz", 0, 2, 0x81800020},  {"empty", 8, 0, 0x81800020},
        {"locked.txt", 8, 2, 0x81000021},    {".hidden", 8, 1, 0x81800022},
    };
    uint32_t offset = 0;
    for (size_t i = 0; i < parsed.members.size(); ++i) {
        const Member& m = parsed.members[i];
        SCOPED_TRACE(m.name);
        EXPECT_EQ(m.name, expected[i].name);
        EXPECT_EQ(m.method, expected[i].method);
        EXPECT_EQ(m.size, expected[i].size);
        EXPECT_EQ(m.external, expected[i].external);
        // Every member gets the same version-made-by value and flags 0, meaning no data
        // descriptor: sizes and CRC sit in the local header.
        EXPECT_EQ(m.madeBy, 0x0B17u);
        EXPECT_EQ(m.flags, 0u);
        EXPECT_EQ(m.localExtraLength, 17u);
        EXPECT_EQ(m.centralExtraLength, 9u);
        EXPECT_TRUE(m.localAgrees);
        EXPECT_EQ(m.offset, offset); // members follow each other without gaps
        EXPECT_EQ(m.centralModified, m.modified);
        if (m.method == 0) {
            EXPECT_EQ(m.compressed, m.size);
        }
        // The next local header starts after 30 fixed bytes, the name, the 17-byte extra and the
        // compressed data. Example: photo.JPG at 0 with its 9-byte name puts old.ZIP at 30 + 9 +
        // 17 + its compressed size.
        offset = m.offset + 30 + static_cast<uint32_t>(m.name.size()) + 17 + m.compressed;
    }
    // The central directory starts right after the last member's data.
    EXPECT_EQ(parsed.directoryOffset, offset);
    EXPECT_EQ(parsed.members[0].crc, Crc(photo));
    // The repeated-text half compresses enough that deflate shrinks the whole member despite the
    // noise.
    EXPECT_LT(parsed.members[0].compressed, parsed.members[0].size);
    // An empty member's CRC is that of no bytes, 0.
    EXPECT_EQ(parsed.members[3].crc, 0u);
    EXPECT_EQ(parsed.members[3].compressed, 2u); // an empty raw Deflate stream
}

TEST_F(ZipWriterTest, TimesAreClampedForTheStampButNotForTheDosDate) {
    struct Case {
        const char* what;
        time_t modified;
        uint32_t stamp;
        uint32_t dos;
    };
    // Each case gives the source's modification time, the expected stamp and the expected DOS
    // date. 2040 lies beyond a signed 32-bit count, so the stamp clamps to 2037-12-31 with the
    // same time of day while the DOS date keeps 2040. For 1960 the stamp clamps to 1970-01-01 with
    // its time of day, and the DOS date to its floor, 1980-01-01 00:00:00. The 2001 stamp is kept,
    // and its DOS seconds round 7 down to 6.
    const Case cases[] = {
        {"2040", Utc(2040, 6, 15, 10, 20, 30), static_cast<uint32_t>(Utc(2037, 12, 31, 10, 20, 30)),
         DosDateTime(2040, 6, 15, 10, 20, 30)},
        {"1960", Utc(1960, 3, 1, 8, 9, 10), static_cast<uint32_t>(Utc(1970, 1, 1, 8, 9, 10)),
         DosDateTime(1980, 1, 1, 0, 0, 0)},
        {"2001", Utc(2001, 2, 3, 4, 5, 7), static_cast<uint32_t>(Utc(2001, 2, 3, 4, 5, 7)),
         DosDateTime(2001, 2, 3, 4, 5, 6)},
    };
    // One shared access time shows that the access slot is filled from the file's own access time.
    const time_t accessed = Utc(2010, 7, 8, 9, 10, 11);
    ZipHandle archive;
    ASSERT_EQ(CreateZip(zip_, archive), kZipOk);
    for (const Case& c : cases) {
        std::string path = Source(c.what, c.what);
        SetTimes(path, accessed, c.modified);
        ASSERT_EQ(ZipAdd(*archive, c.what, path), kZipOk);
    }
    ASSERT_EQ(CloseZip(archive), kZipOk);

    Archive parsed = ParseArchive(ReadFileBytes(zip_));
    ASSERT_EQ(parsed.members.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].what);
        // The local and central copies of the modification stamp must agree in every case.
        EXPECT_EQ(parsed.members[i].modified, cases[i].stamp);
        EXPECT_EQ(parsed.members[i].centralModified, cases[i].stamp);
        EXPECT_EQ(parsed.members[i].accessed, static_cast<uint32_t>(accessed));
        EXPECT_EQ(parsed.members[i].dosTime, cases[i].dos);
    }
}

TEST_F(ZipWriterTest, FailedAdditionsKeepTheArchiveWhole) {
    std::string good = Source("good.txt", "good");
    std::string fifo = (dir_ / "src" / "pipe").string();
    // A FIFO is not a regular file and has no writer here, so reading it would block; the pipe
    // case below also checks that ZipAdd returns.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    ZipHandle archive;
    ASSERT_EQ(CreateZip(zip_, archive), kZipOk);
    // An empty member name is refused as a bad argument.
    EXPECT_EQ(ZipAdd(*archive, "", good), kZipArgs);
    EXPECT_EQ(ZipAdd(*archive, "missing", (dir_ / "nothing").string()), kZipNoFile);
    EXPECT_EQ(ZipAdd(*archive, "pipe", fifo), kZipNoFile); // and it does not hang
    // Adding the archive that is being written to itself is refused.
    EXPECT_EQ(ZipAdd(*archive, "self.zip", zip_), kZipArgs);
    // None of these is sticky: the archive takes further files.
    EXPECT_EQ(ZipAdd(*archive, "good.txt", good), kZipOk);
    EXPECT_EQ(CloseZip(archive), kZipOk);
    EXPECT_EQ(CloseZip(archive), kZipArgs); // already closed and freed

    CommandResult python = PythonZipCheck(zip_);
    EXPECT_EQ(python.status, 0) << python.output;
    // Only the good member is listed, so the refused additions left nothing behind.
    EXPECT_EQ(python.output, "good.txt 4 " + Hex8(Crc("good")) + "\n");
}

TEST_F(ZipWriterTest, MembersOfFourGibibytesAreRefused) {
    std::string huge = (dir_ / "src" / "huge.bin").string();
    { std::ofstream create(huge); }
    // truncate extends the empty file to exactly 2^32 bytes, one past the largest value a 32-bit
    // ZIP size field holds; where the file system refuses, the test is skipped.
    if (::truncate(huge.c_str(), 0x100000000LL) != 0) GTEST_SKIP() << "no sparse files here";
    std::string small = Source("small.txt", "small");

    ZipHandle archive;
    ASSERT_EQ(CreateZip(zip_, archive), kZipOk);
    // Refused from its size alone, after which the archive still takes the next file.
    EXPECT_EQ(ZipAdd(*archive, "huge.bin", huge), kZipTooLarge);
    EXPECT_EQ(ZipAdd(*archive, "small.txt", small), kZipOk);
    EXPECT_EQ(CloseZip(archive), kZipOk);
    CommandResult unzip = RunCommandWithErrors("unzip -t " + Quoted(zip_));
    EXPECT_EQ(unzip.status, 0) << unzip.output;
}

TEST_F(ZipWriterTest, OnlyUtf8NamesAreMarkedSoEveryReaderOpensTheArchive) {
    std::string file = Source("x.htm", "x");
    // Flag 0x800 marks a name as UTF-8 and is expected only for the second name, which is valid
    // UTF-8. The third holds a byte that is not valid UTF-8, so it stays unmarked and Python shows
    // it through code page 437.
    struct Case {
        std::string name;
        uint32_t flags;
        std::string pythonName; // Python reads unmarked names as code page 437
    } cases[] = {
        {"plain.htm", 0, "plain.htm"},
        {"caf\xC3\xA9.htm", 0x800, "caf\xC3\xA9.htm"},
        {"caf\xE9.htm", 0, "caf\xCE\x98.htm"},
    };
    ZipHandle archive;
    ASSERT_EQ(CreateZip(zip_, archive), kZipOk);
    for (const Case& c : cases)
        ASSERT_EQ(ZipAdd(*archive, c.name, file), kZipOk);
    ASSERT_EQ(CloseZip(archive), kZipOk);

    Archive parsed = ParseArchive(ReadFileBytes(zip_));
    ASSERT_EQ(parsed.members.size(), 3u);
    std::string expected;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(parsed.members[i].name, cases[i].name);
        EXPECT_EQ(parsed.members[i].flags, cases[i].flags) << cases[i].name;
        // The local header carries the same flag and the same name bytes.
        EXPECT_TRUE(parsed.members[i].localAgrees);
        expected += cases[i].pythonName + " 1 " + Hex8(Crc("x")) + "\n";
    }
    CommandResult python = PythonZipCheck(zip_);
    EXPECT_EQ(python.status, 0) << python.output;
    EXPECT_EQ(python.output, expected);
    CommandResult unzip = RunCommandWithErrors("unzip -t " + Quoted(zip_));
    EXPECT_EQ(unzip.status, 0) << unzip.output;
}

TEST_F(ZipWriterTest, LimitsOfTheFormatAreRefusedWithTheirOwnCodes) {
    std::string ten = Source("ten.txt", "0123456789");
    std::string eleven = Source("eleven.txt", "0123456789A");
    ZipLimits limits;
    // Limits far below the format's, so each refusal is reachable with tiny files.
    limits.MemberSize = 10;
    limits.Entries = 2;
    ZipHandle archive;
    ASSERT_EQ(CreateZip(zip_, archive, limits), kZipOk);
    // Refused before reading: the size the file system gives is too large.
    EXPECT_EQ(ZipAdd(*archive, "eleven.txt", eleven), kZipTooLarge);
    // Stored members keep their size; ten bytes fit.
    EXPECT_EQ(ZipAdd(*archive, "a.zip", ten), kZipOk);
    EXPECT_EQ(ZipAdd(*archive, "b.zip", ten), kZipOk);
    // A third entry passes Entries = 2.
    EXPECT_EQ(ZipAdd(*archive, "c.zip", ten), kZipTooManyEntries);
    EXPECT_EQ(CloseZip(archive), kZipOk);
    CommandResult python = PythonZipCheck(zip_);
    // The refused additions still leave an archive that Python reads cleanly.
    EXPECT_EQ(python.status, 0) << python.output;

    // Deflating ten bytes makes twelve: refused once the data is written.
    limits = ZipLimits();
    limits.MemberSize = 10;
    // The handle CloseZip cleared is reused, and the new archive overwrites zip_.
    ASSERT_EQ(CreateZip(zip_, archive, limits), kZipOk);
    EXPECT_EQ(ZipAdd(*archive, "a.txt", ten), kZipTooLarge);
    EXPECT_EQ(CloseZip(archive), kZipOk);
    EXPECT_EQ(PythonZipCheck(zip_).status, 0);

    limits = ZipLimits();
    limits.ArchiveSize = 60; // one header and a few bytes
    ASSERT_EQ(CreateZip(zip_, archive, limits), kZipOk);
    // The a.txt local header alone takes 30 + 5 + 17 = 52 bytes, leaving 8 under the limit for the
    // twelve deflated bytes.
    EXPECT_EQ(ZipAdd(*archive, "a.txt", ten), kZipArchiveTooLarge);
    EXPECT_EQ(CloseZip(archive), kZipOk);
    EXPECT_EQ(PythonZipCheck(zip_).status, 0);
}

TEST_F(ZipWriterTest, WriteErrorIsSticky) {
    std::string good = Source("good.txt", "good");
    ZipHandle archive;
    // /dev/full opens but fails every write, so creation succeeds and the first ZipAdd reports
    // kZipWrite.
    ASSERT_EQ(CreateZip("/dev/full", archive), kZipOk);
    EXPECT_EQ(ZipAdd(*archive, "good.txt", good), kZipWrite);
    // After a write error every later call reports kZipPrevious instead of trying again.
    EXPECT_EQ(ZipAdd(*archive, "good.txt", good), kZipPrevious);
    // Close still returns the write error, and it still clears the handle.
    EXPECT_EQ(CloseZip(archive), kZipWrite);
    EXPECT_FALSE(archive);
}

TEST_F(ZipWriterTest, CreateFailsWithoutHandleWhenTheFileCannotBeMade) {
    ZipHandle archive;
    // Missing parent folders make the file impossible to create, and the handle stays empty.
    EXPECT_EQ(CreateZip((dir_ / "no" / "such" / "a.zip").string(), archive), kZipNoFile);
    EXPECT_FALSE(archive);
}

TEST_F(ZipWriterTest, OutputThatCannotBeRewoundGetsDataDescriptors) {
    std::string fifo = (dir_ / "out.pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing blocks until a reader opens it, so the reader thread starts
    // before CreateZip; after join, received holds what came through the pipe.
    std::thread reader([&] { received = ReadFileBytes(fifo); });
    std::string photo = Source("photo.jpg", MixedContent(50000, 6));
    std::string stored = Source("old.zip", "stored bytes");

    ZipHandle archive;
    ZipResult created = CreateZip(fifo, archive);
    EXPECT_EQ(created, kZipOk);
    if (created == kZipOk) {
        EXPECT_EQ(ZipAdd(*archive, "photo.jpg", photo), kZipOk);
        EXPECT_EQ(ZipAdd(*archive, "old.zip", stored), kZipOk);
    }
    // With no handle, CloseZip reports kZipArgs, so the expected code depends on whether creation
    // succeeded.
    EXPECT_EQ(CloseZip(archive), created == kZipOk ? kZipOk : kZipArgs);
    reader.join();

    // Saved to a regular file so unzip and Python can read it.
    WriteFileBytes(zip_, received);
    Archive parsed = ParseArchive(received);
    ASSERT_EQ(parsed.members.size(), 2u);
    // Flag 8 (bit 3) says the CRC and sizes follow the data in a descriptor, because a pipe cannot
    // be rewound to fill them into the local header.
    EXPECT_EQ(parsed.members[0].flags, 8u);
    CommandResult python = PythonZipCheck(zip_);
    EXPECT_EQ(python.status, 0) << python.output;
    CommandResult unzip = RunCommandWithErrors("unzip -t " + Quoted(zip_));
    EXPECT_EQ(unzip.status, 0) << unzip.output;
}

TEST_F(ZipWriterTest, FolderSourceBecomesAFolderEntry) {
    fs::create_directories(dir_ / "src" / "Day1");
    ZipHandle archive;
    ASSERT_EQ(CreateZip(zip_, archive), kZipOk);
    ASSERT_EQ(ZipAdd(*archive, "Day1", (dir_ / "src" / "Day1").string()), kZipOk);
    ASSERT_EQ(CloseZip(archive), kZipOk);
    Archive parsed = ParseArchive(ReadFileBytes(zip_));
    ASSERT_EQ(parsed.members.size(), 1u);
    // The writer appends the slash that marks a folder entry.
    EXPECT_EQ(parsed.members[0].name, "Day1/");
    EXPECT_EQ(parsed.members[0].method, 0u);
    EXPECT_EQ(parsed.members[0].size, 0u);
    // The upper half is a Unix directory mode with owner read, write and execute (0x41C0), and the
    // low byte is the DOS directory bit 0x10.
    EXPECT_EQ(parsed.members[0].external, 0x41C00010u);
    CommandResult unzip = RunCommandWithErrors("unzip -t " + Quoted(zip_));
    EXPECT_EQ(unzip.status, 0) << unzip.output;
}

TEST(ZipResultTextTest, NamesEveryCodeAndAdmitsUnknownOnes) {
    // Each named code maps to its own text; any other value, such as 0x12345, gets the fallback
    // text.
    const std::pair<uint32_t, const char*> cases[] = {
        {kZipOk, "Success"},
        {kZipDupHandle, "Culdn't duplicate handle"},
        {kZipNoFile, "Couldn't create/open file"},
        {kZipWrite, "Error writing to file"},
        {kZipPrevious, "Caller: there was a previous error"},
        {kZipEnded, "Caller: additions to the zip have already been ended"},
        {kZipSizeChanged, "Zip-bug: the anticipated size turned out wrong"},
        {kZipFlate, "Zip-bug: an internal error during flation"},
        {kZipTooLarge, "Caller: the file is too large for a zip archive"},
        {kZipTooManyEntries,
         "Caller: the archive has too many entries (a zip archive holds at most 65535)"},
        {0x12345, "unknown zip result code"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_STREQ(ZipResultText(code), text);
}

} // namespace
