/*
 * Reads a stamped file record by record through the caller's RecordReader, tracking where the last
 * readable record ends. A foreign or damaged file is renamed aside, and that readable prefix is
 * written back atomically in its place. Load reads without a lock and takes the FileLock only when
 * it sees damage, then reads again under it. ReadLocked leaves locking to its caller. Each reading
 * clears the notice and fills it only when it dealt with damage.
 */
#include "platform/StampedFile.h"

#include "platform/ArchiveEncoding.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <sys/stat.h>
#include <utility>

namespace kestor {

namespace {

bool IsMissing(const std::string& path) {
    struct stat info {};
    // Only ENOENT counts as missing. A file that stat cannot reach for other reasons counts as
    // present.
    return ::stat(path.c_str(), &info) != 0 && errno == ENOENT;
}

// The moment in the name tells the user which damage it was; a name already
// taken (two damages within a second) gets a number.
std::string FreeAsideName(const std::string& path) {
    // Gives names like "<path>.damaged-YYYYMMDD-HHMMSS", then "-2", "-3" and so on when a name is
    // taken. The search stops at 999.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".damaged-" + stamp;
    std::string name = base;
    for (int n = 2; n < 1000 && !IsMissing(name); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

std::string Entries(size_t count) {
    // "1 entry" but "0 entries" and "3 entries".
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

} // namespace

StampedFile::StampedFile(std::string path, const StampIdentifier& identifier, std::string subject,
                         mode_t mode)
    : path_(std::move(path)), identifier_(identifier), subject_(std::move(subject)), mode_(mode) {}

StampedFileState StampedFile::Read(const RecordReader& readRecord, std::string& bytes,
                                   size_t& soundLength, size_t& records) const {
    // Zeroed first, so a missing or unreadable file reports no records.
    soundLength = 0;
    records = 0;
    if (!ReadWholeFile(path_, bytes))
        return IsMissing(path_) ? StampedFileState::Missing : StampedFileState::Unreadable;
    ArchiveReader archive(bytes);
    if (!ReadStampedHeader(archive, identifier_)) return StampedFileState::Foreign;
    // A file holding only a valid header is Sound, with 0 records and soundLength at the header's
    // end.
    soundLength = archive.Position();
    while (!archive.AtEnd()) {
        if (!readRecord(archive)) return StampedFileState::Damaged;
        // Advanced only past a record read whole. With two good records and a bad third, records
        // is 2 and soundLength ends after the second.
        soundLength = archive.Position();
        ++records;
    }
    return StampedFileState::Sound;
}

StampedFileState StampedFile::Load(const RecordReader& readRecord,
                                   const std::function<void()>& restart) {
    notice_.clear();
    std::string bytes;
    size_t soundLength = 0;
    size_t records = 0;
    StampedFileState state = Read(readRecord, bytes, soundLength, records);
    // Missing, Unreadable and Sound are returned without ever taking the lock.
    if (state != StampedFileState::Foreign && state != StampedFileState::Damaged) return state;

    // Another run may be setting the same file aside right now: read again
    // under the lock and act on what is there then.
    FileLock lock(FileLock::LockPathFor(path_));
    if (!lock.Held()) {
        // The record count is the first reading's.
        notice_ = DamageText(records) + " It could not be moved aside and was left as it is.";
        return state;
    }
    // The second reading hands the same records to readRecord again, so what the first kept must
    // be dropped to avoid keeping them twice.
    restart();
    state = Read(readRecord, bytes, soundLength, records);
    // By now another run may already have set the file aside and written its readable part back.
    // The reread then finds it Sound and moves nothing.
    if (state == StampedFileState::Foreign || state == StampedFileState::Damaged)
        SetAside(bytes, soundLength, records);
    return state;
}

bool StampedFile::ReadLocked(const RecordReader& readRecord) {
    notice_.clear();
    std::string bytes;
    size_t soundLength = 0;
    size_t records = 0;
    switch (Read(readRecord, bytes, soundLength, records)) {
    case StampedFileState::Missing:
    case StampedFileState::Sound:
        return true;
    case StampedFileState::Unreadable:
        return false;
    case StampedFileState::Foreign:
    case StampedFileState::Damaged:
        break;
    }
    // True only when the damaged file was moved, so the caller may then replace it.
    return SetAside(bytes, soundLength, records);
}

bool StampedFile::SetAside(const std::string& bytes, size_t soundLength, size_t records) {
    const std::string aside = FreeAsideName(path_);
    // A rename keeps the damaged bytes untouched under the aside name.
    if (::rename(path_.c_str(), aside.c_str()) != 0) {
        notice_ = DamageText(records) + " It could not be moved aside (" + std::strerror(errno) +
                  ") and was left as it is.";
        return false;
    }
    // The sound part goes back in its place, so that a reader that only
    // reads (and a writer that only adds its own changes) keeps those records.
    if (records > 0 && !WriteFileAtomically(path_, bytes.substr(0, soundLength), mode_)) {
        ::rename(aside.c_str(), path_.c_str());
        // The aside file has been renamed back to the original path before this notice is set.
        notice_ = DamageText(records) + " Its readable part could not be written back, so it" +
                  " was left as it is.";
        return false;
    }
    // With zero records nothing was written back, so the path is empty now and the next reading
    // finds it Missing.
    notice_ = DamageText(records) + " The damaged file was kept as " + aside + ".";
    return true;
}

std::string StampedFile::DamageText(size_t records) const {
    const std::string file = "The " + subject_ + " file " + path_;
    // Covers both a Foreign file and damage in the very first record.
    if (records == 0) return file + " is damaged or of another kind; no entry in it could be read.";
    return file + " is damaged; the " + Entries(records) + " before the damage could be read.";
}

bool StampedFile::Write(const std::string& records) const {
    // Takes no lock itself. The header is always put in front of the caller's record bytes.
    return WriteFileAtomically(path_, StampedHeader(identifier_) + records, mode_);
}

} // namespace kestor
