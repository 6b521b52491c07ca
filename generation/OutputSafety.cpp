#include "OutputSafety.h"

#include "engine/FolderOutput.h"
#include "platform/PathText.h"

#include <vector>

namespace {

template <typename Visit>
void ForEachFolder(const IAlbumTree& album, AlbumTreeItem item, const Visit& visit) {
    if (!item) return;
    const AlbumFolder* folder = album.Data(item);
    if (!folder) return;  // skipped with its children, as the run does
    visit(*folder);
    for (AlbumTreeItem child = album.FirstChild(item); child; child = album.NextSibling(child))
        ForEachFolder(album, child, visit);
}

std::string PhotoInsideAny(const IAlbumTree& album, const std::vector<std::string>& folders) {
    std::string found;
    ForEachFolder(album, album.Root(), [&](const AlbumFolder& folder) {
        for (const std::string& photo : folder.ImagePaths) {
            if (!found.empty()) return;
            std::string path = ResolvedPath(photo);
            for (const std::string& rebuilt : folders)
                if (IsPathInside(path, rebuilt)) found = photo;
        }
    });
    return found;
}

}  // namespace

std::string AlbumPhotoInside(const IAlbumTree& album, const std::string& folder) {
    return PhotoInsideAny(album, {ResolvedPath(folder)});
}

std::string AlbumPhotoInRebuiltFolders(const IAlbumTree& album, const std::string& outputFolder) {
    std::vector<std::string> rebuilt = {ResolvedPath(outputFolder + "res")};
    ForEachFolder(album, album.Root(), [&](const AlbumFolder& folder) {
        std::string directory = FolderOutputDirectory(outputFolder, folder.FolderPath);
        rebuilt.push_back(ResolvedPath(directory + "main"));
        rebuilt.push_back(ResolvedPath(directory + "thumb"));
    });
    return PhotoInsideAny(album, rebuilt);
}
