#pragma once
// What the file system says about a file without reading it: device, inode,
// size, modification and change times. When all of them are as recorded, the
// file still holds the bytes whose hash was recorded: any write, copy, move
// or date change by hand sets the change time, which no program can set back.
// Only then may a run skip reading a photo of many megabytes.

#include <cstdint>
#include <optional>
#include <string>

namespace kestor {

struct FileStamp {
    uint64_t Device = 0;
    uint64_t Inode = 0;
    uint64_t Size = 0;
    int64_t ModifiedNs = 0;
    int64_t ChangedNs = 0;

    bool operator==(const FileStamp& o) const {
        return Device == o.Device && Inode == o.Inode && Size == o.Size &&
               ModifiedNs == o.ModifiedNs && ChangedNs == o.ChangedNs;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
    bool IsEmpty() const { return Inode == 0 && ChangedNs == 0; }

    // "device:inode:size:modified:changed" in hexadecimal; "-" when empty.
    std::string ToText() const;
    static bool Parse(const std::string& text, FileStamp& stamp);
};

// The stamp of the regular file at `path` (links followed); none when it
// cannot be queried.
std::optional<FileStamp> StampOf(const std::string& path);

} // namespace kestor
