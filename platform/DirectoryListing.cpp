/*
 * Lists a folder with std::filesystem and sorts the names with ListingOrderLess. That order
 * compares lower-cased bytes first, then puts the shorter name first, then falls back to a plain
 * byte comparison.
 */
#include "platform/DirectoryListing.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kestor {

namespace fs = std::filesystem;

bool ListingOrderLess(const std::string& a, const std::string& b) {
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca < cb;
    }
    // Only reached when one name is a case-blind prefix of the other, so the shorter sorts first:
    // "ab" before "ABC".
    if (a.size() != b.size()) return a.size() < b.size();
    // Same length and equal apart from case, so raw bytes decide: "Ab" sorts before "ab" because
    // 'A' is below 'a' in ASCII.
    return a < b;
}

std::vector<DirectoryEntry> ListDirectory(const std::string& folder) {
    std::vector<DirectoryEntry> entries;
    std::error_code error;
    // An empty folder text lists the current directory.
    fs::directory_iterator it(folder.empty() ? "." : folder, error);
    if (error) return entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        // A failed step ends the listing, and the entries gathered so far are still sorted and
        // returned.
        if (error) break;
        std::error_code typeError;
        bool isDirectory = it->is_directory(typeError);
        // An entry whose type cannot be read counts as a file.
        entries.push_back({it->path().filename().string(), isDirectory && !typeError});
    }
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        return ListingOrderLess(a.Name, b.Name);
    });
    return entries;
}

} // namespace kestor
