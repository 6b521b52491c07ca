#include "RegenerationRecord.h"

#include "ContentHash.h"

#include "platform/AtomicFile.h"
#include "platform/PathText.h"
#include "platform/ProgramFolders.h"

#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <vector>

namespace kestor {

namespace {

const char kHeader[] = "kestor image record 2";
const char kEnd[] = "end\t";
const char kPage[] = "page\t";
constexpr size_t kFieldCount = 16;

std::string Hex(uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool ParseHex(const std::string& text, uint64_t& value) {
    if (text.size() != 16) return false;
    value = 0;
    for (char c : text) {
        int digit = HexDigit(c);
        if (digit < 0) return false;
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    return true;
}

bool ParseSize(const std::string& text, int& value) {
    if (text.empty() || text.size() > 6) return false;
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// Paths may hold any byte but "/" and NUL: tabs, newlines and "%" are written
// as %XX so that a line is always one entry.
std::string Escape(const std::string& text) {
    std::string escaped;
    for (unsigned char c : text) {
        if (c < 0x20 || c == '%' || c == 0x7f) {
            char code[4];
            std::snprintf(code, sizeof code, "%%%02x", c);
            escaped += code;
        } else {
            escaped += static_cast<char>(c);
        }
    }
    return escaped;
}

bool Unescape(const std::string& text, std::string& plain) {
    plain.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            plain += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
        if (high < 0 || low < 0) return false;
        plain += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

std::string EntryLine(const std::string& image, const ImageRecord& r) {
    std::ostringstream line;
    line << Escape(image) << '\t' << Hex(r.SourceHash) << '\t' << Hex(r.SettingsKey) << '\t'
         << Hex(r.MainHash) << '\t' << Hex(r.ThumbnailHash) << '\t' << Hex(r.FolderImageHash)
         << '\t' << r.MainWidth << '\t' << r.MainHeight << '\t' << r.ThumbnailWidth << '\t'
         << r.ThumbnailHeight << '\t' << r.SourceWidth << '\t' << r.SourceHeight << '\t'
         << r.SourceStamp.ToText() << '\t' << r.MainStamp.ToText() << '\t'
         << r.ThumbnailStamp.ToText() << '\t' << r.FolderImageStamp.ToText() << '\n';
    return line.str();
}

bool ParseEntry(const std::string& line, std::string& image, ImageRecord& r) {
    std::vector<std::string> f = SplitFields(line);
    return f.size() == kFieldCount && Unescape(f[0], image) && !image.empty() &&
           ParseHex(f[1], r.SourceHash) && ParseHex(f[2], r.SettingsKey) &&
           ParseHex(f[3], r.MainHash) && ParseHex(f[4], r.ThumbnailHash) &&
           ParseHex(f[5], r.FolderImageHash) && ParseSize(f[6], r.MainWidth) &&
           ParseSize(f[7], r.MainHeight) && ParseSize(f[8], r.ThumbnailWidth) &&
           ParseSize(f[9], r.ThumbnailHeight) && ParseSize(f[10], r.SourceWidth) &&
           ParseSize(f[11], r.SourceHeight) && FileStamp::Parse(f[12], r.SourceStamp) &&
           FileStamp::Parse(f[13], r.MainStamp) && FileStamp::Parse(f[14], r.ThumbnailStamp) &&
           FileStamp::Parse(f[15], r.FolderImageStamp);
}

// FNV-1a of the resolved path: a stable file name for any folder.
std::string RecordFileName(const std::string& folder) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : folder) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return Hex(hash);
}

} // namespace

bool ImageRecord::operator==(const ImageRecord& o) const {
    return SourceHash == o.SourceHash && SettingsKey == o.SettingsKey && MainHash == o.MainHash &&
           ThumbnailHash == o.ThumbnailHash && FolderImageHash == o.FolderImageHash &&
           MainWidth == o.MainWidth && MainHeight == o.MainHeight &&
           ThumbnailWidth == o.ThumbnailWidth && ThumbnailHeight == o.ThumbnailHeight &&
           SourceWidth == o.SourceWidth && SourceHeight == o.SourceHeight;
}

RegenerationRecord::RegenerationRecord(const std::string& outputFolder)
    : folder_(ResolvedPath(outputFolder)),
      path_(CacheFolder() + "image-records/" + RecordFileName(folder_)) {}

void RegenerationRecord::Load() {
    images_.clear();
    pages_.clear();
    std::string bytes;
    if (!ReadWholeFile(path_, bytes)) return; // none yet, or unreadable: all is rebuilt
    Parse(bytes);
}

Status RegenerationRecord::Save() const {
    if (WriteFileAtomically(path_, Serialize(), kDefaultFileMode)) return Status::Ok();
    return MakeFailure(FailureCode::Unwritable,
                       "The record of the album's images could not be written to " + path_ +
                           "; the next run will make every image again.");
}

const ImageRecord* RegenerationRecord::Find(const std::string& image) const {
    auto found = images_.find(image);
    return found == images_.end() ? nullptr : &found->second;
}

std::string RegenerationRecord::Serialize() const {
    std::string text = std::string(kHeader) + "\n" + Escape(folder_) + "\n";
    for (const auto& [image, record] : images_)
        text += EntryLine(image, record);
    for (const std::string& page : pages_)
        text += kPage + Escape(page) + "\n";
    return text + kEnd + Hex(HashText(text)) + "\n";
}

bool RegenerationRecord::Parse(const std::string& bytes) {
    images_.clear();
    pages_.clear();
    size_t endLine = bytes.rfind(kEnd);
    uint64_t check = 0;
    if (endLine == std::string::npos || bytes.size() != endLine + 4 + 16 + 1 ||
        bytes.back() != '\n' || !ParseHex(bytes.substr(endLine + 4, 16), check))
        return false;
    std::string body = bytes.substr(0, endLine);
    if (HashText(body) != check) return false;

    std::istringstream lines(body);
    std::string line;
    if (!std::getline(lines, line) || line != kHeader) return false;
    if (!std::getline(lines, line) || line != Escape(folder_)) return false;
    std::map<std::string, ImageRecord> images;
    std::set<std::string> pages;
    while (std::getline(lines, line)) {
        std::string page;
        if (line.compare(0, 5, kPage) == 0) {
            if (!Unescape(line.substr(5), page) || page.empty()) return false;
            pages.insert(page);
            continue;
        }
        std::string image;
        ImageRecord record;
        if (!ParseEntry(line, image, record)) return false;
        images[image] = record;
    }
    images_ = std::move(images);
    pages_ = std::move(pages);
    return true;
}

} // namespace kestor
