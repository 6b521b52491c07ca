#include "publish/ZipFolderToFile.h"

#include "publish/ZipFolder.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kestor {

namespace {

// The file the archive ends up in: a link named as the archive is written
// through, as it was when the archive was written in place.
std::string ArchiveTarget(const std::string& archivePath) {
    std::error_code error;
    std::filesystem::path target = std::filesystem::canonical(archivePath, error);
    return error ? archivePath : target.string();
}

bool ExistsAsOtherThanRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

// Removes the temporary archive unless the rename has taken it over.
class TemporaryArchive {
public:
    explicit TemporaryArchive(const std::string& target) { Create(target); }
    ~TemporaryArchive() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TemporaryArchive(const TemporaryArchive&) = delete;
    TemporaryArchive& operator=(const TemporaryArchive&) = delete;

    const std::string& Path() const { return path_; }

    // Flushes the new archive, gives it the old one's permissions and puts
    // it in the old one's place.
    bool Replace(const std::string& target) {
        if (!Sync()) return false;
        struct stat old {};
        if (::stat(target.c_str(), &old) == 0) ::chmod(path_.c_str(), old.st_mode & 07777);
        if (::rename(path_.c_str(), target.c_str()) != 0) return false;
        path_.clear();
        return true;
    }

private:
    // A fresh name, made exclusively so that no other file is written through;
    // the permissions are the ones a new file gets.
    void Create(const std::string& target) {
        static std::atomic<unsigned> counter{0};
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string candidate = target + ".part-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(counter.fetch_add(1));
            int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                ::close(fd);
                path_ = candidate;
                return;
            }
            if (errno != EEXIST) return;
        }
    }

    bool Sync() const {
        int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        bool synced = ::fsync(fd) == 0;
        ::close(fd);
        return synced;
    }

    std::string path_;
};

ZipFolderOutcome PackInto(const std::string& folder, const std::string& archivePath,
                          const std::string& leaveOut, const ZipLimits& limits) {
    ZipFolderOutcome outcome;
    ZipHandle archive;
    outcome.Result = CreateZip(archivePath, archive, limits);
    if (outcome.Result != kZipOk) return outcome;
    outcome.Result = ZipFolder(*archive, folder, &outcome.FailedPath, leaveOut);
    ZipResult closed = CloseZip(archive);
    if (outcome.Result == kZipOk) outcome.Result = closed;
    return outcome;
}

} // namespace

ZipFolderOutcome ZipFolderToFile(const std::string& folder, const std::string& archivePath,
                                 const ZipLimits& limits) {
    std::string target = ArchiveTarget(archivePath);
    if (ExistsAsOtherThanRegularFile(target))
        return PackInto(folder, target, std::string(), limits);

    TemporaryArchive temporary(target);
    if (temporary.Path().empty()) return ZipFolderOutcome{kZipNoFile, std::string()};
    ZipFolderOutcome outcome = PackInto(folder, temporary.Path(), target, limits);
    if (outcome.Result != kZipOk) return outcome;
    if (!temporary.Replace(target)) outcome.Result = kZipWrite;
    return outcome;
}

} // namespace kestor
