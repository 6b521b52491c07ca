#include "publish/FtpTransferRun.h"

#include "platform/AtomicFile.h"
#include "platform/PathText.h"
#include "platform/RetryOnEintr.h"
#include "platform/UniqueFd.h"
#include "publish/FtpHostAddress.h"
#include "publish/FtpMessages.h"
#include "publish/Sha256Digest.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace kestor {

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

// A file to send, opened without blocking, so that a pipe put in the file's
// place cannot stall the upload.
class LocalFile {
public:
    explicit LocalFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)) {}

    bool IsOpen() const { return fd_.IsOpen(); }
    int Descriptor() const { return fd_.Get(); }
    bool IsRegular() const {
        struct stat info {};
        return ::fstat(fd_.Get(), &info) == 0 && S_ISREG(info.st_mode);
    }
    std::uint64_t Size() const {
        struct stat info {};
        return ::fstat(fd_.Get(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
    }
    ssize_t Read(char* buffer, size_t capacity) {
        return RetryOnEintr([&] { return ::read(fd_.Get(), buffer, capacity); });
    }

private:
    UniqueFd fd_;
};

// The folder part of a path below the album: "" or "main/".
std::string FolderOf(const std::string& relative) {
    size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash + 1);
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Whose record this is: the server (as reached, whether over TLS or not),
// the login and the absolute remote folder.
std::string SiteKeyOf(const FtpTransferSettings& settings, const std::string& remoteFolder) {
    Result<FtpHostAddress> address = ParseFtpHostAddress(settings.Host);
    std::string host = address ? Lower(address.Value().Host) : settings.Host;
    int port = address ? address.Value().Port.value_or(settings.Port) : settings.Port;
    return host + ":" + std::to_string(port) + " " + settings.UserName + " " + remoteFolder;
}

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
    if (!connection.IsOpen()) return Failed(kIdsSessionFailed, kFtpOutOfMemory, std::string());
    if (Cancelled()) return Cancellation();

    using Step = StepResult (FtpTransferRun::*)(FtpConnection&);
    for (Step step : {&FtpTransferRun::Connect, &FtpTransferRun::ReadLoginDirectory}) {
        if (StepResult end = (this->*step)(connection)) return *end;
    }
    remotePath_ = NormalizeRemotePath(settings_.RemotePath);
    if (StepResult end = SplitLocalSource()) return *end;

    entries_ = BuildLocalFileList(baseFolder_, pattern_);
    boundary_.emplace(baseFolder_);
    LoadRecord();
    ShowStatus("Preparing remote folders");
    StepResult end;
    for (Step step : {&FtpTransferRun::CreateRemotePath, &FtpTransferRun::CreateSubFolders,
                      &FtpTransferRun::ReadRemoteSizes, &FtpTransferRun::ChooseFilesToSend,
                      &FtpTransferRun::UploadFiles, &FtpTransferRun::DeleteRemovedFiles}) {
        end = (this->*step)(connection);
        if (end) break;
    }
    // However the run ended (done, cancelled, the connection lost), what
    // reached the server is on record: the next upload goes on from there.
    if (!end || recordUnsaved_) SaveRecord(true);
    if (end) return *end;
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

// The host text and the CA file are checked here: libcurl would only say
// that no such host was found, or that the server could not be trusted.
FtpTransferRun::StepResult FtpTransferRun::CheckHostAndCaFile() {
    Result<FtpHostAddress> address = ParseFtpHostAddress(settings_.Host);
    if (!address) return Failed(kFtpNameNotResolved, address.Text());
    if (!address.Value().Tls) return std::nullopt;
    const std::string& caFile =
        settings_.CaFile.empty() ? address.Value().CaFile : settings_.CaFile;
    std::string bytes;
    if (caFile.empty() || ReadWholeFile(caFile, bytes)) return std::nullopt;
    int error = errno;
    return Failed(kFtpInvalidCa,
                  FormatMessageText(FtpString(kIdsConnectFailed), {std::to_string(kFtpInvalidCa)}) +
                      ": the CA file cannot be read: " + caFile + ": " +
                      ErrorCodeExplanation(kIdsLocalOpenFailed, error));
}

FtpTransferRun::StepResult FtpTransferRun::Connect(FtpConnection& connection) {
    if (StepResult end = CheckHostAndCaFile()) return end;
    ShowStatus("Connecting ...");
    FtpConnection::StatusSink sink = [this](int id, const std::string& text) {
        ShowStatus(FormatMessageText(FtpString(id), {text}));
    };
    int code = connection.Connect(settings_, sink);
    if (code == kFtpTimeout && !Cancelled())
        return Failed(kIdsConnectFailed, kFtpTimeout, std::string());
    ShowStatus("Connected ");
    if (Cancelled()) return Cancellation();
    if (code != 0) return Failed(kIdsConnectFailed, code, connection.LastResponse());
    return std::nullopt;
}

FtpTransferRun::StepResult FtpTransferRun::ReadLoginDirectory(FtpConnection& connection) {
    std::string folder;
    if (!connection.LoginDirectory(folder))
        return Failed(kIdsConnectFailed, kFtpExtendedError, connection.LastResponse());
    loginDirectory_ = NormalizeLoginDirectory(folder);
    return std::nullopt;
}

FtpTransferRun::StepResult FtpTransferRun::SplitLocalSource() {
    const std::string& source = settings_.LocalSource;
    size_t slash = source.rfind('/');
    if (slash == std::string::npos)
        return Failed(kIdsConnectFailed, kFtpPathNotFound, std::string());
    baseFolder_ = source.substr(0, slash + 1);
    pattern_ = source.substr(slash + 1);
    if (pattern_.empty()) pattern_ = "*";
    // A missing album folder would otherwise upload nothing and still
    // report success.
    if (!FolderCanBeListed(baseFolder_))
        return LocalFailed(kIdsLocalOpenFailed, errno, baseFolder_);
    return std::nullopt;
}

FtpTransferRun::StepResult FtpTransferRun::CreateRemotePath(FtpConnection& connection) {
    for (size_t slash = remotePath_.find('/'); slash != std::string::npos;
         slash = remotePath_.find('/', slash + 1)) {
        int code = EnsureRemoteFolder(connection, loginDirectory_ + remotePath_.substr(0, slash));
        if (Cancelled()) return Cancellation();
        if (code != 0) return Failed(kIdsConnectFailed, code, connection.LastResponse());
    }
    return Cancelled() ? StepResult(Cancellation()) : std::nullopt;
}

FtpTransferRun::StepResult FtpTransferRun::CreateSubFolders(FtpConnection& connection) {
    for (const LocalFileEntry& entry : entries_) {
        if (!entry.IsDirectory) continue;
        std::string relative = RelativeToBase(entry.Path);
        int code = EnsureRemoteFolder(connection, loginDirectory_ + remotePath_ + relative);
        if (Cancelled()) return Cancellation();
        if (code != 0) return Failed(code, "failed to create folder : " + remotePath_ + relative);
    }
    return std::nullopt;
}

void FtpTransferRun::LoadRecord() {
    if (settings_.RecordFolder.empty()) return;
    record_.emplace(settings_.RecordFolder, SiteKeyOf(settings_, loginDirectory_ + remotePath_));
    record_->Load();
}

// Only the folders holding files the record knows are listed: a file the
// record does not know is sent whatever the server holds.
FtpTransferRun::StepResult FtpTransferRun::ReadRemoteSizes(FtpConnection& connection) {
    if (!record_ || settings_.SendAll) return std::nullopt;
    std::set<std::string> folders;
    for (const auto& item : record_->Files())
        folders.insert(FolderOf(item.first));
    for (const std::string& folder : folders) {
        std::map<std::string, std::uint64_t> files;
        int code = connection.ListFiles(loginDirectory_ + remotePath_ + folder, files);
        if (Cancelled()) return Cancellation();
        if (code == 0) remoteFiles_[folder] = std::move(files);
    }
    return std::nullopt;
}

FtpTransferRun::StepResult FtpTransferRun::ChooseFilesToSend(FtpConnection&) {
    send_.assign(entries_.size(), false);
    size_t unchanged = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (Cancelled()) return Cancellation();
        if (entries_[i].IsDirectory) continue;
        send_[i] = NeedsSending(entries_[i]);
        if (!send_[i]) ++unchanged;
    }
    if (unchanged > 0)
        ShowStatus(unchanged == 1 ? "1 unchanged file is already on the server, not sent"
                                  : std::to_string(unchanged) +
                                        " unchanged files are already on the server, not sent");
    return std::nullopt;
}

