/*
 * Text helpers for slash-separated paths and typed input. Only ResolvedPath consults the file
 * system.
 */
#include "platform/PathText.h"

#include <filesystem>
#include <system_error>

namespace kestor {

std::string EnsureTrailingSeparator(const std::string& folder) {
    if (!folder.empty() && folder.back() == '/') return folder;
    return folder + "/";
}

std::string Trim(const std::string& text) {
    const char* blanks = " \t\r\n";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(blanks);
    // For "  ab \n", first is 2 and last is 3, giving substr(2, 2) = "ab".
    return text.substr(first, last - first + 1);
}

std::string AsciiLower(const std::string& text) {
    std::string lower = text;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

std::string FileNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string FileStemOf(const std::string& path) {
    std::string name = FileNameOf(path);
    // The dot is searched for in the name only. "/a.b/c" gives "c", and ".profile" gives an empty
    // stem.
    size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

std::string ResolvedPath(const std::string& path) {
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // weakly_canonical resolves the part that exists; lexically_normal then tidies any "." or ".."
    // left in the rest. Errors are not reported.
    std::string text =
        std::filesystem::weakly_canonical(absolute, error).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

bool IsPathInside(const std::string& path, const std::string& folder) {
    // Root needs its own case: the general test would ask for a "/" right after the leading one.
    if (folder == "/") return path != "/";
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

} // namespace kestor
