#include "publish/ZipFolder.h"

#include "platform/DirectoryListing.h"
#include "platform/PathText.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace {

// Where a folder lives on disk: a link back to a folder being packed must not
// make the packing go round in circles.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FolderIdentity& other) const {
        return device == other.device && inode == other.inode;
    }
};

bool IdentityOf(const std::string& path, FolderIdentity& identity) {
    struct stat info {};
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
    explicit FolderPacker(ZipArchive& archive) : archive_(archive) {}

    ZipResult PackFolder(const std::string& folder, const std::string& relative) {
        FolderIdentity self;
        bool known = IdentityOf(folder, self);
        if (known) ancestors_.push_back(self);
        ZipResult result = PackEntries(folder, relative);
        if (known) ancestors_.pop_back();
        return result;
    }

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
        if (ownName.front() == '.') return kZipOk;
        FolderIdentity identity;
        if (IdentityOf(path, identity) &&
            std::find(ancestors_.begin(), ancestors_.end(), identity) != ancestors_.end())
            return kZipOk;
        return PackFolder(path + "/", name + "/");
    }

    ZipResult PackFile(const std::string& path, const std::string& name,
                       const std::string& ownName) {
        if (IsSkippedFileName(ownName)) return kZipOk;
        if (!IsRegularFile(path) || ZipWritesTo(archive_, path)) return kZipOk;
        return ZipAdd(archive_, name, path);
    }

    ZipArchive& archive_;
    std::vector<FolderIdentity> ancestors_;
};

} // namespace

ZipResult ZipFolder(ZipArchive& archive, const std::string& folder) {
    std::string root = EnsureTrailingSeparator(folder);
    if (!CanList(root)) return kZipNoFile;
    return FolderPacker(archive).PackFolder(root, std::string());
}
