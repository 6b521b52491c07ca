#pragma once
// The modal "uploading to <host>" dialog: runs one upload on the engine's
// worker thread and shows its connection state, the progress of the current
// file, the file count and the transfer rate.
//
// The engine reports from its own thread; every report is handed to the
// dialog as a queued call, so the window never waits for the network. Cancel
// (and Escape, and the close box) only asks the transfer to stop: the dialog
// shows "Aborting transfer" and closes when the engine says it has finished,
// which it does at its next block or step, also while a silent server keeps
// it waiting for an answer.
//
// Ends Accepted when every file was uploaded, Rejected otherwise; a failure's
// message has then been shown.
//
// Started on confirmation, it first offers the choices of this upload (send
// every file rather than only the changed ones; delete from the server what
// the album no longer has) and starts on "Upload".

#include "publish/FtpTransferObserver.h"
#include "publish/FtpTransferSettings.h"
#include "publish/FtpUploader.h"
#include "widgets/MessagePrompt.h"

#include <QDialog>
#include <QString>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

namespace kestor {

class TransferAnimation;

enum class FtpTransferStart {
    OnShow,    // as soon as the dialog is first shown
    OnConfirm, // when the user presses "Upload" after choosing
};

class FtpTransferDialog : public QDialog, private IFtpTransferObserver {
    Q_OBJECT

public:
    explicit FtpTransferDialog(const FtpTransferSettings& settings,
                               MessagePrompt prompt = ModalMessagePrompt(),
                               QWidget* parent = nullptr,
                               FtpTransferStart start = FtpTransferStart::OnShow);
    // Stops a transfer that is still running and waits for its thread.
    ~FtpTransferDialog() override;

    // The texts as the user sees them in full (long ones are shortened on
    // screen).
    QString StatusText() const { return status_; }
    QString ProgressText() const { return progress_; }
    QString FileCountText() const;
    QString RateText() const;
    int ProgressValue() const;
    bool IsCancelEnabled() const;
    bool IsAnimating() const;
    // Whether the transfer has been started.
    bool IsStarted() const { return started_; }

    // The engine has reported its end.
    bool IsFinished() const { return finished_; }
    const FtpTransferResult& Result() const { return result_; }

    // Cancel, Escape and the close box: while the transfer runs, asks it to
    // stop; afterwards, closes.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The engine's reports, on its thread.
    void OnStatus(const std::string& text) override;
    void OnProgress(int percent, const std::string& text) override;
    void OnFileCount(const std::string& text) override;
    void OnRate(const std::string& text) override;
    void OnFinished(const FtpTransferResult& result) override;

    void BuildControls();
    void BuildChoices();
    void Confirm();
    void StartTransfer();
    void ShowStatus(const QString& text);
    void ShowProgress(int percent, const QString& text);
    void ShowElided(QLabel* label, const QString& text);
    void Finish(const FtpTransferResult& result);

    FtpTransferSettings settings_;
    MessagePrompt prompt_;
    FtpTransferStart start_;
    bool started_ = false;
    bool cancelling_ = false;
    bool finished_ = false;
    FtpTransferResult result_;
    QString status_;
    QString progress_;

    TransferAnimation* animation_ = nullptr;
    QLabel* statusLine_ = nullptr;
    QLabel* progressLine_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel* fileCount_ = nullptr;
    QLabel* rate_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QHBoxLayout* bottom_ = nullptr;      // the counts and the buttons
    QCheckBox* sendAll_ = nullptr;       // only when started on confirmation
    QCheckBox* deleteRemoved_ = nullptr; // likewise
    QPushButton* upload_ = nullptr;      // likewise

    // Last, so it is the first member to go: its thread is joined while the
    // rest of the dialog still exists.
    FtpUploader uploader_;
};

} // namespace kestor
