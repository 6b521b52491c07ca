/*
 * Writes zip archives without Zip64. Each Add opens a source and writes a local header with
 * placeholder sizes. It then stores or raw-deflates the data while computing its CRC-32. After
 * that it either rewrites the header in place with the real sizes (regular-file output) or follows
 * the data with a data descriptor (unseekable output). Members that went in whole are kept in
 * memory, and Close writes their central records and the end record after the last of them. A
 * failed member is truncated away on seekable output; a write failure or an impossible rewind
 * makes every later Add return kZipPrevious.
 */
#include "publish/ZipWriter.h"

#include "platform/PathText.h"
#include "platform/RetryOnEintr.h"
#include "platform/UniqueFd.h"
#include "platform/Utf8Text.h"

#include <zlib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

namespace kestor {

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034B50;
constexpr uint32_t kCentralHeaderSignature = 0x02014B50;
constexpr uint32_t kEndRecordSignature = 0x06054B50;
constexpr uint32_t kDataDescriptorSignature = 0x08074B50;
constexpr uint16_t kVersionMadeBy = 0x0B17; // host 11, zip 2.3
constexpr uint16_t kVersionNeeded = 20;
// Set while the local header still holds placeholder sizes. FinishEntry clears it once the header
// is rewritten, and keeps it for output that gets a data descriptor.
constexpr uint16_t kFlagSizesFollow = 0x0008;
// Readers are told which names are UTF-8, or they would take them for an old
// DOS code page and garble every non-ASCII name. The flag on a name that is
// not UTF-8 makes strict readers (Python's zipfile) refuse the whole archive.
constexpr uint16_t kFlagUtf8Name = 0x0800;
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
constexpr uint16_t kExtendedTimeId = 0x5455; // "UT"
constexpr uint8_t kExtendedTimeFlags = 0x07; // modification, access, creation
constexpr int kDeflateLevel = 8;
// Negative window bits make zlib write raw deflate data with no zlib header or checksum, which is
// what a zip member holds; 15 is the largest window.
constexpr int kRawDeflateWindowBits = -15;
constexpr int kDeflateMemLevel = 8;
// Each member uses a 16 KiB read buffer, and deflated members also use a 16 KiB output buffer.
constexpr size_t kChunkSize = 16384;
// The name length field is 16 bits wide.
constexpr size_t kMaxNameLength = 0xFFFF;
// The format's own limits (ZipLimits' defaults) are below 0xFFFFFFFF: that
// value in a size or offset tells readers to look for Zip64 fields, which this
// writer does not write.

constexpr uint32_t kDosReadOnly = 0x01;
constexpr uint32_t kDosHidden = 0x02;
constexpr uint32_t kDosDirectory = 0x10;
constexpr uint32_t kDosArchive = 0x20;
// The Unix file type and permission bits sit in the high 16 bits of the external attributes and
// the DOS attributes in the low byte. kUnixRegular is S_IFREG shifted left by 16, and
// kUnixOwnerRead is 0400 shifted left by 16.
constexpr uint32_t kUnixDirectory = 0x40000000;
constexpr uint32_t kUnixRegular = 0x80000000;
constexpr uint32_t kUnixOwnerRead = 0x01000000;
constexpr uint32_t kUnixOwnerWrite = 0x00800000;
constexpr uint32_t kUnixOwnerExecute = 0x00400000;

// Members with these extensions are already compressed and are stored as they are.
const char* const kStoredExtensions[] = {".z",   ".zip", ".zoo", ".arc",
                                         ".lzh", ".arj", ".gz",  ".tgz"};

// ---- little-endian record building ----------------------------------------------

class RecordBytes {
public:
    // Little-endian throughout: U32(0x12345678) appends the bytes 78 56 34 12.
    void U8(uint8_t value) { bytes_.push_back(value); }
    void U16(uint16_t value) {
        U8(static_cast<uint8_t>(value));
        U8(static_cast<uint8_t>(value >> 8));
    }
    void U32(uint32_t value) {
        U16(static_cast<uint16_t>(value));
        U16(static_cast<uint16_t>(value >> 16));
    }
    void Text(const std::string& text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// ---- file descriptors -----------------------------------------------------------

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t written = RetryOnEintr([&] { return ::write(fd, bytes, size); });
        // A write that makes no progress counts as a failure, so the loop cannot spin.
        if (written <= 0) return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

bool WriteAllAt(int fd, const std::vector<uint8_t>& data, uint64_t offset) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t written = RetryOnEintr([&] {
            // pwrite does not move the file position, so later Write calls go on appending at the
            // end.
            return ::pwrite(fd, data.data() + done, data.size() - done,
                            static_cast<off_t>(offset + done));
        });
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

// Bytes read; -1 on a read error.
ssize_t ReadSome(int fd, uint8_t* buffer, size_t size) {
    return RetryOnEintr([&] { return ::read(fd, buffer, size); });
}

// ---- what an entry records of its source ------------------------------------------

struct SourceFacts {
    bool isDirectory = false;
    uint64_t size = 0;
    struct timespec modified {};
    struct timespec accessed {};
    struct timespec created {};
    mode_t mode = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

bool ReadSourceFacts(int fd, SourceFacts& facts) {
    struct statx extended {};
    // statx on the open descriptor itself (an empty path with AT_EMPTY_PATH) describes exactly the
    // file that will be read, whatever the path names later.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &extended) == 0) {
        facts.isDirectory = S_ISDIR(extended.stx_mode);
        facts.size = extended.stx_size;
        facts.mode = extended.stx_mode;
        facts.modified = {extended.stx_mtime.tv_sec, extended.stx_mtime.tv_nsec};
        facts.accessed = {extended.stx_atime.tv_sec, extended.stx_atime.tv_nsec};
        // File systems without a birth time give the modification time instead.
        facts.created = (extended.stx_mask & STATX_BTIME)
                            ? timespec{extended.stx_btime.tv_sec, extended.stx_btime.tv_nsec}
                            : facts.modified;
        // makedev rebuilds a dev_t, so the device compares with the st_dev that Create took from
        // fstat.
        facts.device = makedev(extended.stx_dev_major, extended.stx_dev_minor);
        facts.inode = extended.stx_ino;
        return true;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) return false;
    facts.isDirectory = S_ISDIR(info.st_mode);
    facts.size = static_cast<uint64_t>(info.st_size);
    facts.mode = info.st_mode;
    facts.modified = info.st_mtim;
    facts.accessed = info.st_atim;
    // fstat has no birth time, so the creation time falls back to the modification time.
    facts.created = info.st_mtim;
    facts.device = info.st_dev;
    facts.inode = info.st_ino;
    return true;
}

bool CalendarFieldsUtc(time_t seconds, struct tm& fields) {
    return ::gmtime_r(&seconds, &fields) != nullptr;
}

void SetDay(struct tm& fields, int year, int month, int day) {
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
}

void SetTimeOfDay(struct tm& fields, int hour, int minute, int second) {
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
}

// DOS time in the low word, date in the high word, from UTC calendar fields.
// The DOS calendar runs from 1980 to 2107; times outside are pinned to its ends.
uint32_t DosDateTime(time_t seconds) {
    struct tm t {};
    bool known = CalendarFieldsUtc(seconds, t);
    // When gmtime_r fails, the sign of the seconds alone chooses which end to pin to.
    bool early = known ? t.tm_year < 80 : seconds < 0;
    bool late = known ? t.tm_year > 207 : seconds >= 0;
    if (early) {
        SetDay(t, 1980, 1, 1);
        SetTimeOfDay(t, 0, 0, 0);
    }
    if (late) {
        SetDay(t, 2107, 12, 31);
        SetTimeOfDay(t, 23, 59, 58);
    }
    // Seconds are stored halved: 13:45:31 gives (13<<11)|(45<<5)|15 = 28079, which reads back as
    // 13:45:30.
    uint32_t dosTime = static_cast<uint32_t>((t.tm_hour << 11) | (t.tm_min << 5) | (t.tm_sec / 2));
    // The year counts from 1980 in 7 bits, so tm_year 80 to 207 becomes 0 to 127.
    uint32_t dosDate =
        static_cast<uint32_t>(((t.tm_year - 80) << 9) | ((t.tm_mon + 1) << 5) | t.tm_mday);
    return (dosDate << 16) | dosTime;
}

// The extended time stamp's seconds: the UTC calendar fields, the year kept
// within 1970..2037 (same time of day on the first or last day), counted as a
// local time without daylight saving, which is what timegm does.
uint32_t ExtendedTimeStamp(time_t seconds) {
    struct tm t {};
    if (!CalendarFieldsUtc(seconds, t)) {
        bool early = seconds < 0;
        SetDay(t, early ? 1970 : 2037, early ? 1 : 12, early ? 1 : 31);
        SetTimeOfDay(t, early ? 0 : 23, early ? 0 : 59, early ? 0 : 59);
    }
    if (t.tm_year < 70) SetDay(t, 1970, 1, 1);
    if (t.tm_year > 137) SetDay(t, 2037, 12, 31);
    // timegm turns the possibly adjusted fields back into seconds, and the 2037 ceiling keeps the
    // value within the 32-bit field.
    return static_cast<uint32_t>(::timegm(&t));
}

std::string OwnNameOf(const std::string& path) {
    size_t end = path.find_last_not_of('/');
    // Trailing slashes are ignored: "a/b/" gives "b", and a path of only slashes gives an empty
    // name.
    return end == std::string::npos ? std::string() : FileNameOf(path.substr(0, end + 1));
}

uint32_t ExternalAttributes(const SourceFacts& facts, const std::string& sourcePath) {
    // Only the owner's write bit decides read-only; group and other permissions are not recorded.
    bool readOnly = (facts.mode & S_IWUSR) == 0;
    uint32_t attributes =
        facts.isDirectory ? (kDosDirectory | kUnixDirectory) : (kDosArchive | kUnixRegular);
    if (readOnly) attributes |= kDosReadOnly;
    // A name starting with "." is marked hidden for DOS readers.
    if (OwnNameOf(sourcePath).compare(0, 1, ".") == 0) attributes |= kDosHidden;
    attributes |= kUnixOwnerRead;
    if (!readOnly) attributes |= kUnixOwnerWrite;
    // A folder its owner cannot enter would be useless once extracted.
    if (facts.isDirectory) attributes |= kUnixOwnerExecute;
    // A writable regular file gives 0x81800020: S_IFREG, owner read and write, and the DOS archive
    // bit.
    return attributes;
}

bool IsStoredByName(const std::string& name) {
    size_t dot = name.rfind('.');
    // With no dot there is no extension. The comparison ignores case, so "a.ZIP" and "b.tar.gz"
    // are both stored.
    if (dot == std::string::npos) return false;
    std::string extension = AsciiLower(name.substr(dot));
    for (const char* stored : kStoredExtensions)
        if (extension == stored) return true;
    return false;
}

bool HasNonAsciiByte(const std::string& text) {
    return std::any_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

bool IsMarkedUtf8(const std::string& name) {
    // Pure ASCII names get no flag, as they read the same in any code page. A non-ASCII name gets
    // the flag only when RepairUtf8 leaves it unchanged.
    return HasNonAsciiByte(name) && RepairUtf8(name) == name;
}

struct ZipEntry {
    std::string name;
    uint16_t flags = 0;
    uint16_t method = kMethodStored;
    uint32_t dosDateTime = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    uint32_t externalAttributes = 0;
    // Where the member's local header starts: the central record points here, and Failed truncates
    // back to it.
    uint64_t offset = 0;
    uint32_t modifiedStamp = 0;
    uint32_t accessedStamp = 0;
    uint32_t createdStamp = 0;
};

// The fields local headers and central records share, in their common order:
// version needed, flags, method, DOS time, CRC, sizes and the name's length.
void AppendEntryFields(RecordBytes& record, const ZipEntry& entry) {
    record.U16(kVersionNeeded);
    record.U16(entry.flags);
    record.U16(entry.method);
    record.U32(entry.dosDateTime);
    record.U32(entry.crc);
    record.U32(static_cast<uint32_t>(entry.compressedSize));
    record.U32(static_cast<uint32_t>(entry.size));
    record.U16(static_cast<uint16_t>(entry.name.size()));
}

RecordBytes LocalHeader(const ZipEntry& entry) {
    RecordBytes record;
    record.U32(kLocalHeaderSignature);
    AppendEntryFields(record, entry);
    // Extra field length: 2 for the id, 2 for the size, and 13 of data (one flag byte and three
    // 32-bit times), giving 17.
    record.U16(17);
    record.Text(entry.name);
    record.U16(kExtendedTimeId);
    record.U16(13);
    record.U8(kExtendedTimeFlags);
    record.U32(entry.modifiedStamp);
    record.U32(entry.accessedStamp);
    record.U32(entry.createdStamp);
    return record;
}

void AppendCentralRecord(RecordBytes& record, const ZipEntry& entry) {
    record.U32(kCentralHeaderSignature);
    record.U16(kVersionMadeBy);
    AppendEntryFields(record, entry);
    // The central copy carries only the modification time: 2 + 2 + 1 flag byte + 4 = 9 bytes.
    record.U16(9);
    record.U16(0); // comment length
    record.U16(0); // disk number start
    record.U16(0); // internal attributes
    record.U32(entry.externalAttributes);
    record.U32(static_cast<uint32_t>(entry.offset));
    record.Text(entry.name);
    record.U16(kExtendedTimeId);
    record.U16(5);
    record.U8(kExtendedTimeFlags);
    record.U32(entry.modifiedStamp);
}

void AppendEndRecord(RecordBytes& record, size_t entries, uint64_t directorySize,
                     uint64_t directoryOffset) {
    record.U32(kEndRecordSignature);
    record.U16(0); // this disk
    record.U16(0); // disk with the central directory
    // The entries on this disk and the total are the same number, since everything is on one disk.
    record.U16(static_cast<uint16_t>(entries));
    record.U16(static_cast<uint16_t>(entries));
    record.U32(static_cast<uint32_t>(directorySize));
    record.U32(static_cast<uint32_t>(directoryOffset));
    record.U16(0); // comment length
}

// Releases the compressor whatever way the member's data ends.
class RawDeflater {
public:
    RawDeflater() {
        // Level 8 and memory level 8 with the default strategy. When ready_ is false, CopyDeflated
        // fails with kZipFlate.
        ready_ = ::deflateInit2(&stream_, kDeflateLevel, Z_DEFLATED, kRawDeflateWindowBits,
                                kDeflateMemLevel, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~RawDeflater() {
        // deflateEnd runs only for a stream that deflateInit2 set up.
        if (ready_) ::deflateEnd(&stream_);
    }
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;
    bool ready() const { return ready_; }
    z_stream& stream() { return stream_; }

private:
    z_stream stream_{};
    bool ready_ = false;
};

} // namespace

// ---- the archive ------------------------------------------------------------------

class ZipArchive {
public:
    static ZipResult Create(const std::string& path, const ZipLimits& limits, ZipHandle& archive);
    ZipResult Add(const std::string& name, const std::string& sourcePath);
    ZipResult Close();
    bool WritesTo(const std::string& path) const;

private:
    ZipArchive() = default;

    ZipResult CheckCanAdd(const std::string& name) const;
    ZipResult OpenSource(const std::string& sourcePath, UniqueFd& source, SourceFacts& facts) const;
    ZipEntry StartEntry(const std::string& name, const std::string& sourcePath,
                        const SourceFacts& facts) const;
    ZipResult WriteEntry(ZipEntry& entry, int source, const SourceFacts& facts);
    ZipResult CopyStored(int source, ZipEntry& entry, uint64_t& bytesRead);
    ZipResult CopyDeflated(int source, ZipEntry& entry, uint64_t& bytesRead);
    ZipResult FinishEntry(ZipEntry& entry);
    ZipResult Failed(ZipResult result, uint64_t entryOffset);
    bool Write(const void* data, size_t size);
    bool Write(const RecordBytes& record) {
        return Write(record.bytes().data(), record.bytes().size());
    }

    UniqueFd file_;
    ZipLimits limits_;
    // True only for a regular file. It chooses between rewriting headers in place and writing data
    // descriptors, and decides whether a failed member can be cut off.
    bool seekable_ = false;
    // The archive file's identity, checked by OpenSource and WritesTo so the archive is never
    // added to itself.
    dev_t device_ = 0;
    ino_t inode_ = 0;
    // Bytes appended so far through Write: the start of the next member and, at Close, of the
    // central directory. Rewrites done with pwrite leave it unchanged.
    uint64_t offset_ = 0;
    std::vector<ZipEntry> entries_;
    // Once set, every later Add returns kZipPrevious.
    ZipResult stickyError_ = kZipOk;
    bool closed_ = false;
};

ZipResult ZipArchive::Create(const std::string& path, const ZipLimits& limits, ZipHandle& archive) {
    // Emptied first, so the handle is empty whenever Create fails.
    archive.reset();
    ZipHandle created(new ZipArchive());
    created->limits_ = limits;
    // O_TRUNC overwrites an existing file from the start; the 0666 mode is left to the umask.
    created->file_ = UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    struct stat info {};
    if (!created->file_.IsOpen() || ::fstat(created->file_.Get(), &info) != 0) return kZipNoFile;
    created->seekable_ = S_ISREG(info.st_mode);
    created->device_ = info.st_dev;
    created->inode_ = info.st_ino;
    archive = std::move(created);
    return kZipOk;
}

bool ZipArchive::WritesTo(const std::string& path) const {
    struct stat info {};
    // A path that cannot be stat-ed is never the archive.
    if (::stat(path.c_str(), &info) != 0) return false;
    return info.st_dev == device_ && info.st_ino == inode_;
}

bool ZipArchive::Write(const void* data, size_t size) {
    if (!WriteAll(file_.Get(), data, size)) return false;
    // offset_ advances only when every byte went out.
    offset_ += size;
    return true;
}

ZipResult ZipArchive::CheckCanAdd(const std::string& name) const {
    // A sticky error is reported before a closed archive and before any check of the name.
    if (stickyError_ != kZipOk) return kZipPrevious;
    if (closed_) return kZipEnded;
    if (name.empty() || name.size() > kMaxNameLength) return kZipArgs;
    // Only whole members count, because a failed one is never appended to entries_.
    if (entries_.size() >= limits_.Entries) return kZipTooManyEntries;
    return kZipOk;
}

ZipResult ZipArchive::OpenSource(const std::string& sourcePath, UniqueFd& source,
                                 SourceFacts& facts) const {
    // Non-blocking so that a pipe among the files cannot hang the archive.
    source = UniqueFd(::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!source.IsOpen() || !ReadSourceFacts(source.Get(), facts)) return kZipNoFile;
    // Only regular files and folders are accepted; a FIFO or device opened without blocking is
    // refused here.
    if (!facts.isDirectory && !S_ISREG(facts.mode)) return kZipNoFile;
    // The source is the archive itself.
    if (facts.device == device_ && facts.inode == inode_) return kZipArgs;
    // Checked early against the size stat reports; FinishEntry checks the compressed size again.
    if (facts.size > limits_.MemberSize) return kZipTooLarge;
    return kZipOk;
}

ZipEntry ZipArchive::StartEntry(const std::string& name, const std::string& sourcePath,
                                const SourceFacts& facts) const {
    ZipEntry entry;
    entry.name = name;
    // Folders always get a trailing "/" so that readers take them as folders.
    if (facts.isDirectory && entry.name.back() != '/') entry.name += '/';
    entry.method =
        facts.isDirectory || IsStoredByName(entry.name) ? kMethodStored : kMethodDeflated;
    entry.flags = kFlagSizesFollow | (IsMarkedUtf8(entry.name) ? kFlagUtf8Name : 0);
    entry.dosDateTime = DosDateTime(facts.modified.tv_sec);
    entry.size = facts.isDirectory ? 0 : facts.size;
    // A stored member's compressed size is known up front. A deflated one starts at 0 until
    // CopyDeflated counts its output.
    entry.compressedSize = entry.method == kMethodStored ? entry.size : 0;
    entry.externalAttributes = ExternalAttributes(facts, sourcePath);
    entry.offset = offset_;
    entry.modifiedStamp = ExtendedTimeStamp(facts.modified.tv_sec);
    entry.accessedStamp = ExtendedTimeStamp(facts.accessed.tv_sec);
    entry.createdStamp = ExtendedTimeStamp(facts.created.tv_sec);
    return entry;
}

ZipResult ZipArchive::Add(const std::string& name, const std::string& sourcePath) {
    std::string zipName = name;
    // Backslashes become forward slashes before any check, since zip names separate folders with
    // "/".
    std::replace(zipName.begin(), zipName.end(), '\\', '/');
    ZipResult result = CheckCanAdd(zipName);
    if (result != kZipOk) return result;

    UniqueFd source;
    SourceFacts facts;
    result = OpenSource(sourcePath, source, facts);
    // Nothing has been written yet, so these failures need no rewind and set no sticky error.
    if (result != kZipOk) return result;

    ZipEntry entry = StartEntry(zipName, sourcePath, facts);
    result = WriteEntry(entry, source.Get(), facts);
    // The entry is not kept, and Failed cuts its bytes off the archive where it can.
    if (result != kZipOk) return Failed(result, entry.offset);
    entries_.push_back(std::move(entry));
    return kZipOk;
}

ZipResult ZipArchive::WriteEntry(ZipEntry& entry, int source, const SourceFacts& facts) {
    if (!Write(LocalHeader(entry))) return kZipWrite;
    uint64_t bytesRead = 0;
    if (!facts.isDirectory) {
        ZipResult copied = entry.method == kMethodStored ? CopyStored(source, entry, bytesRead)
                                                         : CopyDeflated(source, entry, bytesRead);
        if (copied != kZipOk) return copied;
    }
    // Catches a file that shrank or grew since it was stat-ed; a folder reads 0 bytes and expects
    // 0.
    if (bytesRead != entry.size) return kZipSizeChanged;
    return FinishEntry(entry);
}

ZipResult ZipArchive::CopyStored(int source, ZipEntry& entry, uint64_t& bytesRead) {
    std::vector<uint8_t> buffer(kChunkSize);
    uLong crc = ::crc32(0L, Z_NULL, 0);
    // One byte more than expected is enough to tell that the file grew.
    while (bytesRead <= entry.size) {
        ssize_t got = ReadSome(source, buffer.data(), buffer.size());
        if (got < 0) return kZipRead;
        // Reaching end of file before the expected size leaves bytesRead short, which WriteEntry
        // reports as kZipSizeChanged.
        if (got == 0) break;
        crc = ::crc32(crc, buffer.data(), static_cast<uInt>(got));
        bytesRead += static_cast<uint64_t>(got);
        if (!Write(buffer.data(), static_cast<size_t>(got))) return kZipWrite;
    }
    entry.crc = static_cast<uint32_t>(crc);
    // This equals the bytes actually written, even when the file grew, so the header never claims
    // data that is not there.
    entry.compressedSize = bytesRead;
    return kZipOk;
}

ZipResult ZipArchive::CopyDeflated(int source, ZipEntry& entry, uint64_t& bytesRead) {
    RawDeflater deflater;
    if (!deflater.ready()) return kZipFlate;
    z_stream& stream = deflater.stream();
    std::vector<uint8_t> input(kChunkSize);
    std::vector<uint8_t> output(kChunkSize);
    uLong crc = ::crc32(0L, Z_NULL, 0);
    uint64_t written = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        ssize_t got = ReadSome(source, input.data(), input.size());
        if (got < 0) return kZipRead;
        // crc32 with a length of 0 leaves the CRC unchanged, so the final empty read does no harm.
        crc = ::crc32(crc, input.data(), static_cast<uInt>(got));
        bytesRead += static_cast<uint64_t>(got);
        // A file that grew is caught here, before any more of it is compressed.
        if (bytesRead > entry.size) return kZipSizeChanged;
        stream.next_in = input.data();
        stream.avail_in = static_cast<uInt>(got);
        // The empty read at end of file is the signal to finish the stream.
        int flush = got == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = output.data();
            stream.avail_out = static_cast<uInt>(output.size());
            status = ::deflate(&stream, flush);
            if (status == Z_STREAM_ERROR) return kZipFlate;
            size_t produced = output.size() - stream.avail_out;
            if (!Write(output.data(), produced)) return kZipWrite;
            written += produced;
        } while (stream.avail_out == 0);
        // Under Z_FINISH, deflate stopping short of Z_STREAM_END with output room left is treated
        // as a compressor error.
        if (flush == Z_FINISH && status != Z_STREAM_END) return kZipFlate;
    }
    entry.crc = static_cast<uint32_t>(crc);
    entry.compressedSize = written;
    return kZipOk;
}

// The sizes and CRC are known now: the local header gets them (and loses the
// "sizes follow" flag). Output that cannot be rewound gets a data descriptor.
ZipResult ZipArchive::FinishEntry(ZipEntry& entry) {
    // Incompressible data can come out larger than its source, so the member limit is checked
    // again on the compressed size.
    if (entry.compressedSize > limits_.MemberSize) return kZipTooLarge;
    // offset_ is now the end of this member's data, so this checks the archive as grown by it.
    if (offset_ > limits_.ArchiveSize) return kZipArchiveTooLarge;
    if (!seekable_) {
        RecordBytes descriptor;
        descriptor.U32(kDataDescriptorSignature);
        descriptor.U32(entry.crc);
        descriptor.U32(static_cast<uint32_t>(entry.compressedSize));
        descriptor.U32(static_cast<uint32_t>(entry.size));
        // The flag stays set, telling readers to take the sizes and CRC from this descriptor.
        return Write(descriptor) ? kZipOk : kZipWrite;
    }
    entry.flags &= static_cast<uint16_t>(~kFlagSizesFollow);
    // The rewritten header has the same length as the first (same name, same extra field), so it
    // overwrites exactly the placeholder and leaves the data untouched.
    if (!WriteAllAt(file_.Get(), LocalHeader(entry).bytes(), entry.offset)) return kZipWrite;
    return kZipOk;
}

// A failed member is cut off again so the archive holds only whole members.
// When that is impossible the archive is in an unknown state and refuses more.
ZipResult ZipArchive::Failed(ZipResult result, uint64_t entryOffset) {
    bool rewound = seekable_ && ::ftruncate(file_.Get(), static_cast<off_t>(entryOffset)) == 0 &&
                   ::lseek(file_.Get(), static_cast<off_t>(entryOffset), SEEK_SET) >= 0;
    if (rewound) offset_ = entryOffset;
    // A member that failed for another reason but was cut off cleanly leaves the archive open to
    // further additions.
    if (result == kZipWrite || !rewound) stickyError_ = kZipWrite;
    return result;
}

ZipResult ZipArchive::Close() {
    // A second call writes nothing and reports success.
    if (closed_) return kZipOk;
    closed_ = true;
    // After a failed member the directory goes right after the last whole one.
    if (seekable_ && (::ftruncate(file_.Get(), static_cast<off_t>(offset_)) != 0 ||
                      ::lseek(file_.Get(), static_cast<off_t>(offset_), SEEK_SET) < 0)) {
        // The descriptor is dropped without writing a directory, and the file is left as it
        // stands.
        file_.Reset();
        return kZipWrite;
    }
    uint64_t directoryOffset = offset_;
    RecordBytes directory;
    for (const ZipEntry& entry : entries_)
        AppendCentralRecord(directory, entry);
    // Measured before the end record joins the same buffer, because the end record needs the size
    // of the central records alone.
    uint64_t directorySize = directory.bytes().size();
    AppendEndRecord(directory, entries_.size(), directorySize, directoryOffset);
    bool written = Write(directory);
    bool closedCleanly = file_.Close();
    // The result is kZipOk only when both the directory write and closing the descriptor succeed.
    return written && closedCleanly ? kZipOk : kZipWrite;
}

void ZipArchiveDeleter::operator()(ZipArchive* archive) const {
    if (!archive) return;
    // A handle dropped without CloseZip still gets its directory written, though the result is
    // lost.
    archive->Close();
    delete archive;
}

// ---- the public calls -------------------------------------------------------------

ZipResult CreateZip(const std::string& path, ZipHandle& archive) {
    return ZipArchive::Create(path, ZipLimits(), archive);
}

ZipResult CreateZip(const std::string& path, ZipHandle& archive, const ZipLimits& limits) {
    return ZipArchive::Create(path, limits, archive);
}

ZipResult ZipAdd(ZipArchive& archive, const std::string& name, const std::string& sourcePath) {
    return archive.Add(name, sourcePath);
}

ZipResult CloseZip(ZipHandle& archive) {
    // There is no archive to close.
    if (!archive) return kZipArgs;
    ZipResult result = archive->Close();
    // The handle is emptied whatever the result.
    archive.reset();
    return result;
}

bool ZipWritesTo(const ZipArchive& archive, const std::string& path) {
    return archive.WritesTo(path);
}

// Maps each ZipResult code to its message; a code with no case gets a generic text.
const char* ZipResultText(uint32_t code) {
    switch (code) {
    case kZipOk:
        return "Success";
    case kZipDupHandle:
        return "Culdn't duplicate handle";
    case kZipNoFile:
        return "Couldn't create/open file";
    case kZipNoAlloc:
        return "Failed to allocate memory";
    case kZipWrite:
        return "Error writing to file";
    case kZipNotFound:
        return "File not found in the zipfile";
    case kZipMore:
        return "Still more data to unzip";
    case kZipCorrupt:
        return "Zipfile is corrupt or not a zipfile";
    case kZipRead:
        return "Error reading file";
    case kZipArgs:
        return "Caller: faulty arguments";
    case kZipNotMemory:
        return "Caller: can only get memory of a memory zipfile";
    case kZipMemorySize:
        return "Caller: not enough space allocated for memory zipfile";
    case kZipPrevious:
        return "Caller: there was a previous error";
    case kZipEnded:
        return "Caller: additions to the zip have already been ended";
    case kZipSizeChanged:
        return "Zip-bug: the anticipated size turned out wrong";
    case kZipPartialUnzip:
        return "Caller: the file had already been partially unzipped";
    case kZipMixed:
        return "Caller: mixing creation and opening of zip";
    case kZipTooLarge:
        return "Caller: the file is too large for a zip archive";
    case kZipTooManyEntries:
        return "Caller: the archive has too many entries (a zip archive holds at most 65535)";
    case kZipArchiveTooLarge:
        return "Caller: the archive would grow past 4 GiB, more than a zip archive holds";
    case kZipNotInitialised:
        return "Zip-bug: internal initialisation not completed";
    case kZipSeek:
        return "Zip-bug: trying to seek the unseekable";
    case kZipNoChange:
        return "Zip-bug: tried to change mind, but not allowed";
    case kZipFlate:
        return "Zip-bug: an internal error during flation";
    default:
        return "unknown zip result code";
    }
}

} // namespace kestor
