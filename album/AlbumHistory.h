#pragma once
// The history of generated albums: one record per album, oldest first, kept
// in "whistory.dat" in the config folder. Generating into a folder that is
// already listed replaces its record, which becomes the newest.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kestor {

struct CAlbumRecord {
    std::string Title;
    int64_t GeneratedTime = 0; // seconds since 1970-01-01 UTC
    std::string OutputFolder;  // ends with "/"
    std::string StartPage;     // "index.htm"
    int32_t PictureCount = 0;
    uint64_t PathHash = 0; // of OutputFolder + StartPage; identifies the album

    bool operator==(const CAlbumRecord& other) const;
    bool operator!=(const CAlbumRecord& other) const { return !(*this == other); }
};

// h = 2h + c over the bytes of OutputFolder + StartPage, 64-bit wrapping.
// ASCII letters are lower-cased so folders differing only in letter case are
// one album; every other byte (UTF-8 sequences included) enters unchanged as
// an unsigned value 0..255, so the hash does not depend on the signedness of
// char or on a locale. Hashes of ASCII paths match older history files.
uint64_t PathHash(const std::string& outputFolder, const std::string& startPage);

class AlbumHistory {
public:
    // The history file in ConfigFolder().
    AlbumHistory();
    explicit AlbumHistory(std::string historyPath);

    static std::string DefaultPath();

    // A record for an album just made, with its start page and hash filled in.
    static CAlbumRecord MakeRecord(const std::string& title, const std::string& outputFolder,
                                   int32_t pictureCount, int64_t generatedTime);

    // Replaces the history with the file's records. A missing file leaves
    // it empty. A damaged one (another header, a record cut short or not
    // plausible) keeps the records before the damage, is moved aside beside
    // the file, and DamageNotice() says so. Clears the modified flag.
    void LoadHistory();

    // When the history was modified: under the history's lock, reads the
    // file again and applies this object's additions and removals since the
    // last load or save to it, so records other runs wrote meanwhile are
    // kept, then writes it and takes the result as the history. Clears the
    // flag once written. False when the file could not be read or written
    // (the flag then stays set and the file is left as it was).
    bool SaveHistory();

    // Removes the newest record of the same album, if any, then appends the
    // record as the newest. The same album means the same OutputFolder +
    // StartPage ignoring ASCII letter case. The stored PathHash is not used
    // for this: doubling and adding lets ordinary names collide ("Trip 12/"
    // and "Trip 04/" hash alike), which would drop another album's record.
    void AddOrReplace(const CAlbumRecord& record);

    // Removes the record at `index` (oldest first); false when out of range.
    bool RemoveAt(size_t index);

    const std::vector<CAlbumRecord>& Records() const { return records_; }
    bool IsModified() const { return modified_; }
    const std::string& Path() const { return path_; }

    // A message for the user when the last LoadHistory, or a SaveHistory
    // since, found the file damaged and moved it aside; empty otherwise.
    const std::string& DamageNotice() const { return notice_; }

    // Whether a record read from the file can be one Kestor wrote. Zeros or
    // other garbage after a sound header must not become blank albums.
    static bool IsPlausible(const CAlbumRecord& record);

private:
    // One change made by this object, replayed on the file's records at save.
    struct Change {
        bool Removal = false;
        CAlbumRecord Record;
        size_t Index = 0; // where a removed record stood
    };

    static void Apply(const Change& change, std::vector<CAlbumRecord>& records);

    std::string path_;
    std::vector<CAlbumRecord> records_;
    std::vector<Change> changes_;
    bool modified_ = false;
    std::string notice_;
};

} // namespace kestor
