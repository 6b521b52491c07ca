#pragma once
// How an upload reports to whoever shows it (the transfer dialog, kestor-cli).
// Every call comes from the thread that runs the transfer, except the
// "Aborting transfer" status, which comes from the thread that asked to cancel.

#include <string>

namespace kestor {

enum class FtpOutcome {
    Succeeded, // every file was uploaded
    Failed,    // Message says why; it is shown to the user when not empty
    Cancelled, // stopped on request; nothing more is shown
};

struct FtpTransferResult {
    FtpOutcome Outcome = FtpOutcome::Succeeded;
    int Code = 0; // 0 on success, else the error code of the failure
    std::string Message;
};

class IFtpTransferObserver {
public:
    virtual ~IFtpTransferObserver() = default;
    // The status line: connection state, "Preparing remote folders", ...
    virtual void OnStatus(const std::string& text) = 0;
    // The progress bar (0..100) and the progress text of the current file;
    // called only when the whole percent changes.
    virtual void OnProgress(int percent, const std::string& text) = 0;
    // "Uploading files:" as "k of n".
    virtual void OnFileCount(const std::string& text) = 0;
    // "Transfer rate:", at most about once a second.
    virtual void OnRate(const std::string& text) = 0;
    // The last call of a transfer.
    virtual void OnFinished(const FtpTransferResult& result) = 0;
};

} // namespace kestor
