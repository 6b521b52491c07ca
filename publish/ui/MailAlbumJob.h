#pragma once
// "Email to friends" off the user-interface thread: packing a large album
// takes a while, and the mail client may not return before its compose window
// closes, so the core's MailAlbumFolder runs on a worker thread while the
// window stays responsive. One run at a time.
//
// The core's messages are kept while the worker runs and shown, in order,
// over the owner window once it has ended; then Finished is emitted.
//
// A job destroyed while a run is in flight (its dialog was closed) leaves the
// run to finish on its own: the user asked for the mail, so the archive is
// still made and handed over, but its messages are no longer shown.

#include "publish/MailSender.h"
#include "widgets/MessagePrompt.h"

#include <QObject>

#include <memory>
#include <string>

class QWidget;

namespace kestor {

struct MailAlbumRequest {
    std::string AlbumFolder;
    std::string ArchiveTitle; // the archive is "<title>.zip", "MyAlbum.zip" when empty
    std::string Subject;
    MailCaller Caller = MailCaller::AlbumResult;
};

class MailAlbumJob : public QObject {
    Q_OBJECT

public:
    MailAlbumJob(QWidget* owner, MessagePrompt prompt);
    ~MailAlbumJob() override;
    MailAlbumJob(const MailAlbumJob&) = delete;
    MailAlbumJob& operator=(const MailAlbumJob&) = delete;

    // Starts a run; false (and nothing happens) while one is in flight.
    bool Start(const MailAlbumRequest& request);
    bool IsRunning() const { return running_; }

Q_SIGNALS:
    void Started();
    // The run has ended and its messages have been answered. `sent` is true
    // when the mail client took the message.
    void Finished(bool sent);

private:
    struct Shared;
    class KeptMessages;

    void Finish(bool sent, const KeptMessages& messages);

    QWidget* owner_;
    MessagePrompt prompt_;
    std::shared_ptr<Shared> shared_;
    bool running_ = false;
};

} // namespace kestor
