#pragma once
// One upload from start to end, run on the calling thread: connect and log
// in, recreate the album's folder tree under the remote path, send every file.

#include "publish/AlbumBoundary.h"
#include "publish/FtpConnection.h"
#include "publish/FtpProgressMeter.h"
#include "publish/FtpTransferObserver.h"
#include "publish/FtpTransferSettings.h"
#include "publish/LocalFileList.h"

#include <atomic>
#include <optional>
#include <string>
#include <vector>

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

    StepResult Connect(FtpConnection& connection);
    StepResult ReadLoginDirectory(FtpConnection& connection);
    StepResult SplitLocalSource();
    StepResult CreateRemotePath(FtpConnection& connection);
    StepResult CreateSubFolders(FtpConnection& connection);
    StepResult UploadFiles(FtpConnection& connection);
    StepResult UploadFile(FtpConnection& connection, const LocalFileEntry& entry,
                          const std::string& remoteFolder);

    // 0 when the folder exists or was made, else the error code.
    int EnsureRemoteFolder(FtpConnection& connection, const std::string& folder);
    std::string RelativeToBase(const std::string& path) const;
    void Status(const std::string& text) { observer_.OnStatus(text); }
    bool Cancelled() const { return cancel_.load(); }

    static FtpTransferResult Failure(int code, std::string message);
    static FtpTransferResult Failure(int id, int code, const std::string& lastResponse);
    static FtpTransferResult LocalFailure(int id, int code, const std::string& path);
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
};
