#include "publish/FtpTransferRun.h"

#include "platform/PathText.h"
#include "publish/FtpMessages.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t kBlockSize = 1024;

std::int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string WithForwardSlashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// A file descriptor closed when it goes out of scope. Opened without
// blocking, so that a pipe put in the file's place cannot stall the upload.
class LocalFile {
public:
    explicit LocalFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}
    ~LocalFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    bool IsRegular() const {
        struct stat info {};
        return ::fstat(fd_, &info) == 0 && S_ISREG(info.st_mode);
    }
    std::uint64_t Size() const {
        struct stat info {};
        return ::fstat(fd_, &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    }
    ssize_t Read(char* buffer, size_t capacity) {
        ssize_t got;
        do {
            got = ::read(fd_, buffer, capacity);
        } while (got < 0 && errno == EINTR);
        return got;
    }

private:
    int fd_;
};

// Whether the folder can be listed; errno tells why not.
bool FolderCanBeListed(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    ::closedir(dir);
    return true;
}

} // namespace

FtpTransferRun::FtpTransferRun(const FtpTransferSettings& settings, IFtpTransferObserver& observer,
                               const std::atomic<bool>& cancel)
    : settings_(settings), observer_(observer), cancel_(cancel) {}

FtpTransferResult FtpTransferRun::Execute() {
    FtpConnection connection(cancel_);
    if (!connection.IsOpen()) return Failure(kIdsSessionFailed, kFtpOutOfMemory, std::string());
    if (Cancelled()) return Cancellation();

    using Step = StepResult (FtpTransferRun::*)(FtpConnection&);
    for (Step step : {&FtpTransferRun::Connect, &FtpTransferRun::ReadLoginDirectory}) {
        if (StepResult end = (this->*step)(connection)) return *end;
    }
    remotePath_ = NormalizeRemotePath(settings_.RemotePath);
    if (StepResult end = SplitLocalSource()) return *end;

    entries_ = BuildLocalFileList(baseFolder_, pattern_);
    boundary_.emplace(baseFolder_);
    Status("Preparing remote folders");
    for (Step step : {&FtpTransferRun::CreateRemotePath, &FtpTransferRun::CreateSubFolders,
                      &FtpTransferRun::UploadFiles}) {
        if (StepResult end = (this->*step)(connection)) return *end;
    }
    return Cancelled() ? Cancellation() : FtpTransferResult{};
}

std::string FtpTransferRun::NormalizeRemotePath(const std::string& remotePath) {
    std::string path = remotePath;
    if (!path.empty() && (path.front() == '/' || path.front() == '\\')) path.erase(0, 1);
    path = WithForwardSlashes(path);
    return EnsureTrailingSeparator(path);
}

std::string FtpTransferRun::NormalizeLoginDirectory(const std::string& folder) {
    return EnsureTrailingSeparator(WithForwardSlashes(folder));
}

FtpTransferRun::StepResult FtpTransferRun::Connect(FtpConnection& connection) {
    Status("Connecting ...");
    FtpConnection::StatusSink sink = [this](int id, const std::string& text) {
        Status(FormatMessageText(FtpString(id), {text}));
    };
    int code = connection.Connect(settings_, sink);
    if (code == kFtpTimeout && !Cancelled())
        return Failure(kIdsConnectFailed, kFtpTimeout, std::string());
    Status("Connected ");
    if (Cancelled()) return Cancellation();
    if (code != 0) return Failure(kIdsConnectFailed, code, connection.LastResponse());
    return std::nullopt;
}

FtpTransferRun::StepResult FtpTransferRun::ReadLoginDirectory(FtpConnection& connection) {
    std::string folder;
    if (!connection.LoginDirectory(folder))
        return Failure(kIdsConnectFailed, kFtpExtendedError, connection.LastResponse());
    loginDirectory_ = NormalizeLoginDirectory(folder);
    return std::nullopt;
}

FtpTransferRun::StepResult FtpTransferRun::SplitLocalSource() {
    const std::string& source = settings_.LocalSource;
    size_t slash = source.rfind('/');
    if (slash == std::string::npos)
        return Failure(kIdsConnectFailed, kFtpPathNotFound, std::string());
    baseFolder_ = source.substr(0, slash + 1);
    pattern_ = source.substr(slash + 1);
    if (pattern_.empty()) pattern_ = "*";
    // A missing album folder would otherwise upload nothing and still
    // report success.
    if (!FolderCanBeListed(baseFolder_))
        return LocalFailure(kIdsLocalOpenFailed, errno, baseFolder_);
    return std::nullopt;
}

