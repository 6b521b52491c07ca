/*
 * Checks what a run or a clean would destroy. Folder walks start at the root and skip folders
 * without a record, together with their children, as the run does. OutputDirectories maps each
 * folder through OutputFolderPaths and FolderOutputDirectory. Resolved photo paths are tested
 * against the folders a run rebuilds (res, and each directory's main and thumb) or against the
 * folder to be cleaned. FirstEntryRunWouldReplace looks for an existing res, main or thumb entry,
 * or an index or frame page, that a run would overwrite.
 */
#include "OutputSafety.h"

#include "OutputNames.h"

#include "engine/FolderOutput.h"
#include "platform/DirectoryListing.h"
#include "platform/PathText.h"
#include "settings/CleanRefusal.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

namespace kestor {

namespace fs = std::filesystem;

namespace {

template <typename Visit>
void ForEachFolder(const IAlbumTree& album, AlbumTreeItem item, const Visit& visit) {
    if (!item) return;
    const AlbumFolder* folder = album.Data(item);
    if (!folder) return; // skipped with its children, as the run does
    visit(*folder);
    for (AlbumTreeItem child = album.FirstChild(item); child; child = album.NextSibling(child))
        ForEachFolder(album, child, visit);
}

std::string PhotoInsideAny(const IAlbumTree& album, const std::vector<std::string>& folders) {
    std::string found;
    ForEachFolder(album, album.Root(), [&](const AlbumFolder& folder) {
        for (const std::string& photo : folder.ImagePaths) {
            // Once a photo is found, the rest are passed over. The first photo in tree order is
            // returned as the album writes it, not resolved.
            if (!found.empty()) return;
            std::string path = ResolvedPath(photo);
            for (const std::string& rebuilt : folders)
                if (IsPathInside(path, rebuilt)) found = photo;
        }
    });
    return found;
}

// The output directory of every album folder, as the run writes them.
std::vector<std::string> OutputDirectories(const IAlbumTree& album,
                                           const std::string& outputFolder) {
    std::map<const AlbumFolder*, std::string> paths = OutputFolderPaths(album);
    std::vector<std::string> directories;
    ForEachFolder(album, album.Root(), [&](const AlbumFolder& folder) {
        // Both walks skip the same folders without a record, so every folder visited here already
        // has its entry in `paths`.
        directories.push_back(FolderOutputDirectory(outputFolder, paths[&folder]));
    });
    return directories;
}

// "index.htm", "index1.htm", ... and "frame.htm", "frame1.htm", ...
bool IsIndexPageName(const std::string& name) {
    for (const char* stem : {"index", "frame"}) {
        std::string base(stem);
        // "index12.htm" and "frame.htm" match; "index.html" and "indexes.htm" do not, because what
        // follows the digits must be exactly ".htm".
        if (name.compare(0, base.size(), base) != 0) continue;
        size_t digits = base.size();
        while (digits < name.size() && std::isdigit(static_cast<unsigned char>(name[digits])))
            ++digits;
        if (name.compare(digits, std::string::npos, ".htm") == 0) return true;
    }
    return false;
}

std::string FirstReplacedIn(const std::string& directory) {
    std::error_code error;
    for (const char* rebuilt : {"main", "thumb"})
        if (fs::exists(fs::symlink_status(directory + rebuilt, error))) return directory + rebuilt;
    for (const DirectoryEntry& entry : ListDirectory(directory))
        if (IsIndexPageName(entry.Name)) return directory + entry.Name;
    return std::string();
}

} // namespace

std::string AlbumPhotoInside(const IAlbumTree& album, const std::string& folder) {
    return PhotoInsideAny(album, {ResolvedPath(folder)});
}

std::string AlbumPhotoInRebuiltFolders(const IAlbumTree& album, const std::string& outputFolder) {
    std::vector<std::string> rebuilt = {ResolvedPath(outputFolder + "res")};
    for (const std::string& directory : OutputDirectories(album, outputFolder)) {
        rebuilt.push_back(ResolvedPath(directory + "main"));
        rebuilt.push_back(ResolvedPath(directory + "thumb"));
    }
    return PhotoInsideAny(album, rebuilt);
}

std::string AlbumCleanRefusal(const IAlbumTree& album, const std::string& folder,
                              const std::string& templateRoot, const std::string& projectFile) {
    std::string photo = AlbumPhotoInside(album, folder);
    if (!photo.empty())
        return "Cleaning the output folder " + folder + " would delete the album's own photos (" +
               photo + "). Please choose another output folder.";
    // The project file is checked only when one was set.
    if (!projectFile.empty() && IsPathInside(ResolvedPath(projectFile), ResolvedPath(folder)))
        return "Cleaning the output folder " + folder + " would delete the album's project file (" +
               projectFile + "). Please choose another output folder.";
    return CleanRefusal(folder, templateRoot);
}

std::string FirstEntryRunWouldReplace(const IAlbumTree& album, const std::string& outputFolder) {
    std::error_code error;
    // res is checked once, at the output root; main, thumb and the pages are checked in every
    // output directory.
    if (fs::exists(fs::symlink_status(outputFolder + "res", error))) return outputFolder + "res";
    for (const std::string& directory : OutputDirectories(album, outputFolder)) {
        std::string entry = FirstReplacedIn(directory);
        if (!entry.empty()) return entry;
    }
    return std::string();
}

std::string ForeignEntryMessage(const std::string& outputFolder, const std::string& entry) {
    return "The output folder " + outputFolder + " already holds " + entry +
           ", which no Kestor run wrote; generating would replace it. Clean the folder first "
           "(answer 'yes' to the question, or --clean) or choose another output folder.";
}

} // namespace kestor
