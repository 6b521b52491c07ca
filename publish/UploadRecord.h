#pragma once
// What one site's remote folder last received from Kestor: for each file
// (by its path below the album folder) the SHA-256 and size of what was sent.
// Kept in the configuration folder, one file per site and remote folder, and
// rewritten as each file completes, so that an upload that was cancelled or
// lost its connection goes on where it stopped.
//
// The record only ever lets an upload skip a file: a missing, foreign or
// damaged record (or line) says nothing about a file, and such files are sent.

#include "platform/Failure.h"

#include <cstdint>
#include <map>
#include <string>

namespace kestor {

struct UploadedFile {
    std::string Hash; // 64 hex digits
    std::uint64_t Size = 0;
};

class UploadRecord {
public:
    // The record of `siteKey` (host, port, login and absolute remote folder)
    // in `folder`; nothing is read yet.
    UploadRecord(const std::string& folder, const std::string& siteKey);

    // Reads the file. A missing one is an empty record; a damaged one keeps
    // the lines that still read as entries.
    void Load();
    // Writes the file atomically. `sync`: flushed to disk, for the final
    // write of a run; the writes after each file only need to survive the
    // process, not the machine.
    Status Save(bool sync);

    const UploadedFile* Find(const std::string& relativePath) const;
    void Set(const std::string& relativePath, const UploadedFile& file);
    void Remove(const std::string& relativePath);
    const std::map<std::string, UploadedFile>& Files() const { return files_; }

    const std::string& Path() const { return path_; }

    // The text a record file is written as, and its reading: exposed so the
    // format's round trip can be checked without touching the disk.
    std::string Serialized() const;
    void Parse(const std::string& text);

private:
    std::string path_;
    std::string siteKey_;
    std::map<std::string, UploadedFile> files_;
};

} // namespace kestor
