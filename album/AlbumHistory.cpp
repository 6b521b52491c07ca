/*
 * Keeps the list of generated albums in memory and in a stamped history file that several runs may
 * share. LoadHistory fills the list from the file. AddOrReplace and RemoveAt edit the list and log
 * each edit in changes_. SaveHistory takes the file lock, rereads the file, replays the log on the
 * records it finds and writes the result, so records that other runs wrote in between survive.
 */
#include "album/AlbumHistory.h"

#include "platform/ArchiveEncoding.h"
#include "platform/AtomicFile.h"
#include "platform/FileLock.h"
#include "platform/ProgramFolders.h"
#include "platform/StampedFile.h"

#include <algorithm>
#include <utility>

namespace kestor {

namespace {

const char kStartPage[] = "index.htm";
const char kSubject[] = "album history";

// Reads the fields in the order WriteRecord writes them; && stops at the first field that fails,
// leaving the rest of record at its defaults and returning false.
bool ReadRecord(ArchiveReader& archive, CAlbumRecord& record) {
    return archive.ReadString(record.Title) && archive.ReadInt64(record.GeneratedTime) &&
           archive.ReadString(record.OutputFolder) && archive.ReadString(record.StartPage) &&
           archive.ReadInt32(record.PictureCount) && archive.ReadUInt64(record.PathHash);
}

// Lowers only A..Z, e.g. 'Q' (81) becomes 'q' (113); a byte such as 0xC3 passes through as 195
// whatever the signedness of char.
uint8_t AsciiLowerByte(char c) {
    uint8_t byte = static_cast<uint8_t>(c);
    return byte >= 'A' && byte <= 'Z' ? static_cast<uint8_t>(byte - 'A' + 'a') : byte;
}

bool SameIgnoringAsciiCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLowerByte(a[i]) != AsciiLowerByte(b[i])) return false;
    return true;
}

// Compared in place: a save replays every addition of the session on the
// whole list, so this runs for every pair of records.
bool SameAlbum(const CAlbumRecord& a, const CAlbumRecord& b) {
    if (a.OutputFolder.size() + a.StartPage.size() != b.OutputFolder.size() + b.StartPage.size())
        return false;
    // With equal folder lengths the page lengths are equal too, so comparing the parts separately
    // matches comparing their concatenations without building two new strings.
    if (a.OutputFolder.size() == b.OutputFolder.size())
        return SameIgnoringAsciiCase(a.OutputFolder, b.OutputFolder) &&
               SameIgnoringAsciiCase(a.StartPage, b.StartPage);
    // Only when the split point differs, e.g. folder "a/b/" with page "x" against folder "a/" with
    // page "b/x", are the joined strings built and compared.
    return SameIgnoringAsciiCase(a.OutputFolder + a.StartPage, b.OutputFolder + b.StartPage);
}

bool IsAscii(const std::string& text) {
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<uint8_t>(c) > 0x7F; });
}