// Sent unless the record holds what the server lists and the album has:
// same size on all three sides and the same content as last sent.
bool FtpTransferRun::NeedsSending(const LocalFileEntry& entry) const {
    if (settings_.SendAll || !record_) return true;
    const std::string relative = RelativeToBase(entry.Path);
    const UploadedFile* sent = record_->Find(relative);
    if (!sent || entry.Size != sent->Size) return true;
    std::optional<std::uint64_t> remoteSize = RemoteSize(relative);
    if (!remoteSize || *remoteSize != sent->Size) return true;
    Result<std::string> hash = Sha256Digest::OfFile(entry.Path);
    // A file that cannot be read now is left to the upload, which names it.
    return !hash || hash.Value() != sent->Hash;
}

std::optional<std::uint64_t> FtpTransferRun::RemoteSize(const std::string& relative) const {
    auto folder = remoteFiles_.find(FolderOf(relative));
    if (folder == remoteFiles_.end()) return std::nullopt;
    auto file = folder->second.find(FileNameOf(relative));
    if (file == folder->second.end()) return std::nullopt;
    return file->second;
}

void FtpTransferRun::Remember(const std::string& relative, const std::string& hash,
                              std::uint64_t size) {
    if (!record_) return;
    record_->Set(relative, UploadedFile{hash, size});
    RecordChanged();
}

