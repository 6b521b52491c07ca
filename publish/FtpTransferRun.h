#pragma once
// One upload from start to end, run on the calling thread: connect and log
// in, recreate the album's folder tree under the remote path, send the files
// the server lacks or holds in another version, and, when asked, delete the
// files it received earlier that the album no longer has.

#include "publish/AlbumBoundary.h"
#include "publish/FtpConnection.h"
#include "publish/FtpProgressMeter.h"
#include "publish/FtpTransferObserver.h"
#include "publish/FtpTransferSettings.h"
#include "publish/LocalFileList.h"
#include "publish/UploadRecord.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestor {

class FtpTransferRun {
public:
    FtpTransferRun(const FtpTransferSettings& settings, IFtpTransferObserver& observer,
                   const std::atomic<bool>& cancel);

    // Runs every step; OnFinished is left to the caller.
    FtpTransferResult Execute();

    // The remote path as the transfer uses it: no leading separator, "/"
    // separators and a trailing "/"; "/" when empty.
    static std::string NormalizeRemotePath(const std::string& remotePath);
    // The login folder with "/" separators and a trailing "/".
    static std::string NormalizeLoginDirectory(const std::string& folder);

private:
    using StepResult = std::optional<FtpTransferResult>; // set: the transfer ends

    StepResult CheckHostAndCaFile();
    StepResult Connect(FtpConnection& connection);
    StepResult ReadLoginDirectory(FtpConnection& connection);
    StepResult SplitLocalSource();
    StepResult CreateRemotePath(FtpConnection& connection);
    StepResult CreateSubFolders(FtpConnection& connection);
    StepResult ReadRemoteSizes(FtpConnection& connection);
    StepResult ChooseFilesToSend(FtpConnection& connection);
    StepResult UploadFiles(FtpConnection& connection);
    StepResult UploadFile(FtpConnection& connection, const LocalFileEntry& entry,
                          const std::string& remoteFolder);
    StepResult DeleteRemovedFiles(FtpConnection& connection);

    std::vector<bool> CountedEntries() const;
    void LoadRecord();
    bool NeedsSending(const LocalFileEntry& entry) const;
    // The size the server lists for a file below the album, if it lists one.
    std::optional<std::uint64_t> RemoteSize(const std::string& relative) const;
    void Remember(const std::string& relative, const std::string& hash, std::uint64_t size);
    void RecordChanged();
    void SaveRecord(bool sync);

    // 0 when the folder exists or was made, else the error code.
    int EnsureRemoteFolder(FtpConnection& connection, const std::string& folder);
    std::string RelativeToBase(const std::string& path) const;
    void ShowStatus(const std::string& text) { observer_.OnStatus(text); }
    bool Cancelled() const { return cancel_.load(); }

    static FtpTransferResult Failed(int code, std::string message);
    static FtpTransferResult Failed(int id, int code, const std::string& lastResponse);
    static FtpTransferResult LocalFailed(int id, int code, const std::string& path);
    static FtpTransferResult Cancellation();

    FtpTransferSettings settings_;
    IFtpTransferObserver& observer_;
    const std::atomic<bool>& cancel_;
    FtpProgressMeter meter_;
    std::string loginDirectory_;
    std::string remotePath_;
    std::string baseFolder_;
    std::string pattern_;
    std::vector<LocalFileEntry> entries_;
    std::optional<AlbumBoundary> boundary_; // set with the list
    std::vector<bool> send_;                // per entry: a file to send
    std::optional<UploadRecord> record_;    // set when records are kept
    bool recordWarned_ = false;
    bool recordUnsaved_ = false;     // changed since it was last saved
    std::int64_t recordSavedMs_ = 0; // when the record was last saved
    static constexpr std::int64_t kRecordSaveIntervalMs = 1000;
    // By folder below the album ("" or "main/"): the files the server lists
    // there with their sizes; no entry where the folder could not be listed.
    std::map<std::string, std::map<std::string, std::uint64_t>> remoteFiles_;
};

} // namespace kestor
