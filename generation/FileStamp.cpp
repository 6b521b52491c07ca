/*
 * Turns a file's stat record into a stamp, and a stamp into and back from a text of five
 * hexadecimal fields, so that a stamp can be stored and compared in a later run.
 */
#include "FileStamp.h"

#include <cinttypes>
#include <cstdio>
#include <sys/stat.h>

namespace kestor {

std::string FileStamp::ToText() const {
    if (IsEmpty()) return "-";
    // Five fields of at most 16 hex digits, four colons and the terminating null need 85 bytes.
    char text[5 * 17 + 1];
    std::snprintf(text, sizeof text, "%" PRIx64 ":%" PRIx64 ":%" PRIx64 ":%" PRIx64 ":%" PRIx64,
                  Device, Inode, Size, static_cast<uint64_t>(ModifiedNs),
                  static_cast<uint64_t>(ChangedNs));
    return text;
}

bool FileStamp::Parse(const std::string& text, FileStamp& stamp) {
    // Reset first, so a text that fails to parse leaves an empty stamp.
    stamp = FileStamp();
    if (text == "-") return true;
    uint64_t values[5] = {};
    size_t at = 0;
    for (int field = 0; field < 5; ++field) {
        size_t start = at;
        for (; at < text.size() && text[at] != ':'; ++at) {
            const char c = text[at];
            int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            // Only lowercase hex digits are accepted, as ToText writes them, and at most 16 per
            // field, which keeps each value within 64 bits.
            if (digit < 0 || at - start >= 16) return false;
            values[field] = values[field] << 4 | static_cast<uint64_t>(digit);
        }
        if (at == start) return false;
        if (field < 4 && (at >= text.size() || text[at] != ':')) return false;
        ++at;
    }
    // The step past the last field must land one past the text, so trailing text is refused:
    // "1:2:3:4:5" ends at 10, which is the required 10, while "1:2:3:4:5:" also ends at 10 against
    // a required 11.
    if (at != text.size() + 1) return false;
    stamp = {values[0], values[1], values[2], static_cast<int64_t>(values[3]),
             static_cast<int64_t>(values[4])};
    return true;
}

std::optional<FileStamp> StampOf(const std::string& path) {
    struct stat info {};
    // stat follows links; anything but a regular file, or a path that cannot be queried, gives no
    // stamp.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    FileStamp stamp;
    stamp.Device = static_cast<uint64_t>(info.st_dev);
    stamp.Inode = static_cast<uint64_t>(info.st_ino);
    stamp.Size = static_cast<uint64_t>(info.st_size);
    stamp.ModifiedNs =
        static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    stamp.ChangedNs = static_cast<int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return stamp;
}

} // namespace kestor