// The whole record is rewritten on each save, so saving after every file of
// a large album would write it thousands of times over. While files go it is
// saved at most once per interval, which bounds what a killed process sends
// again; the end of the run saves it whatever happened.
void FtpTransferRun::RecordChanged() {
    recordUnsaved_ = true;
    if (NowMs() - recordSavedMs_ < kRecordSaveIntervalMs) return;
    SaveRecord(false);
}

// A record that cannot be written costs only a resend next time; the user
// hears of it once, the transfer goes on.
void FtpTransferRun::SaveRecord(bool sync) {
    if (!record_) return;
    recordSavedMs_ = NowMs();
    recordUnsaved_ = false;
    kestor::Status saved = record_->Save(sync);
    if (saved || recordWarned_) return;
    recordWarned_ = true;
    ShowStatus(saved.Text());
}

// What "k of n" counts: the files to send and the folders they lie in; when
// every file goes, every folder, as a full upload always counted them. So
// the count ends at "n of n" and skipped files never show as sent.
std::vector<bool> FtpTransferRun::CountedEntries() const {
    std::vector<bool> counted(entries_.size(), false);
    bool sendsAll = true;
    for (size_t i = 0; i < entries_.size(); ++i)
        if (!entries_[i].IsDirectory && !send_[i]) sendsAll = false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].IsDirectory) {
            counted[i] = send_[i];
            continue;
        }
        const std::string prefix = entries_[i].Path + "/";
        counted[i] = sendsAll;
        for (size_t j = i + 1; !counted[i] && j < entries_.size(); ++j)
            counted[i] = send_[j] && entries_[j].Path.compare(0, prefix.size(), prefix) == 0;
    }
    return counted;
}

