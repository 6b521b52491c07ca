#pragma once
// What a generation run remembers about the images it wrote into an output
// folder, so that the next run into that folder makes again only the images
// whose inputs changed. Kept in the user's cache folder, keyed by the output
// folder's resolved path, never in the album itself: zips and uploads carry
// nothing extra.
//
// Every entry is checked against the files before it is trusted (the photo's
// content, the settings, the bytes of each image as written), so a record
// that is missing, stale or damaged only costs the work of rebuilding.

#include "generation/FileStamp.h"
#include "platform/Failure.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace kestor {

// One photo's images, keyed by the main image's path in the output folder.
struct ImageRecord {
    uint64_t SourceHash = 0;  // the photo file's content
    uint64_t SettingsKey = 0; // everything else that shapes the images
    uint64_t MainHash = 0;    // the images as written
    uint64_t ThumbnailHash = 0;
    uint64_t FolderImageHash = 0; // 0: this photo made no folder image
    int MainWidth = 0;
    int MainHeight = 0;
    int ThumbnailWidth = 0;
    int ThumbnailHeight = 0;
    int SourceWidth = 0;
    int SourceHeight = 0;
    // The files as the file system saw them when hashed: when a stamp is
    // unchanged, its hash is taken as it is instead of reading the file.
    FileStamp SourceStamp;
    FileStamp MainStamp;
    FileStamp ThumbnailStamp;
    FileStamp FolderImageStamp;

    // The same photo, settings and images (the stamps aside).
    bool operator==(const ImageRecord& other) const;
};

class RegenerationRecord {
public:
    // The record of `outputFolder`, empty until loaded.
    explicit RegenerationRecord(const std::string& outputFolder);

    // The file the record lives in.
    const std::string& Path() const { return path_; }

    // Reads the record; a missing or damaged file leaves it empty.
    void Load();
    // Replaces the file in one piece.
    Status Save() const;

    const ImageRecord* Find(const std::string& image) const;
    void Set(const std::string& image, const ImageRecord& record) { images_[image] = record; }
    void ClearImages() { images_.clear(); }
    const std::map<std::string, ImageRecord>& Images() const { return images_; }

    // The pages the run wrote, relative to the output folder.
    const std::set<std::string>& Pages() const { return pages_; }
    void SetPages(std::set<std::string> pages) { pages_ = std::move(pages); }

    // The file's contents, and reading them back (false: not a record of
    // this folder, or damaged; the record is then left empty).
    std::string Serialize() const;
    bool Parse(const std::string& bytes);

private:
    std::string folder_; // resolved
    std::string path_;
    std::map<std::string, ImageRecord> images_;
    std::set<std::string> pages_;
};

} // namespace kestor
