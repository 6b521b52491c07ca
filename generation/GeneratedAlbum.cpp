/*
 * Builds a pruned copy of an album tree and serves it through the same tree interface. The
 * constructor calls Copy recursively from the root. Each node's folder gets only the photos the
 * `keep` callback accepts, and its path, plus its text when renamed, comes from OutputFolderPaths.
 * Empty children are dropped, and the survivors are linked as siblings. The accessors read the
 * owned Node structures back through AsNode.
 */
#include "GeneratedAlbum.h"

#include "OutputNames.h"

#include <algorithm>

namespace kestor {

GeneratedAlbum::GeneratedAlbum(const IAlbumTree& album, const KeepPhoto& keep) {
    if (AlbumTreeItem root = album.Root())
        root_ = Copy(album, root, keep, OutputFolderPaths(album));
    if (!root_) root_ = std::make_unique<Node>(); // an empty album still has a root
}

GeneratedAlbum::~GeneratedAlbum() = default;

void GeneratedAlbum::CopyFolder(const AlbumFolder& original, const KeepPhoto& keep,
                                const FolderPaths& paths, Node& node) {
    node.Folder = std::make_unique<AlbumFolder>();
    node.Folder->FolderPath = original.FolderPath;
    auto written = paths.find(&original);
    // Path and text are replaced only when the written path differs. An unrenamed folder keeps its
    // original text.
    if (written != paths.end() && written->second != original.FolderPath) {
        node.Folder->FolderPath = written->second;
        node.Text = FolderNameOf(written->second); // the parent's link names the folder
    }
    // If the two lists differ in length, photos past the shorter one are never offered to `keep`.
    size_t count = std::min(original.ImagePaths.size(), original.Images.size());
    for (size_t i = 0; i < count; ++i) {
        if (!keep(original, i)) continue;
        node.Folder->ImagePaths.push_back(original.ImagePaths[i]);
        node.Folder->Images.push_back(original.Images[i]);
    }
}

std::unique_ptr<GeneratedAlbum::Node> GeneratedAlbum::Copy(const IAlbumTree& album,
                                                           AlbumTreeItem item,
                                                           const KeepPhoto& keep,
                                                           const FolderPaths& paths) {
    auto node = std::make_unique<Node>();
    node->Text = album.Text(item);
    if (const AlbumFolder* original = album.Data(item)) CopyFolder(*original, keep, paths, *node);
    for (AlbumTreeItem child = album.FirstChild(item); child; child = album.NextSibling(child)) {
        std::unique_ptr<Node> copy = Copy(album, child, keep, paths);
        // A child goes if it has no folder, or has neither kept images nor surviving children. So
        // a folderless node goes even when it has children. The root is never tested here.
        if (!copy->Folder || (copy->Folder->Images.empty() && copy->Children.empty())) continue;
        node->Children.push_back(std::move(copy));
        // Linking each new child to the previous one as it is appended builds the NextSibling
        // chain. The pointers stay valid because the vector moves the unique_ptrs, not the Nodes.
        if (node->Children.size() >= 2)
            node->Children[node->Children.size() - 2]->NextSibling = node->Children.back().get();
    }
    return node;
}

AlbumTreeItem GeneratedAlbum::FirstChild(AlbumTreeItem item) const {
    const Node* node = AsNode(item);
    return node->Children.empty() ? nullptr : node->Children.front().get();
}

AlbumTreeItem GeneratedAlbum::NextSibling(AlbumTreeItem item) const {
    return AsNode(item)->NextSibling;
}

bool GeneratedAlbum::HasChildren(AlbumTreeItem item) const {
    return !AsNode(item)->Children.empty();
}

std::string GeneratedAlbum::Text(AlbumTreeItem item) const {
    return AsNode(item)->Text;
}

const AlbumFolder* GeneratedAlbum::Data(AlbumTreeItem item) const {
    return AsNode(item)->Folder.get();
}

} // namespace kestor
