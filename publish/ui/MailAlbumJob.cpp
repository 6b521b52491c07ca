#include "publish/ui/MailAlbumJob.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace kestor {

// What the worker and the job share. The worker reaches the job only through
// Job, under Lock, so a job that is being destroyed is never called.
struct MailAlbumJob::Shared {
    std::mutex Lock;
    MailAlbumJob* Job = nullptr;
    std::thread Worker;
};

// Keeps the core's messages until the user-interface thread can show them.
class MailAlbumJob::KeptMessages : public IMessageSink {
public:
    struct Kept {
        std::string Text, Title;
        MessageIcon Icon;
    };

    void ShowMessage(const std::string& text, const std::string& title, MessageIcon icon) override {
        kept.push_back({text, title, icon});
    }

    std::vector<Kept> kept;
};

namespace {

QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MailAlbumJob::MailAlbumJob(QWidget* owner, MessagePrompt prompt)
    : QObject(owner), owner_(owner), prompt_(std::move(prompt)),
      shared_(std::make_shared<Shared>()) {
    shared_->Job = this;
}

MailAlbumJob::~MailAlbumJob() {
    std::lock_guard<std::mutex> lock(shared_->Lock);
    shared_->Job = nullptr;
    if (shared_->Worker.joinable()) shared_->Worker.detach();
}

bool MailAlbumJob::Start(const MailAlbumRequest& request) {
    if (running_) return false;
    running_ = true;
    std::lock_guard<std::mutex> lock(shared_->Lock);
    // The previous worker has posted its result and is returning.
    if (shared_->Worker.joinable()) shared_->Worker.join();
    shared_->Worker = std::thread([shared = shared_, request] {
        auto messages = std::make_shared<KeptMessages>();
        const bool sent = MailAlbumFolder(request.AlbumFolder, request.ArchiveTitle,
                                          request.Subject, request.Caller, *messages);
        std::lock_guard<std::mutex> guard(shared->Lock);
        MailAlbumJob* job = shared->Job;
        if (!job) return;
        // Queued: runs on the job's thread, and is dropped if the job goes first.
        QMetaObject::invokeMethod(
            job, [job, sent, messages] { job->Finish(sent, *messages); }, Qt::QueuedConnection);
    });
    Q_EMIT Started();
    return true;
}

void MailAlbumJob::Finish(bool sent, const KeptMessages& messages) {
    for (const KeptMessages::Kept& message : messages.kept) {
        MessageRequest request;
        request.Icon = BoxIcon(message.Icon);
        request.Title = QString::fromStdString(message.Title);
        request.Text = QString::fromStdString(message.Text);
        prompt_(owner_, request);
    }
    running_ = false;
    Q_EMIT Finished(sent);
}

} // namespace kestor