void AddOrReplaceIn(std::vector<CAlbumRecord>& records, const CAlbumRecord& record) {
    // Scans from the newest end and erases only the first match, so older duplicates stay; the
    // record is appended either way.
    for (size_t i = records.size(); i-- > 0;) {
        if (SameAlbum(records[i], record)) {
            records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    records.push_back(record);
}

// The record where it stood when it was removed, else the newest equal one;
// nothing when another run has replaced or removed it meanwhile.
void RemoveFrom(std::vector<CAlbumRecord>& records, const CAlbumRecord& record, size_t index) {
    // The logged index is used only if the same record, compared field by field, still stands
    // there in the reread list; otherwise the last equal record is taken.
    if (index >= records.size() || records[index] != record) {
        auto newest = std::find(records.rbegin(), records.rend(), record);
        if (newest == records.rend()) return;
        // Converts the reverse iterator back: in a list of 4 whose last element matches, rend() -
        // newest is 4 and the index becomes 3.
        index = static_cast<size_t>(records.rend() - newest) - 1;
    }
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
}

StampedFile HistoryFile(const std::string& path) {
    return StampedFile(path, kAlbumHistoryStamp, kSubject, kDefaultFileMode);
}

// The reader holds records by reference, so the vector must outlive its calls; a record that
// cannot be read or fails IsPlausible is not kept, and the reader answers false.
StampedFile::RecordReader KeepPlausible(std::vector<CAlbumRecord>& records) {
    return [&records](ArchiveReader& archive) {
        CAlbumRecord record;
        if (!ReadRecord(archive, record) || !AlbumHistory::IsPlausible(record)) return false;
        records.push_back(std::move(record));
        return true;
    };
}

void WriteRecord(ArchiveWriter& archive, const CAlbumRecord& record) {
    archive.WriteString(record.Title);
    archive.WriteInt64(record.GeneratedTime);
    archive.WriteString(record.OutputFolder);
    archive.WriteString(record.StartPage);
    archive.WriteInt32(record.PictureCount);
    archive.WriteUInt64(record.PathHash);
}

} // namespace

uint64_t PathHash(const std::string& outputFolder, const std::string& startPage) {
    uint64_t hash = 0;
    // Doubles and then adds each lowered byte, wrapping modulo 2^64: folder "A/" with page "b"
    // gives 97, then 2*97+47 = 241, then 2*241+98 = 580, the same as for "a/".
    for (const std::string* part : {&outputFolder, &startPage}) {
        for (char c : *part)
            hash = 2 * hash + AsciiLowerByte(c);
    }
    return hash;
}

AlbumHistory::AlbumHistory() : AlbumHistory(DefaultPath()) {}

AlbumHistory::AlbumHistory(std::string historyPath) : path_(std::move(historyPath)) {}

std::string AlbumHistory::DefaultPath() {
    return ConfigFolder() + "whistory.dat";
}

CAlbumRecord AlbumHistory::MakeRecord(const std::string& title, const std::string& outputFolder,
                                      int32_t pictureCount, int64_t generatedTime) {
    CAlbumRecord record;
    record.Title = title;
    record.GeneratedTime = generatedTime;
    record.OutputFolder = outputFolder;
    record.StartPage = kStartPage;
    record.PictureCount = pictureCount;
    record.PathHash = PathHash(outputFolder, record.StartPage);
    return record;
}

bool CAlbumRecord::operator==(const CAlbumRecord& other) const {
    return Title == other.Title && GeneratedTime == other.GeneratedTime &&
           OutputFolder == other.OutputFolder && StartPage == other.StartPage &&
           PictureCount == other.PictureCount && PathHash == other.PathHash;
}

// Every record Kestor writes names a folder and a start page, counts photos
// from zero up and carries the hash of its folder and page. The hash is
// checked for ASCII paths only: how older programs folded other bytes into
// it is not settled, and their records must still load. The title may be
// empty and the time may be anything the clock said.
bool AlbumHistory::IsPlausible(const CAlbumRecord& record) {
    if (record.OutputFolder.empty() || record.StartPage.empty()) return false;
    if (record.PictureCount < 0) return false;
    if (!IsAscii(record.OutputFolder) || !IsAscii(record.StartPage)) return true;
    return record.PathHash == kestor::PathHash(record.OutputFolder, record.StartPage);
}

void AlbumHistory::LoadHistory() {
    records_.clear();
    changes_.clear();
    modified_ = false;
    StampedFile file = HistoryFile(path_);
    file.Load(KeepPlausible(records_), [this] { records_.clear(); });
    notice_ = file.Notice();
}

bool AlbumHistory::SaveHistory() {
    if (!modified_) return true;
    // The lock spans both the reread and the write, so no other run holding the same lock can
    // write between them and have its additions overwritten.
    FileLock lock(FileLock::LockPathFor(path_));
    if (!lock.Held()) return false;
    StampedFile file = HistoryFile(path_);
    std::vector<CAlbumRecord> records;
    const bool read = file.ReadLocked(KeepPlausible(records));
    if (!file.Notice().empty()) notice_ = file.Notice();
    if (!read) return false;
    for (const Change& change : changes_)
        Apply(change, records);
    ArchiveWriter archive;
    for (const CAlbumRecord& record : records)
        WriteRecord(archive, record);
    // On any failure here, records_, changes_ and modified_ stay as they were, so a later
    // SaveHistory replays the same changes.
    if (archive.Failed() || !file.Write(archive.Bytes())) return false;
    records_ = std::move(records);
    changes_.clear();
    modified_ = false;
    return true;
}

void AlbumHistory::Apply(const Change& change, std::vector<CAlbumRecord>& records) {
    if (change.Removal)
        RemoveFrom(records, change.Record, change.Index);
    else
        AddOrReplaceIn(records, change.Record);
}

void AlbumHistory::AddOrReplace(const CAlbumRecord& record) {
    AddOrReplaceIn(records_, record);
    changes_.push_back({false, record, 0});
    modified_ = true;
}

bool AlbumHistory::RemoveAt(size_t index) {
    if (index >= records_.size()) return false;
    // The record and its index are logged so that RemoveFrom can find it in the reread list even
    // if other runs have shifted it.
    changes_.push_back({true, records_[index], index});
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
    modified_ = true;
    return true;
}

} // namespace kestor
