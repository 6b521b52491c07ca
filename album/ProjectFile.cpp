/*
 * Saves and loads the album's folder tree as XML through the data library's node interface.
 * SaveProject builds the kestor/kestorroot/folder chain, and WriteFolder then recurses through the
 * tree: each folder gets its file elements first, then one folder element per child. The finished
 * document goes to a scratch file, is read back into memory and replaces the project file in one
 * step. LoadProject clears the project, selects the root folder element, and ProjectReader walks
 * it recursively, rebuilding each FolderPath and refusing unknown elements, unsafe names and
 * overly deep nesting. On any load failure the project becomes a new, empty album. Node handles
 * are wrapped in NodeHandle, so each one is released when its step's scope ends, including on
 * early returns.
 */
#include "album/ProjectFile.h"

#include "album/AlbumProject.h"
#include "datacask/DataManager.h"
#include "platform/AtomicFile.h"
#include "platform/PathText.h"
#include "platform/Utf8Text.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>

namespace kestor {

namespace {

// The element and attribute names shared by both directions. kFolderPathInFile must name the same
// three nested elements that SaveProject creates, or a saved file would not load.
const char* const kRootElement = "kestor";
const char* const kHolderElement = "kestorroot";
const char* const kFolderElement = "folder";
const char* const kFileElement = "file";
const char* const kFolderPathInFile = "kestor/kestorroot/folder";
const char* const kNameAttribute = "name";
const char* const kLabelAttribute = "label";
const char* const kCommentAttribute = "comment";

// Deeper than any folder tree a path can hold; a file nesting further is not a
// project of ours and must not exhaust the stack.
const int kMaxFolderDepth = 256;

// Lets ManagerPtr free the manager through DeleteDataManager, so every return path of SaveProject
// and LoadProject releases it.
struct ManagerDeleter {
    void operator()(IDataManager* manager) const { DeleteDataManager(manager); }
};
using ManagerPtr = std::unique_ptr<IDataManager, ManagerDeleter>;

// The code CreateDataManager writes is discarded. Callers only test the pointer for null and then
// report NoXmlLibrary.
ManagerPtr MakeManager() {
    uint32_t code = 0;
    return ManagerPtr(CreateDataManager(&code));
}

// Gives a node handle back when the step that used it is done.
class NodeHandle {
public:
    // A zero node counts as none and is not released. This lets the handle wrap a failed
    // SelectNode or GetChild and be tested with operator bool.
    NodeHandle(IDataManager& manager, DataNode node) : manager_(manager), node_(node) {}
    ~NodeHandle() {
        if (node_) manager_.ReleaseNode(node_);
    }
    NodeHandle(const NodeHandle&) = delete;
    NodeHandle& operator=(const NodeHandle&) = delete;
    DataNode get() const { return node_; }
    explicit operator bool() const { return node_ != 0; }

private:
    IDataManager& manager_;
    DataNode node_;
};

// ---- saving -------------------------------------------------------------------

int SetText(IDataManager& manager, DataNode node, const char* name, const std::string& value) {
    // The size is passed explicitly, so the text need not stop at a zero byte. Every caller treats
    // a nonzero result as a refusal.
    return manager.SetAttribute(node, 0, name, kDataText, static_cast<uint32_t>(value.size()),
                                value.c_str());
}

// The root is saved under its FolderPath without the trailing "/".
std::string RootNameOf(const AlbumFolder& folder) {
    const std::string& path = folder.FolderPath;
    // "/photos/Trip/" is saved as "/photos/Trip". An empty path stays empty instead of
    // underflowing the substring length.
    return path.empty() ? std::string() : path.substr(0, path.size() - 1);
}

// A subfolder is saved under its own name: the last component of its FolderPath.
std::string SubfolderNameOf(const AlbumFolder& folder) {
    // "Trip/Day1/" becomes "Trip/Day1", whose last component "Day1" names the element.
    return FileNameOf(RootNameOf(folder));
}

// The data library refused a node or attribute: no fault of the user's.
Failure DocumentRefused() {
    return MakeFailure(FailureCode::Internal, "The album could not be put into XML.");
}

Status WriteFiles(IDataManager& manager, DataNode folderNode, const AlbumFolder& folder) {
    // Images and ImagePaths are paired by index. Writing stops at the shorter of the two, so an
    // entry without a partner is not saved.
    for (size_t i = 0; i < folder.Images.size() && i < folder.ImagePaths.size(); ++i) {
        DataNode added = 0;
        if (manager.AddChild(folderNode, kFileElement, &added) != 0) return DocumentRefused();
        NodeHandle file(manager, added);
        const AlbumImage& image = folder.Images[i];
        if (SetText(manager, file.get(), kNameAttribute, folder.ImagePaths[i]) != 0 ||
            SetText(manager, file.get(), kLabelAttribute, image.ImgLabel) != 0)
            return DocumentRefused();
        // The label is always written, even when empty. The comment is written only when set; on
        // load, a missing attribute reads back as an empty comment.
        if (!image.Comment.empty() &&
            SetText(manager, file.get(), kCommentAttribute, image.Comment) != 0)
            return DocumentRefused();
    }
    return Status::Ok();
}

Status WriteFolder(IDataManager& manager, DataNode folderNode, const AlbumProject::Node& node) {
    // Files come before subfolders inside each folder element. The reader accepts either order.
    if (Status files = WriteFiles(manager, folderNode, node.Folder()); !files) return files;
    for (size_t i = 0; i < node.ChildCount(); ++i) {
        const AlbumProject::Node& child = *node.Child(i);
        DataNode added = 0;
        if (manager.AddChild(folderNode, kFolderElement, &added) != 0) return DocumentRefused();
        NodeHandle sub(manager, added);
        // The child's name is set before its contents are written. Saving has no depth limit, only
        // loading does.
        if (SetText(manager, sub.get(), kNameAttribute, SubfolderNameOf(child.Folder())) != 0)
            return DocumentRefused();
        if (Status written = WriteFolder(manager, sub.get(), child); !written) return written;
    }
    return Status::Ok();
}

// The XML library writes straight into the file it is given; a disk filling
// up half way would leave a cut-off project in place of the old one. So the
// document goes to a scratch file first and replaces the project in one step.
class ScratchFile {
public:
    // mkstemp replaces the XXXXXX with a unique name and creates the file. The descriptor is
    // closed because the library opens the path itself. On failure path_ stays empty, and
    // SaveDocument tests for that.
    ScratchFile() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kestor-kpj-XXXXXX").string();
        int fd = ::mkstemp(pattern.data());
        if (fd < 0) return;
        ::close(fd);
        path_ = pattern;
    }
    // Removes the scratch file whichever way SaveDocument returns.
    ~ScratchFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Any of three failures (no scratch file, the library's save, the read-back) is reported as a
// scratch-copy failure. Only a failed final write names the album file, which is touched only by
// that last step.
Status SaveDocument(IDataManager& manager, const std::string& path) {
    ScratchFile scratch;
    std::string bytes;
    if (scratch.path().empty() || manager.SaveFile(scratch.path().c_str()) != 0 ||
        !ReadWholeFile(scratch.path(), bytes))
        return MakeFailure(FailureCode::Unwritable, "Cannot make a scratch copy of " + path);
    if (!WriteFileAtomically(path, bytes))
        return MakeFailure(FailureCode::Unwritable, "Cannot write the album to " + path);
    return Status::Ok();
}

// ---- loading ------------------------------------------------------------------

// A folder name becomes a folder of the generated album; one that is empty
// (below the root), "." or "..", or holds a separator would place pages
// outside the output folder.
bool IsSafeFolderName(const std::string& name, bool isRoot) {
    // Only the root may have an empty name. Both separators are refused, so "../x" and "a\\b" fail
    // while "Day1" passes.
    if (name.empty()) return isRoot;
    if (name == "." || name == "..") return false;
    return name.find_first_of("/\\") == std::string::npos;
}

// On a nonzero result from GetAttributeText, `value` is left untouched and false is returned.
bool ReadAttribute(IDataManager& manager, DataNode node, const char* name, std::string& value) {
    TextBuffer text;
    if (manager.GetAttributeText(node, 0, name, &text) != 0) return false;
    value = text.str();
    return true;
}

// An attribute that cannot be read yields an empty string instead of a failure.
std::string OptionalAttribute(IDataManager& manager, DataNode node, const char* name) {
    std::string value;
    ReadAttribute(manager, node, name, value);
    return value;
}

bool ReadElementName(IDataManager& manager, DataNode node, std::string& name) {
    // ReadChild reports a nonzero result from GetName as a name that is too long.
    char buffer[64] = {};
    uint32_t size = sizeof buffer;
    if (manager.GetName(node, buffer, &size) != 0) return false;
    name = buffer;
    return true;
}

// Quoted for a message: the name as far as it is readable text.
std::string Quoted(const std::string& text) {
    return "\"" + RepairUtf8(text) + "\"";
}

class ProjectReader {
public:
    ProjectReader(IDataManager& manager, AlbumProject& project)
        : manager_(manager), project_(project) {}

    // The root is read at depth 0 and each nested folder at one more. Depths 0 through 256 are
    // read, and a folder at depth 257 ends the whole load.
    Status ReadFolder(DataNode node, AlbumProject::Node* parent, int depth) {
        if (depth > kMaxFolderDepth)
            return Refuse("folders nest deeper than " + std::to_string(kMaxFolderDepth) +
                          " levels");
        std::string name;
        if (!ReadAttribute(manager_, node, kNameAttribute, name))
            return Refuse(InFolder(parent) + "a folder has no name");
        if (!IsSafeFolderName(name, parent == nullptr))
            return Refuse(InFolder(parent) + "the folder name " + Quoted(name) +
                          " is refused: it would lead outside the album");

        AlbumFolder folder;
        // FolderPath is the parent's path plus the name and "/". A root "Trip" gives "Trip/", and
        // its child "Day1" gives "Trip/Day1/". An empty root name gives "/".
        folder.FolderPath = (parent ? parent->Folder().FolderPath : std::string()) + name + "/";
        // The folder is added before its children are read, so ReadFile has a node to append to. A
        // null result from AddFolder is reported as a refusal.
        AlbumProject::Node* item = project_.AddFolder(parent, name, std::move(folder));
        if (!item) return Refuse("the album cannot take the folder " + Quoted(name));
        return ReadChildren(node, item, depth);
    }

private:
    static Failure Refuse(const std::string& reason) {
        return MakeFailure(FailureCode::Invalid, reason);
    }

    static std::string InFolder(const AlbumProject::Node* folder) {
        return folder ? "in the folder " + Quoted(folder->Text()) + ", " : std::string();
    }

    Status ReadChildren(DataNode node, AlbumProject::Node* item, int depth) {
        uint32_t count = 0;
        // Each child's handle is released before the next child is fetched.
        if (manager_.GetChildCount(node, 0, &count, 0) != 0)
            return Refuse(InFolder(item) + "the elements cannot be read");
        for (uint32_t i = 0; i < count; ++i) {
            NodeHandle child(manager_, manager_.GetChild(node, static_cast<int>(i)));
            if (!child) return Refuse(InFolder(item) + "the elements cannot be read");
            if (Status read = ReadChild(child.get(), item, depth); !read) return read;
        }
        return Status::Ok();
    }

    Status ReadChild(DataNode child, AlbumProject::Node* item, int depth) {
        std::string element;
        if (!ReadElementName(manager_, child, element))
            return Refuse(InFolder(item) + "an element name is too long");
        // Element names are compared exactly. The first unknown element fails the whole load.
        if (element == kFileElement) return ReadFile(child, *item);
        if (element == kFolderElement) return ReadFolder(child, item, depth + 1);
        return Refuse(InFolder(item) + "the element <" + RepairUtf8(element) +
                      "> is not part of an album project");
    }

    Status ReadFile(DataNode node, AlbumProject::Node& item) {
        AlbumFolder& folder = item.Folder();
        std::string path;
        if (!ReadAttribute(manager_, node, kNameAttribute, path))
            return Refuse(InFolder(&item) + "a file has no name");
        AlbumImage image;
        image.ImgLabel = OptionalAttribute(manager_, node, kLabelAttribute);
        image.Comment = OptionalAttribute(manager_, node, kCommentAttribute);
        // The name attribute is required. Label and comment default to empty when absent.
        project_.AppendImage(folder, path, std::move(image));
        return Status::Ok();
    }

    IDataManager& manager_;
    AlbumProject& project_;
};

// Returns the library's own load message, or a fixed text when even that cannot be fetched.
std::string LoadErrorOf(IDataManager& manager) {
    TextBuffer text;
    if (manager.GetLoadError(&text) != 0) return "the file cannot be read";
    return text.str();
}

Status ReadProject(IDataManager& manager, AlbumProject& project, const std::string& path) {
    if (manager.LoadFile(path.c_str()) != 0)
        return MakeFailure(FailureCode::Unreadable, LoadErrorOf(manager));
    // A zero handle means the file lacks kestor/kestorroot/folder, reported as Invalid and not as
    // Unreadable.
    NodeHandle root(manager, manager.SelectNode(kFolderPathInFile));
    if (!root)
        return MakeFailure(FailureCode::Invalid,
                           std::string("no <") + kFolderPathInFile + "> element");
    // The root folder is read with no parent, so an empty name is allowed for it alone.
    return ProjectReader(manager, project).ReadFolder(root.get(), nullptr, 0);
}

} // namespace

// Returned when CreateDataManager yields no manager, for both saving and loading.
Failure NoXmlLibrary() {
    return MakeFailure(FailureCode::Internal, "the XML library is not available");
}

Status SaveProject(const AlbumProject& project, const std::string& path) {
    const AlbumProject::Node* root = project.RootNode();
    if (!root) return MakeFailure(FailureCode::Invalid, "The album has no root folder.");
    ManagerPtr manager = MakeManager();
    if (!manager) return NoXmlLibrary();

    // The handle from SelectNode(nullptr) becomes the parent of kestorroot, under which the root
    // folder element goes.
    if (manager->CreateDocument(kRootElement) != 0) return DocumentRefused();
    NodeHandle document(*manager, manager->SelectNode(nullptr));
    DataNode added = 0;
    if (!document || manager->AddChild(document.get(), kHolderElement, &added) != 0)
        return DocumentRefused();
    // `added` is reused for the next AddChild; holder has already taken its first value.
    NodeHandle holder(*manager, added);
    if (manager->AddChild(holder.get(), kFolderElement, &added) != 0) return DocumentRefused();
    NodeHandle rootFolder(*manager, added);
    if (SetText(*manager, rootFolder.get(), kNameAttribute, RootNameOf(root->Folder())) != 0)
        return DocumentRefused();
    if (Status written = WriteFolder(*manager, rootFolder.get(), *root); !written) return written;
    // The document is complete before anything touches `path`, so a failure above leaves the old
    // file as it was.
    return SaveDocument(*manager, path);
}

Status LoadProject(AlbumProject& project, const std::string& path) {
    // The project is cleared first, so a successful read fills an empty tree and a failed one can
    // be replaced by BuildEmptyAlbum.
    project.ClearTree();
    ManagerPtr manager = MakeManager();
    // A missing manager becomes a NoXmlLibrary failure, which also ends in an empty album.
    Status loaded = manager ? ReadProject(*manager, project, path) : Status(NoXmlLibrary());
    // A half-read tree is never left behind: the user gets a new, empty album.
    if (!loaded) project.BuildEmptyAlbum();
    return loaded;
}

} // namespace kestor
