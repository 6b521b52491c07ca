/*
 * Keeps one site's upload record in memory as a map from relative path to hash and size, loaded
 * from and saved to a file whose name is a hash of the site key. The file is a format line, then
 * "site <key>", then one "<hash> <size> <path>" line per file in map order. Parse drops everything
 * when either header line differs, and skips entry lines that fail to read.
 */
#include "publish/UploadRecord.h"

#include "platform/AtomicFile.h"
#include "platform/PathText.h"
#include "publish/RemoteListing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace kestor {

namespace {

constexpr const char* kFirstLine = "kestor upload record 1";

// FNV-1a: a short, stable file name for any key.
std::string FileNameFor(const std::string& key) {
    // The 64-bit FNV-1a offset basis and prime. The name is 16 zero-padded hex digits plus ".rec",
    // so any key, however long, gives a 20-character name.
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : key) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.rec", static_cast<unsigned long long>(hash));
    return name;
}

bool IsHexDigest(const std::string& text) {
    if (text.size() != 64) return false;
    return text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// "<hash> <size> <path>"; the path is the rest of the line, spaces and all.
bool ParseEntry(const std::string& line, std::string& path, UploadedFile& file) {
    size_t first = line.find(' ');
    if (first == std::string::npos) return false;
    size_t second = line.find(' ', first + 1);
    // At least one character must follow the second space, so an entry with an empty path is
    // rejected.
    if (second == std::string::npos || second + 1 >= line.size()) return false;
    file.Hash = line.substr(0, first);
    path = line.substr(second + 1);
    return IsHexDigest(file.Hash) &&
           ParseFileSize(line.substr(first + 1, second - first - 1), file.Size);
}

} // namespace

UploadRecord::UploadRecord(const std::string& folder, const std::string& siteKey)
    : path_(EnsureTrailingSeparator(folder) + FileNameFor(siteKey)), siteKey_(siteKey) {}

void UploadRecord::Load() {
    // Cleared before reading, so a missing or unreadable file leaves an empty record rather than
    // the previous contents.
    files_.clear();
    std::string text;
    if (!ReadWholeFile(path_, text)) return;
    Parse(text);
}

Status UploadRecord::Save(bool sync) {
    std::string text = Serialized();
    AtomicWriteOptions options;
    options.Mode = kPrivateFileMode;
    options.Sync = sync;
    if (WriteFileAtomically(path_, text.data(), text.size(), options)) return Status::Ok();
    return MakeFailure(FailureCode::Unwritable, "The upload record cannot be written: " + path_ +
                                                    ": " + std::strerror(errno));
}

const UploadedFile* UploadRecord::Find(const std::string& relativePath) const {
    auto it = files_.find(relativePath);
    return it == files_.end() ? nullptr : &it->second;
}

void UploadRecord::Set(const std::string& relativePath, const UploadedFile& file) {
    files_[relativePath] = file;
}

void UploadRecord::Remove(const std::string& relativePath) {
    files_.erase(relativePath);
}

std::string UploadRecord::Serialized() const {
    std::string text = std::string(kFirstLine) + "\nsite " + siteKey_ + "\n";
    for (const auto& [path, file] : files_)
        text += file.Hash + " " + std::to_string(file.Size) + " " + path + "\n";
    return text;
}

void UploadRecord::Parse(const std::string& text) {
    files_.clear();
    std::istringstream in(text);
    std::string line;
    // Another site's record under a colliding name, or not a record at all.
    if (!std::getline(in, line) || line != kFirstLine) return;
    if (!std::getline(in, line) || line != "site " + siteKey_) return;
    while (std::getline(in, line)) {
        // A line that does not read as an entry says nothing: its file is sent.
        std::string path;
        UploadedFile file;
        // A later line for the same path replaces an earlier one.
        if (ParseEntry(line, path, file)) files_[path] = file;
    }
}

} // namespace kestor
