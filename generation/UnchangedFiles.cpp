#include "UnchangedFiles.h"

#include "platform/AtomicFile.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace kestor {

namespace fs = std::filesystem;

bool SameFileBytes(const std::string& first, const std::string& second) {
    std::error_code error;
    if (!fs::is_regular_file(first, error) || !fs::is_regular_file(second, error)) return false;
    if (fs::file_size(first, error) != fs::file_size(second, error) || error) return false;
    std::string a, b;
    return ReadWholeFile(first, a) && ReadWholeFile(second, b) && a == b;
}

void KeepUnchangedFiles(const std::string& previous, const std::string& current) {
    std::error_code error;
    fs::recursive_directory_iterator walk(current, error), end;
    for (; !error && walk != end; walk.increment(error)) {
        std::error_code statError;
        if (walk->is_symlink(statError) || !walk->is_regular_file(statError)) continue;
        const fs::path relative = walk->path().lexically_relative(current);
        const std::string earlier = (fs::path(previous) / relative).string();
        const std::string fresh = walk->path().string();
        if (!SameFileBytes(earlier, fresh)) continue;
        // A failed rename leaves the fresh copy, with the same bytes.
        std::rename(earlier.c_str(), fresh.c_str());
    }
}

} // namespace kestor
