/*
 * Copies a folder's files into a target folder, creating the target first and descending into
 * sub-folders when asked. A file that fails to copy is ignored, but a target folder that cannot be
 * made, or a failing sub-folder, ends the copy with -1 and leaves the entries after it uncopied.
 */
#include "FolderCopy.h"

#include "platform/DirectoryListing.h"
#include "platform/PathText.h"

#include <filesystem>
#include <system_error>

namespace kestor {

namespace fs = std::filesystem;

namespace {

bool EnsureFolder(const std::string& folder) {
    std::error_code error;
    if (fs::is_directory(folder, error)) return true;
    fs::create_directories(folder, error);
    // Success is judged by the folder being there afterwards, not by the result of
    // create_directories.
    return fs::is_directory(folder, error);
}

} // namespace

int CopyFolder(const std::string& source, const std::string& target, bool recurse) {
    std::error_code error;
    if (!fs::is_directory(source, error)) return -1;
    // Both paths get a trailing separator, so each entry's name can be appended directly.
    std::string targetFolder = EnsureTrailingSeparator(target);
    if (!EnsureFolder(targetFolder)) return -1;
    std::string sourceFolder = EnsureTrailingSeparator(source);
    for (const DirectoryEntry& entry : ListDirectory(sourceFolder)) {
        std::string from = sourceFolder + entry.Name;
        std::string to = targetFolder + entry.Name;
        if (!entry.IsDirectory) {
            fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
            continue; // a file that cannot be copied does not stop the copy
        }
        // Without recurse every sub-folder is skipped; with it, only the dot-named ones are.
        if (!recurse || entry.Name[0] == '.') continue;
        if (CopyFolder(from, to, true) != 0) return -1;
    }
    return 0;
}

} // namespace kestor
