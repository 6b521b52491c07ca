#pragma once
// The album project: a tree of album folders, each with an ordered list of
// photos. It knows nothing of widgets; the album tree bar and the album list
// view observe it and mirror each change (rows, thumbnails), and the engine walks
// it through IAlbumTree.
//
// Every change of a folder's photos goes through this class so that ImagePaths
// and Images keep the same length and AlbumImageCount stays the album's total.

#include "engine/AlbumRecords.h"
#include "engine/AlbumTree.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace kestor {

class AlbumProjectObserver;

class AlbumProject final : public IAlbumTree {
public:
    // One item of the album tree: its display text, its folder record and its
    // child items in insertion order.
    class Node {
    public:
        const std::string& Text() const { return text_; }
        AlbumFolder& Folder() { return folder_; }
        const AlbumFolder& Folder() const { return folder_; }
        Node* Parent() const { return parent_; }
        // The position of this item among its parent's children (0 for the root).
        size_t IndexInParent() const { return indexInParent_; }
        size_t ChildCount() const { return children_.size(); }
        Node* Child(size_t index) const { return children_.at(index).get(); }

    private:
        friend class AlbumProject;
        std::string text_;
        AlbumFolder folder_;
        Node* parent_ = nullptr;
        size_t indexInParent_ = 0;
        std::vector<std::unique_ptr<Node>> children_;
    };

    // A new project holds the empty album.
    AlbumProject();
    ~AlbumProject();
    AlbumProject(const AlbumProject&) = delete;
    AlbumProject& operator=(const AlbumProject&) = delete;

    // Listeners are told of every change in the order they were added. Each
    // must outlive the project or be removed first; adding one twice is a no-op.
    void AddObserver(AlbumProjectObserver* observer);
    void RemoveObserver(AlbumProjectObserver* observer);

    // Replaces the tree by one built from a disk folder. An empty path builds the
    // empty album ("my album", no photos, empty FolderPath). A folder that cannot
    // be listed gives a root without photos. Always 0.
    int ImportFolder(const std::string& path, bool includeSubfolders);
    void BuildEmptyAlbum() { ImportFolder(std::string(), false); }

    // Drops every folder; the tree is then without root until something is built.
    void ClearTree();

    // Appends a folder item last under parent (nullptr: the root, only while the
    // tree is empty, else nullptr is returned). Its photos count towards
    // AlbumImageCount; a new root restarts the count.
    Node* AddFolder(Node* parent, const std::string& text, AlbumFolder folder);

    // Appends one photo record and its source path to a folder of this project.
    void AppendImage(AlbumFolder& folder, const std::string& path, AlbumImage image);

    // Appends the pictures `names` of `directory`, each labelled with its name
    // without the last extension. Adding a picture twice gives two photos.
    void AddImages(AlbumFolder& folder, const std::string& directory,
                   const std::vector<std::string>& names);
    // Removes the photos at these indices (positions before the removal);
    // indices out of range or repeated are ignored. Returns how many went.
    size_t RemoveImages(AlbumFolder& folder, std::vector<size_t> indices);
    // Leaves the empty album when the album holds photos; false (and nothing
    // changed) when it holds none. Asking the user first is the caller's part.
    bool RemoveAll();
    // Swaps the photos at index and index + 1; false when index + 1 is out of range.
    bool SwapImages(AlbumFolder& folder, size_t index);
    bool SetLabel(AlbumFolder& folder, size_t index, const std::string& label);
    bool SetComment(AlbumFolder& folder, size_t index, const std::string& comment);

    // The number of photos in the whole album.
    size_t AlbumImageCount() const { return imageCount_; }

    Node* RootNode() const { return root_.get(); }

    // IAlbumTree: items are Node pointers.
    AlbumTreeItem Root() const override { return root_.get(); }
    AlbumTreeItem FirstChild(AlbumTreeItem item) const override;
    AlbumTreeItem NextSibling(AlbumTreeItem item) const override;
    bool HasChildren(AlbumTreeItem item) const override;
    std::string Text(AlbumTreeItem item) const override;
    const AlbumFolder* Data(AlbumTreeItem item) const override;

    // The photo label for a file name: without directory and last extension.
    static std::string LabelFromFileName(const std::string& path);

private:
    struct FolderIdentity;

    int ScanFolder(const std::string& dir, Node* parent, bool includeSubfolders,
                   std::vector<FolderIdentity>& ancestors);
    static const Node* AsNode(AlbumTreeItem item) { return static_cast<const Node*>(item); }
    template <typename Call> void Notify(Call call);

    std::unique_ptr<Node> root_;
    size_t imageCount_ = 0;
    std::vector<AlbumProjectObserver*> observers_;
};

// Told about every change of the album, in the shape item models need: a
// notice before the change (rows are still as they were) and one after it.
// Indices are those of the folder's photos; folders are identified by their
// record, folder items by their node.
class AlbumProjectObserver {
public:
    virtual ~AlbumProjectObserver() = default;

    // The whole tree is dropped (before an import or load builds a new one).
    virtual void TreeAboutToBeCleared() {}
    virtual void TreeCleared() {}
    // A folder item goes last under `parent` (nullptr: it becomes the root),
    // at position `row` among its siblings.
    virtual void FolderAboutToBeAdded(const AlbumProject::Node* parent, size_t row) {}
    virtual void FolderAdded(const AlbumProject::Node& node) {}
    // count photos are appended from index first on.
    virtual void ImagesAboutToBeAdded(const AlbumFolder& folder, size_t first, size_t count) {}
    virtual void ImagesAdded(const AlbumFolder& folder, size_t first, size_t count) {}
    // The photos first .. first + count - 1 go. A removal of scattered photos
    // arrives as one such pair per run of neighbours, the last run first, so
    // each pair's positions are current when it arrives.
    virtual void ImagesAboutToBeRemoved(const AlbumFolder& folder, size_t first, size_t count) {}
    virtual void ImagesRemoved(const AlbumFolder& folder, size_t first, size_t count) {}
    // The photos at index and index + 1 change places.
    virtual void ImagesAboutToBeSwapped(const AlbumFolder& folder, size_t index) {}
    virtual void ImagesSwapped(const AlbumFolder& folder, size_t index) {}
    // The label or comment of one photo changed.
    virtual void ImageChanged(const AlbumFolder& folder, size_t index) {}
};

} // namespace kestor
