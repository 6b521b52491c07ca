#include "OutputSafety.h"

#include "engine/FolderOutput.h"

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string Resolved(const std::string& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    std::string text = fs::weakly_canonical(absolute, error).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

bool IsInside(const std::string& path, const std::string& folder) {
    if (folder == "/") return true;
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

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
            std::string path = Resolved(photo);
            for (const std::string& rebuilt : folders)
                if (IsInside(path, rebuilt)) found = photo;
        }
    });
    return found;
}

}  // namespace

std::string AlbumPhotoInside(const IAlbumTree& album, const std::string& folder) {
    return PhotoInsideAny(album, {Resolved(folder)});
}

std::string AlbumPhotoInRebuiltFolders(const IAlbumTree& album, const std::string& outputFolder) {
    std::vector<std::string> rebuilt = {Resolved(outputFolder + "res")};
    ForEachFolder(album, album.Root(), [&](const AlbumFolder& folder) {
        std::string directory = FolderOutputDirectory(outputFolder, folder.FolderPath);
        rebuilt.push_back(Resolved(directory + "main"));
        rebuilt.push_back(Resolved(directory + "thumb"));
    });
    return PhotoInsideAny(album, rebuilt);
}