FtpTransferRun::StepResult FtpTransferRun::UploadFiles(FtpConnection& connection) {
    const std::vector<bool> counted = CountedEntries();
    const std::string total = std::to_string(std::count(counted.begin(), counted.end(), true));
    size_t count = 0;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const LocalFileEntry& entry = entries_[i];
        if (!counted[i]) continue;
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
    ShowStatus("uploading " + entry.Path);

    // The local file is opened first, so that a file that cannot be read
    // does not cost the server's copy.
    LocalFile file(entry.Path);
    if (!file.IsOpen()) return LocalFailed(kIdsLocalOpenFailed, errno, entry.Path);
    // The list was made a while ago: what is open now must still be a
    // regular file inside the album, or it is left out as the list would.
    if (!file.IsRegular() || !boundary_->HoldsOpenFile(file.Descriptor())) return std::nullopt;
    meter_.StartFile(file.Size(), remoteName, NowMs());

    bool started = false;
    int readError = 0;
    Sha256Digest hash;
    std::uint64_t sent = 0;
    FtpConnection::BlockSource source = [&](char* buffer, size_t capacity) -> long {
        started = true;
        ssize_t got = file.Read(buffer, std::min(capacity, kBlockSize));
        if (got < 0) {
            readError = errno;
            return -1;
        }
        hash.Add(buffer, static_cast<size_t>(got));
        sent += static_cast<std::uint64_t>(got);
        if (got > 0 && !Cancelled())
            meter_.Add(static_cast<std::uint64_t>(got), NowMs(), observer_);
        return static_cast<long>(got);
    };
    int code = connection.StoreFile(remoteName, source);
    if (Cancelled()) return Cancellation();
    if (readError != 0) return LocalFailed(kIdsLocalReadFailed, readError, entry.Path);
    if (code == 0) {
        // Recorded at once: a transfer that breaks off later starts again
        // after this file, not at the beginning.
        Remember(RelativeToBase(entry.Path), hash.Finish(), sent);
        return std::nullopt;
    }
    return Failed(started ? kIdsWriteFailed : kIdsRemoteOpenFailed, code,
                  connection.LastResponse());
}

// Only files the record says this album sent are ever deleted; anything else
// on the server is not ours to touch.
FtpTransferRun::StepResult FtpTransferRun::DeleteRemovedFiles(FtpConnection& connection) {
    if (!record_ || !settings_.DeleteRemoved) return std::nullopt;
    std::set<std::string> present;
    for (const LocalFileEntry& entry : entries_)
        if (!entry.IsDirectory) present.insert(RelativeToBase(entry.Path));
    std::vector<std::string> removed;
    for (const auto& item : record_->Files())
        if (!present.count(item.first) && MatchesFilePattern(FileNameOf(item.first), pattern_))
            removed.push_back(item.first);
    for (const std::string& relative : removed) {
        if (Cancelled()) return Cancellation();
        bool listed = remoteFiles_.count(FolderOf(relative)) != 0;
        if (listed && !RemoteSize(relative)) {
            record_->Remove(relative); // gone from the server already
            RecordChanged();
            continue;
        }
        std::string remoteName = loginDirectory_ + remotePath_ + relative;
        ShowStatus("deleting " + remoteName);
        int code = connection.DeleteFile(remoteName);
        if (Cancelled()) return Cancellation();
        // A folder that could not be listed is most likely gone, and the
        // file with it: forgotten rather than failing every later upload.
        if (code != 0 && !listed) {
            record_->Remove(relative);
            RecordChanged();
            continue;
        }
        if (code != 0)
            return Failed(code, "failed to delete file : " + remotePath_ + relative + "\n" +
                                    connection.LastResponse());
        record_->Remove(relative);
        RecordChanged();
    }
    return std::nullopt;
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

FtpTransferResult FtpTransferRun::Failed(int code, std::string message) {
    return FtpTransferResult{FtpOutcome::Failed, code, std::move(message)};
}

FtpTransferResult FtpTransferRun::Failed(int id, int code, const std::string& lastResponse) {
    return Failed(code, FtpErrorMessage(id, code, lastResponse));
}

// The messages of local files name the file on a line of its own, after the
// string's text: with only the error a user of a large album cannot tell
// which of its files is the one.
FtpTransferResult FtpTransferRun::LocalFailed(int id, int code, const std::string& path) {
    return Failed(code, FtpErrorMessage(id, code, std::string()) + "\n" + path);
}

FtpTransferResult FtpTransferRun::Cancellation() {
    return FtpTransferResult{FtpOutcome::Cancelled, 0, std::string()};
}

} // namespace kestor
