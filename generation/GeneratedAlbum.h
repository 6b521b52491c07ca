#pragma once
// The album as the engine sees it once the images are written: the same tree,
// texts and order, but each folder holding only the photos whose images were
// written. A photo that could not be decoded then gets no page and no place on
// the index pages, instead of a page pointing at images that do not exist; and
// a folder below the root left with no photo and no such folder below it is
// left out, since it would get no page for its parent's link to open.

#include "engine/AlbumTree.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
        std::unique_ptr<AlbumFolder> Folder;  // none when the original had none
        std::vector<std::unique_ptr<Node>> Children;
        const Node* NextSibling = nullptr;
    };

    static std::unique_ptr<Node> Copy(const IAlbumTree& album, AlbumTreeItem item,
                                      const KeepPhoto& keep);
    static const Node* AsNode(AlbumTreeItem item) { return static_cast<const Node*>(item); }

    std::unique_ptr<Node> root_;
};
