/*
 * Derives output names. UniqueNames makes photo and folder names unique while ignoring ASCII case,
 * and OutputFolderPaths walks the album tree from the root, giving each folder record its parent's
 * path plus its own unique, UTF-8-repaired name.
 */
#include "OutputNames.h"

#include "platform/PathText.h"
#include "platform/Utf8Text.h"

#include <set>

namespace kestor {

namespace {

std::vector<std::string> UniqueNames(const std::vector<std::string>& wanted,
                                     std::set<std::string> taken /* lower-cased */) {
    std::vector<std::string> names;
    names.reserve(wanted.size());
    for (const std::string& base : wanted) {
        std::string name = base;
        // Tries base, base_2, base_3, ... until the lower-cased name is free. For example, "IMG",
        // "img" and "Img" become "IMG", "img_2" and "Img_3". Because suffixed names are taken too,
        // a later "img_2" becomes "img_2_2".
        for (int n = 2; taken.count(AsciiLower(name)); ++n)
            name = base + "_" + std::to_string(n);
        taken.insert(AsciiLower(name));
        names.push_back(name);
    }
    return names;
}

void AddChildPaths(const IAlbumTree& album, AlbumTreeItem item, const std::string& path,
                   std::map<const AlbumFolder*, std::string>& paths) {
    std::vector<const AlbumFolder*> children;
    std::vector<AlbumTreeItem> items;
    std::vector<std::string> wanted;
    for (AlbumTreeItem child = album.FirstChild(item); child; child = album.NextSibling(child)) {
        const AlbumFolder* folder = album.Data(child);
        if (!folder) continue; // not walked, as a run does not walk it
        children.push_back(folder);
        items.push_back(child);
        // Compared as written (FolderOutputDirectory): two names that differ
        // only in invalid bytes must still get folders of their own.
        wanted.push_back(OutputName(FolderNameOf(folder->FolderPath)));
    }
    // The children, items and names vectors stay aligned by index.
    std::vector<std::string> names = UniqueFolderNames(wanted);
    for (size_t i = 0; i < children.size(); ++i) {
        // The path is built from the parent's, so a root "Trip/" with a child "Day1" gives
        // "Trip/Day1/", and that child's children build on it.
        std::string childPath = path + names[i] + "/";
        paths[children[i]] = childPath;
        AddChildPaths(album, items[i], childPath, paths);
    }
}

} // namespace

std::string PhotoBaseName(const std::string& sourcePath) {
    return FileStemOf(sourcePath);
}

std::string OutputName(const std::string& nameFromDisk) {
    return RepairUtf8(nameFromDisk);
}

std::vector<std::string> UniqueBaseNames(const std::vector<std::string>& sourcePaths) {
    std::vector<std::string> bases;
    bases.reserve(sourcePaths.size());
    for (const std::string& path : sourcePaths)
        bases.push_back(OutputName(PhotoBaseName(path)));
    return UniqueNames(bases, {});
}

std::vector<std::string> UniqueFolderNames(const std::vector<std::string>& names) {
    return UniqueNames(names, {"main", "thumb", "res"});
}

std::string FolderNameOf(const std::string& folderPath) {
    std::string path = folderPath;
    // Trailing slashes are stripped first, so the last component is the folder's own name.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    return FileNameOf(path);
}

std::map<const AlbumFolder*, std::string> OutputFolderPaths(const IAlbumTree& album) {
    std::map<const AlbumFolder*, std::string> paths;
    AlbumTreeItem root = album.Root();
    const AlbumFolder* folder = root ? album.Data(root) : nullptr;
    if (!folder) return paths;
    // The root keeps its FolderPath as it stands: it is neither repaired nor made unique.
    paths[folder] = folder->FolderPath;
    AddChildPaths(album, root, folder->FolderPath, paths);
    return paths;
}

} // namespace kestor
