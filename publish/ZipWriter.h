#pragma once
// Writes zip archives: create, add files one by one under their names inside
// the archive, close (which writes the central directory). Members are stored
// when their name says they are compressed already, else raw-deflated.
//
//   ZipHandle zip;
//   ZipResult result = CreateZip("/tmp/Trip.zip", zip);
//   if (result == kZipOk) result = ZipAdd(*zip, "main/a.jpg", "/home/ann/out/main/a.jpg");
//   ZipResult closed = CloseZip(zip);  // always frees the archive
//
// No Zip64: a member of 4 GiB or more is refused with kZipTooLarge, one that
// would make the archive grow past 4 GiB with kZipArchiveTooLarge, a 65536th
// with kZipTooManyEntries, instead of being written in a form readers would
// misread.
//
// Names are bytes, as file names are here. Those that are valid UTF-8 are
// marked so; others (Latin-1 names from older disks) are stored as they are,
// unmarked, which every reader accepts and extracts under the same bytes.

#include <cstdint>
#include <memory>
#include <string>

namespace kestor {

enum ZipResult : uint32_t {
    kZipOk = 0x00000000,
    kZipDupHandle = 0x00000100,
    kZipNoFile = 0x00000200,
    kZipNoAlloc = 0x00000300,
    kZipWrite = 0x00000400,
    kZipNotFound = 0x00000500,
    kZipMore = 0x00000600,
    kZipCorrupt = 0x00000700,
    kZipRead = 0x00000800,
    kZipArgs = 0x00010000,
    kZipNotMemory = 0x00020000,
    kZipMemorySize = 0x00030000,
    kZipPrevious = 0x00040000,
    kZipEnded = 0x00050000,
    kZipSizeChanged = 0x00060000,
    kZipPartialUnzip = 0x00070000,
    kZipMixed = 0x00080000,
    kZipTooLarge = 0x00090000,
    kZipTooManyEntries = 0x000A0000,
    kZipArchiveTooLarge = 0x000B0000,
    kZipNotInitialised = 0x01000000,
    kZipSeek = 0x02000000,
    kZipNoChange = 0x04000000,
    kZipFlate = 0x05000000,
};

// The text describing a result code; "unknown zip result code" for others.
const char* ZipResultText(uint32_t code);

class ZipArchive;
struct ZipArchiveDeleter {
    void operator()(ZipArchive* archive) const;
};
// Dropping an archive without CloseZip closes it the same way.
using ZipHandle = std::unique_ptr<ZipArchive, ZipArchiveDeleter>;

// What the format can hold; tests lower them to reach them with small files.
struct ZipLimits {
    std::uint64_t MemberSize = 0xFFFFFFFE;  // bytes of one member, before and after deflating
    std::uint64_t ArchiveSize = 0xFFFFFFFE; // offsets of members and the directory
    std::size_t Entries = 0xFFFF;
};

// Creates or truncates the file at path. On failure `archive` stays empty and
// the result is kZipNoFile.
ZipResult CreateZip(const std::string& path, ZipHandle& archive);
ZipResult CreateZip(const std::string& path, ZipHandle& archive, const ZipLimits& limits);

// Appends the file (or, for a folder, a folder entry) at sourcePath under
// name; "\" in the name becomes "/". A write failure is remembered: every
// later addition fails with kZipPrevious.
ZipResult ZipAdd(ZipArchive& archive, const std::string& name, const std::string& sourcePath);

// Writes the central directory and end record for the entries added so far,
// closes the file and frees the archive (archive is empty afterwards).
ZipResult CloseZip(ZipHandle& archive);

// True when path is the very file the archive is being written to.
bool ZipWritesTo(const ZipArchive& archive, const std::string& path);

} // namespace kestor
