#pragma once
// One of Kestor's stamped state files ("whistory.dat", "sites.dat"): the
// stamped header, then records back to back up to the end, with no count and
// no end marker. Reading keeps every record before the first one that cannot
// be read or is not plausible. A damaged file is never overwritten: it is
// moved aside under a dated name, the part that could be read is put in its
// place, and a notice for the user says so. The notice comes once, from the
// reading that moved the file; the next reading finds a sound file.

#include "platform/StampedHeader.h"

#include <functional>
#include <string>
#include <sys/types.h>

namespace kestor {

class ArchiveReader;

enum class StampedFileState {
    Missing,    // no file: nothing read
    Unreadable, // a file (or something else) there that could not be read; left alone
    Foreign,    // short or another header: no record read
    Damaged,    // records up to a damaged one read
    Sound,      // every record read
};

class StampedFile {
public:
    // Reads one record and keeps it, returning true; or returns false,
    // keeping nothing, at a record that cannot be read or is not plausible.
    using RecordReader = std::function<bool(ArchiveReader&)>;

    // `subject` names the file in the notice ("album history"); `mode` is
    // the mode of the files written (less the umask).
    StampedFile(std::string path, const StampIdentifier& identifier, std::string subject,
                mode_t mode);

    // Reads the records without taking the lock, so a sound file is only
    // read. A file that is not sound is read again under the lock, after
    // `restart` has dropped what the first reading kept, and set aside.
    StampedFileState Load(const RecordReader& readRecord, const std::function<void()>& restart);

    // Reads the records while the caller holds the file's lock, setting a
    // damaged file aside. False when the file could not be read, or was
    // damaged and could not be set aside: it must then not be replaced.
    bool ReadLocked(const RecordReader& readRecord);

    // Replaces the file with the header followed by `records`.
    bool Write(const std::string& records) const;

    // What the last reading did with a damaged file; empty when nothing.
    const std::string& Notice() const { return notice_; }
    const std::string& Path() const { return path_; }

private:
    StampedFileState Read(const RecordReader& readRecord, std::string& bytes, size_t& soundLength,
                          size_t& records) const;
    bool SetAside(const std::string& bytes, size_t soundLength, size_t records);
    std::string DamageText(size_t records) const;

    std::string path_;
    StampIdentifier identifier_;
    std::string subject_;
    mode_t mode_;
    std::string notice_;
};

} // namespace kestor
