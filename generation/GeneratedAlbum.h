#pragma once
// The album as the engine sees it once the images are written: the same tree,
// texts and order, but each folder holding only the photos whose images were
// written. A photo that could not be decoded then gets no page and no place on
// the index pages, instead of a page pointing at images that do not exist; and
// a folder below the root left with no photo and no such folder below it is
// left out, since it would get no page for its parent's link to open.
//
// Each folder carries the FolderPath it is written under (OutputFolderPaths):
// a sub-folder that shares its name with a sibling is renamed, in its path and
// in its text, so the engine writes its pages where the images went and its
// parent links to them.

#include "engine/AlbumTree.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kestor {

class GeneratedAlbum final : public IAlbumTree {
public:
    using KeepPhoto = std::function<bool(const AlbumFolder& folder, size_t index)>;

    GeneratedAlbum(const IAlbumTree& album, const KeepPhoto& keep);
    ~GeneratedAlbum() override;

    AlbumTreeItem Root() const override { return root_.get(); }
    AlbumTreeItem FirstChild(AlbumTreeItem item) const override;
    AlbumTreeItem NextSibling(AlbumTreeItem item) const override;
    bool HasChildren(AlbumTreeItem item) const override;
    std::string Text(AlbumTreeItem item) const override;
    const AlbumFolder* Data(AlbumTreeItem item) const override;

private:
    struct Node {
        std::string Text;
        std::unique_ptr<AlbumFolder> Folder; // none when the original had none
        std::vector<std::unique_ptr<Node>> Children;
        const Node* NextSibling = nullptr;
    };

    using FolderPaths = std::map<const AlbumFolder*, std::string>;
    static std::unique_ptr<Node> Copy(const IAlbumTree& album, AlbumTreeItem item,
                                      const KeepPhoto& keep, const FolderPaths& paths);
    static void CopyFolder(const AlbumFolder& original, const KeepPhoto& keep,
                           const FolderPaths& paths, Node& node);
    static const Node* AsNode(AlbumTreeItem item) { return static_cast<const Node*>(item); }

    std::unique_ptr<Node> root_;
};

} // namespace kestor
