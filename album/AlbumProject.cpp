/*
 * Builds and edits a tree of album folders and keeps every observer in step with it. ImportFolder
 * clears the tree and lets ScanFolder walk the disk depth first, turning each folder with pictures
 * into a Node through AddFolder. The photo edits work on one AlbumFolder at a time. Each mutation
 * notifies observers once before and once after the change, with positions valid at that moment,
 * and adjusts imageCount_ by the photos it adds or removes. The same nodes are read back through
 * the IAlbumTree methods, whose items are Node pointers.
 */
#include "album/AlbumProject.h"

#include "album/PictureFiles.h"
#include "platform/DirectoryListing.h"
#include "platform/PathText.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

namespace kestor {

namespace {

const char* const kEmptyAlbumText = "my album";
const char* const kNamelessRootPath = "root/";

// The item text of a scanned folder: its own name, the last component of dir.
std::string DisplayTextOf(const std::string& dir) {
    if (dir.empty()) return kEmptyAlbumText;
    // Trailing separators are skipped first: "/photos/trip/" ends at the last 'p' of "trip",
    // giving "/photos/trip" and the name "trip"; "/" has no other character, so its text is empty.
    size_t end = dir.find_last_not_of('/');
    if (end == std::string::npos) return std::string();
    return FileNameOf(dir.substr(0, end + 1));
}

// Gives the root's FolderPath: empty for the empty album, "root/" for a root with an empty name
// such as "/", and otherwise the name with a separator, e.g. "trip/".
std::string RootFolderPath(const std::string& dir, const std::string& text) {
    if (dir.empty()) return std::string();
    if (text.empty()) return kNamelessRootPath;
    return text + "/";
}

} // namespace

// Where a folder lives on disk, so that a symbolic link back to a folder being
// scanned does not make the scan descend into itself again and again.
struct AlbumProject::FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    // stat follows symbolic links, so a link and the folder it points at give the same device and
    // inode pair; on false, identity is left unchanged.
    static bool Of(const std::string& dir, FolderIdentity& identity) {
        struct stat info {};
        if (::stat(dir.c_str(), &info) != 0) return false;
        identity = {info.st_dev, info.st_ino};
        return true;
    }
    bool operator==(const FolderIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

AlbumProject::AlbumProject() {
    BuildEmptyAlbum();
}

AlbumProject::~AlbumProject() = default;

void AlbumProject::AddObserver(AlbumProjectObserver* observer) {
    if (!observer || std::find(observers_.begin(), observers_.end(), observer) != observers_.end())
        return;
    observers_.push_back(observer);
}

void AlbumProject::RemoveObserver(AlbumProjectObserver* observer) {
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

template <typename Call> void AlbumProject::Notify(Call call) {
    // A copy: a listener may remove itself while being told.
    std::vector<AlbumProjectObserver*> observers = observers_;
    for (AlbumProjectObserver* observer : observers)
        call(*observer);
}

int AlbumProject::ImportFolder(const std::string& path, bool includeSubfolders) {
    // Clearing first lets observers drop their rows before the new root's FolderAboutToBeAdded
    // arrives; AddFolder would refuse a second root.
    ClearTree();
    // A separator is ensured here so that ScanFolder can append entry names directly.
    std::string dir = path.empty() ? std::string() : EnsureTrailingSeparator(path);
    std::vector<FolderIdentity> ancestors;
    ScanFolder(dir, nullptr, includeSubfolders, ancestors);
    return 0;
}

void AlbumProject::ClearTree() {
    Notify([](AlbumProjectObserver& o) { o.TreeAboutToBeCleared(); });
    root_.reset();
    imageCount_ = 0;
    Notify([](AlbumProjectObserver& o) { o.TreeCleared(); });
}

int AlbumProject::ScanFolder(const std::string& dir, Node* parent, bool includeSubfolders,
                             std::vector<FolderIdentity>& ancestors) {
    AlbumFolder folder;
    std::vector<std::string> subfolders;
    if (!dir.empty()) {
        for (const DirectoryEntry& entry : ListDirectory(dir)) {
            // With includeSubfolders false, a directory entry is not set aside and goes through
            // the picture test like a file.
            if (includeSubfolders && entry.IsDirectory) {
                subfolders.push_back(entry.Name);
                continue;
            }
            // The name as listed opens the file; only the test sees it lower-cased.
            if (IsImageFile(AsciiLower(entry.Name))) folder.ImagePaths.push_back(dir + entry.Name);
        }
    }
    // A subfolder without pictures of its own is dropped before any recursion, so nothing below it
    // is imported; the root is kept even when it is empty.
    if (folder.ImagePaths.empty() && parent) return -1;

    for (const std::string& imagePath : folder.ImagePaths) {
        AlbumImage image;
        image.ImgLabel = LabelFromFileName(imagePath);
        folder.Images.push_back(std::move(image));
    }
    std::string text = DisplayTextOf(dir);
    // Child paths extend the parent's: under "trip/", a folder "day1" gets "trip/day1/".
    folder.FolderPath =
        parent ? parent->folder_.FolderPath + text + "/" : RootFolderPath(dir, text);
    Node* node = AddFolder(parent, text, std::move(folder));
    if (subfolders.empty()) return 0;

    // ancestors holds the identities of the folders on the current path from the root; a subfolder
    // whose identity is among them links back up and is skipped. A folder that stat cannot
    // identify is still scanned but never pushed.
    FolderIdentity self;
    bool known = FolderIdentity::Of(dir, self);
    if (known) ancestors.push_back(self);
    for (const std::string& name : subfolders) {
        std::string subdir = dir + name + "/";
        FolderIdentity identity;
        if (FolderIdentity::Of(subdir, identity) &&
            std::find(ancestors.begin(), ancestors.end(), identity) != ancestors.end())
            continue;
        ScanFolder(subdir, node, true, ancestors);
    }
    // Popped only if it was pushed, so the stack matches the recursion depth on return.
    if (known) ancestors.pop_back();
    return 0;
}

AlbumProject::Node* AlbumProject::AddFolder(Node* parent, const std::string& text,
                                            AlbumFolder folder) {
    if (!parent && root_) return nullptr;
    auto node = std::make_unique<Node>();
    node->text_ = text;
    node->folder_ = std::move(folder);
    node->parent_ = parent;
    size_t photos = node->folder_.Images.size();
    Node* added = node.get();
    // row is taken before insertion, so listeners see the position the new child will get; the
    // root is always reported at row 0.
    size_t row = parent ? parent->children_.size() : 0;
    Notify([&](AlbumProjectObserver& o) { o.FolderAboutToBeAdded(parent, row); });
    if (parent) {
        node->indexInParent_ = parent->children_.size();
        parent->children_.push_back(std::move(node));
        imageCount_ += photos;
    } else {
        root_ = std::move(node);
        imageCount_ = photos;
    }
    Notify([&](AlbumProjectObserver& o) { o.FolderAdded(*added); });
    return added;
}

void AlbumProject::AppendImage(AlbumFolder& folder, const std::string& path, AlbumImage image) {
    size_t index = folder.Images.size();
    Notify([&](AlbumProjectObserver& o) { o.ImagesAboutToBeAdded(folder, index, 1); });
    folder.ImagePaths.push_back(path);
    folder.Images.push_back(std::move(image));
    ++imageCount_;
    Notify([&](AlbumProjectObserver& o) { o.ImagesAdded(folder, index, 1); });
}

void AlbumProject::AddImages(AlbumFolder& folder, const std::string& directory,
                             const std::vector<std::string>& names) {
    if (names.empty()) return;
    size_t first = folder.Images.size();
    Notify([&](AlbumProjectObserver& o) { o.ImagesAboutToBeAdded(folder, first, names.size()); });
    // An empty directory leaves the names as given; otherwise a separator is ensured before
    // joining.
    std::string prefix = directory.empty() ? std::string() : EnsureTrailingSeparator(directory);
    for (const std::string& name : names) {
        AlbumImage image;
        image.ImgLabel = LabelFromFileName(name);
        folder.ImagePaths.push_back(prefix + name);
        folder.Images.push_back(std::move(image));
    }
    imageCount_ += names.size();
    Notify([&](AlbumProjectObserver& o) { o.ImagesAdded(folder, first, names.size()); });
}

size_t AlbumProject::RemoveImages(AlbumFolder& folder, std::vector<size_t> indices) {
    // Normalises the list: sorted, duplicates removed, and indices at or past the photo count cut
    // off, e.g. {5,1,2,2,9} with 6 photos becomes {1,2,5}.
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    indices.erase(std::lower_bound(indices.begin(), indices.end(), folder.Images.size()),
                  indices.end());
    // Runs of neighbours from the back, so the positions still to remove keep
    // their meaning and listeners see positions that are current.
    size_t end = indices.size();
    while (end > 0) {
        size_t begin = end - 1;
        // Widens the run backwards over consecutive indices; {1,2,5} yields run [5] (first 5,
        // count 1) and then run [1,2] (first 1, count 2).
        while (begin > 0 && indices[begin - 1] + 1 == indices[begin])
            --begin;
        size_t first = indices[begin];
        size_t count = end - begin;
        Notify([&](AlbumProjectObserver& o) { o.ImagesAboutToBeRemoved(folder, first, count); });
        auto from = static_cast<std::ptrdiff_t>(first);
        auto to = static_cast<std::ptrdiff_t>(first + count);
        folder.ImagePaths.erase(folder.ImagePaths.begin() + from, folder.ImagePaths.begin() + to);
        folder.Images.erase(folder.Images.begin() + from, folder.Images.begin() + to);
        // min keeps the unsigned count from wrapping below zero.
        imageCount_ -= std::min(imageCount_, count);
        Notify([&](AlbumProjectObserver& o) { o.ImagesRemoved(folder, first, count); });
        end = begin;
    }
    // The number of distinct in-range indices, 3 in the example above.
    return indices.size();
}

bool AlbumProject::RemoveAll() {
    if (imageCount_ == 0) return false;
    // Clears and rebuilds through ImportFolder, so observers get the clear and then the new root.
    BuildEmptyAlbum();
    return true;
}

bool AlbumProject::SwapImages(AlbumFolder& folder, size_t index) {
    if (index + 1 >= folder.Images.size()) return false;
    Notify([&](AlbumProjectObserver& o) { o.ImagesAboutToBeSwapped(folder, index); });
    std::swap(folder.ImagePaths[index], folder.ImagePaths[index + 1]);
    std::swap(folder.Images[index], folder.Images[index + 1]);
    Notify([&](AlbumProjectObserver& o) { o.ImagesSwapped(folder, index); });
    return true;
}

bool AlbumProject::SetLabel(AlbumFolder& folder, size_t index, const std::string& label) {
    if (index >= folder.Images.size()) return false;
    folder.Images[index].ImgLabel = label;
    Notify([&](AlbumProjectObserver& o) { o.ImageChanged(folder, index); });
    return true;
}

bool AlbumProject::SetComment(AlbumFolder& folder, size_t index, const std::string& comment) {
    if (index >= folder.Images.size()) return false;
    folder.Images[index].Comment = comment;
    Notify([&](AlbumProjectObserver& o) { o.ImageChanged(folder, index); });
    return true;
}

AlbumTreeItem AlbumProject::FirstChild(AlbumTreeItem item) const {
    // AsNode is a plain cast, so item must be a Node of this project or null.
    const Node* node = AsNode(item);
    if (!node || node->children_.empty()) return nullptr;
    return node->children_.front().get();
}

AlbumTreeItem AlbumProject::NextSibling(AlbumTreeItem item) const {
    const Node* node = AsNode(item);
    if (!node || !node->parent_) return nullptr;
    const auto& siblings = node->parent_->children_;
    // indexInParent_ finds the next sibling without searching; it stays valid because this class
    // only appends children. The root has no parent and so has no siblings.
    size_t next = node->indexInParent_ + 1;
    return next < siblings.size() ? siblings[next].get() : nullptr;
}

bool AlbumProject::HasChildren(AlbumTreeItem item) const {
    const Node* node = AsNode(item);
    return node && !node->children_.empty();
}

std::string AlbumProject::Text(AlbumTreeItem item) const {
    const Node* node = AsNode(item);
    return node ? node->text_ : std::string();
}

const AlbumFolder* AlbumProject::Data(AlbumTreeItem item) const {
    const Node* node = AsNode(item);
    return node ? &node->folder_ : nullptr;
}

std::string AlbumProject::LabelFromFileName(const std::string& path) {
    return FileStemOf(path);
}

} // namespace kestor