FtpTransferRun::StepResult FtpTransferRun::CreateRemotePath(FtpConnection& connection) {
    for (size_t slash = remotePath_.find('/'); slash != std::string::npos;
         slash = remotePath_.find('/', slash + 1)) {
        int code = EnsureRemoteFolder(connection, loginDirectory_ + remotePath_.substr(0, slash));
        if (Cancelled()) return Cancellation();
        if (code != 0) return Failure(kIdsConnectFailed, code, connection.LastResponse());
    }
    return Cancelled() ? StepResult(Cancellation()) : std::nullopt;
}

FtpTransferRun::StepResult FtpTransferRun::CreateSubFolders(FtpConnection& connection) {
    for (const LocalFileEntry& entry : entries_) {
        if (!entry.IsDirectory) continue;
        std::string relative = RelativeToBase(entry.Path);
        int code = EnsureRemoteFolder(connection, loginDirectory_ + remotePath_ + relative);
        if (Cancelled()) return Cancellation();
        if (code != 0) return Failure(code, "failed to create folder : " + remotePath_ + relative);
    }
    return std::nullopt;
}

FtpTransferRun::StepResult FtpTransferRun::UploadFiles(FtpConnection& connection) {
    const std::string total = std::to_string(entries_.size());
    size_t count = 0;
    for (const LocalFileEntry& entry : entries_) {
        ++count;
        if (entry.IsDirectory) continue;
        observer_.OnFileCount(std::to_string(count) + " of " + total);
        std::string folder = RelativeToBase(entry.Path.substr(0, entry.Path.rfind('/') + 1));
        if (StepResult end = UploadFile(connection, entry, loginDirectory_ + remotePath_ + folder))
            return end;
    }
    return std::nullopt;
}

FtpTransferRun::StepResult FtpTransferRun::UploadFile(FtpConnection& connection,
                                                      const LocalFileEntry& entry,
                                                      const std::string& remoteFolder) {
    // Checked before the remote file is opened, which would already empty an
    // existing file of that name.
    if (Cancelled()) return Cancellation();
    std::string remoteName = remoteFolder + FileNameOf(entry.Path);
    Status("uploading " + entry.Path);

    // The local file is opened first, so that a file that cannot be read
    // does not cost the server's copy.
    LocalFile file(entry.Path);
    if (!file.IsOpen()) return LocalFailure(kIdsLocalOpenFailed, errno, entry.Path);
    // The list was made a while ago: what is open now must still be a
    // regular file inside the album, or it is left out as the list would.
    if (!file.IsRegular() || !boundary_->HoldsOpenFile(file.Descriptor())) return std::nullopt;
    meter_.StartFile(file.Size(), remoteName, NowMs());

    bool started = false;
    int readError = 0;
    FtpConnection::BlockSource source = [&](char* buffer, size_t capacity) -> long {
        started = true;
        ssize_t got = file.Read(buffer, std::min(capacity, kBlockSize));
        if (got < 0) {
            readError = errno;
            return -1;
        }
        if (got > 0 && !Cancelled())
            meter_.Add(static_cast<std::uint64_t>(got), NowMs(), observer_);
        return static_cast<long>(got);
    };
    int code = connection.StoreFile(remoteName, source);
    if (Cancelled()) return Cancellation();
    if (readError != 0) return LocalFailure(kIdsLocalReadFailed, readError, entry.Path);
    if (code == 0) return std::nullopt;
    return Failure(started ? kIdsWriteFailed : kIdsRemoteOpenFailed, code,
                   connection.LastResponse());
}

int FtpTransferRun::EnsureRemoteFolder(FtpConnection& connection, const std::string& folder) {
    int code = 0;
    // A folder that lists as empty exists just as well as one with entries;
    // only a folder that cannot be listed at all is made.
    if (connection.ListPath(EnsureTrailingSeparator(folder), code) !=
        FtpConnection::ListResult::Missing)
        return 0;
    if (Cancelled()) return 0;
    return connection.MakeDirectory(folder);
}

std::string FtpTransferRun::RelativeToBase(const std::string& path) const {
    if (path.compare(0, baseFolder_.size(), baseFolder_) != 0) return path;
    return path.substr(baseFolder_.size());
}

FtpTransferResult FtpTransferRun::Failure(int code, std::string message) {
    return FtpTransferResult{FtpOutcome::Failed, code, std::move(message)};
}

FtpTransferResult FtpTransferRun::Failure(int id, int code, const std::string& lastResponse) {
    return Failure(code, FtpErrorMessage(id, code, lastResponse));
}

// The messages of local files name the file on a line of its own, after the
// string's text: with only the error a user of a large album cannot tell
// which of its files is the one.
FtpTransferResult FtpTransferRun::LocalFailure(int id, int code, const std::string& path) {
    return Failure(code, FtpErrorMessage(id, code, std::string()) + "\n" + path);
}

FtpTransferResult FtpTransferRun::Cancellation() {
    return FtpTransferResult{FtpOutcome::Cancelled, 0, std::string()};
}
