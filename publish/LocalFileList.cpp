/*
 * Lists the album folder depth-first for upload. ListBuilder keeps the device and inode of each
 * folder on the current descent to stop link loops, and asks AlbumBoundary whether each resolved
 * path lies inside the album. Each folder's sub-folders, each followed by its own contents, come
 * before its matching files.
 */
#include "publish/LocalFileList.h"

#include "platform/DirectoryListing.h"
#include "publish/AlbumBoundary.h"

#include <fnmatch.h>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace kestor {

namespace {

using FolderIdentity = std::pair<dev_t, ino_t>;

class ListBuilder {
public:
    ListBuilder(const std::string& baseFolder, const std::string& pattern)
        : boundary_(baseFolder), pattern_(pattern) {}

    void AddFolder(const std::string& folder) {
        struct stat info {};
        // A folder that cannot be stat'ed adds nothing.
        if (!StatPath(folder, info)) return;
        FolderIdentity identity{info.st_dev, info.st_ino};
        // The insert fails when this folder is already on the current descent, so a link back to
        // an ancestor is not entered again.
        if (!openFolders_.insert(identity).second) return;

        std::vector<DirectoryEntry> listing = ListDirectory(folder);
        AddSubFolders(folder, listing);
        AddFiles(folder, listing);
        // The folder is removed once its descent ends, so the same folder reached again by another
        // link is listed once more. Only true loops are cut.
        openFolders_.erase(identity);
    }

    std::vector<LocalFileEntry> TakeEntries() { return std::move(entries_); }

private:
    static bool StatPath(const std::string& path, struct stat& info) {
        return ::stat(path.c_str(), &info) == 0;
    }

    static LocalFileEntry MakeEntry(const std::string& path, const struct stat& info) {
        LocalFileEntry entry;
        entry.Path = path;
        entry.IsDirectory = S_ISDIR(info.st_mode);
        entry.Size = entry.IsDirectory ? 0 : static_cast<std::uint64_t>(info.st_size);
        entry.ModifiedTime = static_cast<std::int64_t>(info.st_mtime);
        return entry;
    }

    void AddSubFolders(const std::string& folder, const std::vector<DirectoryEntry>& listing) {
        for (const DirectoryEntry& item : listing) {
            if (!item.IsDirectory) continue;
            std::string path = folder + item.Name;
            struct stat info {};
            // stat follows links, so a link to a folder counts as a folder here. IsOpen skips a
            // link back to an ancestor before it gets an entry.
            if (!StatPath(path, info) || IsOpen(info) || !boundary_.Holds(path)) continue;
            entries_.push_back(MakeEntry(path, info));
            // The trailing "/" is needed because child paths are built by plain concatenation.
            AddFolder(path + "/");
        }
    }

    void AddFiles(const std::string& folder, const std::vector<DirectoryEntry>& listing) {
        for (const DirectoryEntry& item : listing) {
            if (item.IsDirectory || !MatchesFilePattern(item.Name, pattern_)) continue;
            std::string path = folder + item.Name;
            struct stat info {};
            // A dangling link or a file removed meanwhile is still listed: the
            // upload then reports that it cannot open it.
            bool found = StatPath(path, info);
            if (found && (!S_ISREG(info.st_mode) || !boundary_.Holds(path))) continue;
            // A path that cannot be stat'ed gets zeroed info, so it is listed as a file with size
            // 0 and time 0.
            if (!found) info = {};
            LocalFileEntry entry = MakeEntry(path, info);
            entry.IsDirectory = false;
            entries_.push_back(entry);
        }
    }

    bool IsOpen(const struct stat& info) const {
        return openFolders_.count({info.st_dev, info.st_ino}) != 0;
    }

    AlbumBoundary boundary_;
    std::string pattern_;
    std::set<FolderIdentity> openFolders_; // the folders on the current descent
    std::vector<LocalFileEntry> entries_;
};

} // namespace

bool MatchesFilePattern(const std::string& name, const std::string& pattern) {
    // "*.*" is answered here because fnmatch would reject names without a dot, such as "README".
    if (pattern.empty() || pattern == "*" || pattern == "*.*") return true;
    // Without FNM_PERIOD a wildcard also matches a leading dot, so hidden files are kept. With
    // FNM_CASEFOLD, "IMG.JPG" matches "*.jpg".
    return ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

std::vector<LocalFileEntry> BuildLocalFileList(const std::string& baseFolder,
                                               const std::string& pattern) {
    ListBuilder builder(baseFolder, pattern);
    // The base folder itself gets no entry, only what lies below it.
    builder.AddFolder(baseFolder);
    return builder.TakeEntries();
}

} // namespace kestor
