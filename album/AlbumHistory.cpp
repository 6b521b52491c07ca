#include "album/AlbumHistory.h"

#include "platform/ArchiveEncoding.h"
#include "platform/AtomicFile.h"
#include "platform/PathText.h"
#include "platform/ProgramFolders.h"
#include "platform/StampedHeader.h"

#include <utility>

namespace {

const char kStartPage[] = "index.htm";

bool ReadRecord(ArchiveReader& archive, CAlbumRecord& record) {
    return archive.ReadString(record.Title) && archive.ReadInt64(record.GeneratedTime) &&
           archive.ReadString(record.OutputFolder) && archive.ReadString(record.StartPage) &&
           archive.ReadInt32(record.PictureCount) && archive.ReadUInt64(record.PathHash);
}

std::string AlbumKey(const CAlbumRecord& record) {
    return AsciiLower(record.OutputFolder + record.StartPage);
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
    for (const std::string* part : {&outputFolder, &startPage}) {
        for (char c : *part) {
            uint8_t byte = static_cast<uint8_t>(c);
            if (byte >= 'A' && byte <= 'Z') byte = static_cast<uint8_t>(byte - 'A' + 'a');
            hash = 2 * hash + byte;
        }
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

void AlbumHistory::LoadHistory() {
    records_.clear();
    modified_ = false;
    std::string bytes;
    if (!ReadWholeFile(path_, bytes)) return;
    ArchiveReader archive(std::move(bytes));
    if (!ReadStampedHeader(archive, kAlbumHistoryStamp)) return;
    while (!archive.AtEnd()) {
        CAlbumRecord record;
        if (!ReadRecord(archive, record)) return;
        records_.push_back(std::move(record));
    }
}

bool AlbumHistory::SaveHistory() {
    if (!modified_) return true;
    ArchiveWriter archive;
    WriteStampedHeader(archive, kAlbumHistoryStamp);
    for (const CAlbumRecord& record : records_)
        WriteRecord(archive, record);
    if (archive.Failed() || !WriteFileAtomically(path_, archive.Bytes())) return false;
    modified_ = false;
    return true;
}

void AlbumHistory::AddOrReplace(const CAlbumRecord& record) {
    const std::string key = AlbumKey(record);
    for (size_t i = records_.size(); i-- > 0;) {
        if (AlbumKey(records_[i]) == key) {
            records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    records_.push_back(record);
    modified_ = true;
}

bool AlbumHistory::RemoveAt(size_t index) {
    if (index >= records_.size()) return false;
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(index));
    modified_ = true;
    return true;
}
