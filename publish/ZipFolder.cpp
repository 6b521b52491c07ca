/*
 * Walks a folder tree depth first and adds each eligible regular file to an open ZipArchive,
 * stopping at the first failed addition. FolderPacker carries the state of one walk: the
 * AlbumBoundary of the root, a stack holding the device and inode of each folder being descended
 * into, and the identity of the file to leave out. PackFolder pushes and pops that stack around
 * PackEntries, which hands each listing entry to PackSubfolder or PackFile. Archive names grow by
 * each entry name, plus "/" per folder.
 */
#include "publish/ZipFolder.h"

#include "platform/DirectoryListing.h"
#include "platform/PathText.h"
#include "publish/AlbumBoundary.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace kestor {

namespace {

// Where a file or folder lives on disk: a link back to a folder being packed
// must not make the packing go round in circles.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

bool IdentityOf(const std::string& path, FileIdentity& identity) {
    struct stat info {};
    // stat follows links, so the identity is that of the target, which lets a link back to an
    // ancestor be recognised.
    if (::stat(path.c_str(), &info) != 0) return false;
    identity = {info.st_dev, info.st_ino};
    return true;
}

bool CanList(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    ::closedir(dir);
    return true;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsSkippedFileName(const std::string& name) {
    return AsciiLower(name) == "thumbs.db";
}

class FolderPacker {
public:
    FolderPacker(ZipArchive& archive, const std::string& root, const std::string& leaveOut)
        : archive_(archive), boundary_(root) {
        // Looked up once. When leaveOut is empty or cannot be stat-ed, nothing is left out by
        // identity.
        hasLeftOut_ = !leaveOut.empty() && IdentityOf(leaveOut, leftOut_);
    }

    ZipResult PackFolder(const std::string& folder, const std::string& relative) {
        FileIdentity self;
        // A folder that cannot be stat-ed is still packed, only without a place on the stack.
        bool known = IdentityOf(folder, self);
        if (known) ancestors_.push_back(self);
        ZipResult result = PackEntries(folder, relative);
        if (known) ancestors_.pop_back();
        return result;
    }

    const std::string& FailedPath() const { return failedPath_; }

private:
    ZipResult PackEntries(const std::string& folder, const std::string& relative) {
        for (const DirectoryEntry& entry : ListDirectory(folder)) {
            std::string path = folder + entry.Name;
            std::string name = relative + entry.Name;
            ZipResult result = entry.IsDirectory ? PackSubfolder(path, name, entry.Name)
                                                 : PackFile(path, name, entry.Name);
            if (result != kZipOk) return result;
        }
        return kZipOk;
    }

    ZipResult PackSubfolder(const std::string& path, const std::string& name,
                            const std::string& ownName) {
        if (ownName.front() == '.' || !boundary_.Holds(path)) return kZipOk;
        FileIdentity identity;
        // A sub-folder whose identity cannot be read is not checked against the stack and is
        // descended into.
        if (IdentityOf(path, identity) &&
            std::find(ancestors_.begin(), ancestors_.end(), identity) != ancestors_.end())
            return kZipOk;
        return PackFolder(path + "/", name + "/");
    }

    ZipResult PackFile(const std::string& path, const std::string& name,
                       const std::string& ownName) {
        if (IsSkippedFileName(ownName) || !IsRegularFile(path)) return kZipOk;
        // ZipWritesTo keeps the archive out of itself when it lies inside the folder being packed.
        if (!boundary_.Holds(path) || ZipWritesTo(archive_, path) || IsLeftOut(path)) return kZipOk;
        ZipResult result = ZipAdd(archive_, name, path);
        // Only a failed ZipAdd names a file; skipped files never count as failures.
        if (result != kZipOk) failedPath_ = path;
        return result;
    }

    bool IsLeftOut(const std::string& path) const {
        FileIdentity identity;
        return hasLeftOut_ && IdentityOf(path, identity) && identity == leftOut_;
    }

    ZipArchive& archive_;
    AlbumBoundary boundary_;
    std::vector<FileIdentity> ancestors_;
    FileIdentity leftOut_;
    bool hasLeftOut_ = false;
    std::string failedPath_;
};

} // namespace

ZipResult ZipFolder(ZipArchive& archive, const std::string& folder, std::string* failedPath,
                    const std::string& leaveOut) {
    std::string root = EnsureTrailingSeparator(folder);
    if (!CanList(root)) return kZipNoFile;
    FolderPacker packer(archive, root, leaveOut);
    // The root's prefix is empty, so its files go in as "a.jpg" and a sub-folder's files as
    // "main/a.jpg".
    ZipResult result = packer.PackFolder(root, std::string());
    // Written on success too, and then it is the empty string.
    if (failedPath) *failedPath = packer.FailedPath();
    return result;
}

} // namespace kestor
