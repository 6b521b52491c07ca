/*
 * Builds the upload dialog, starts the uploader either when the dialog is first shown or on
 * "Upload", and turns each engine report into a queued call that updates the widgets on the
 * dialog's own thread. Three flags track a run: started_ blocks a second start, cancelling_ keeps
 * the aborting status on screen and makes the end Rejected, and finished_ lets reject close the
 * dialog. Finish stores the result, stops the animation and ends the dialog; it shows a warning
 * through the prompt only for a failure that carries a message. Status and progress texts are kept
 * whole and shown shortened, and are shortened again on each resize.
 */
#include "publish/ui/FtpTransferDialog.h"

#include "publish/FtpMessages.h"
#include "publish/ui/TransferAnimation.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace kestor {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QLabel* MakeLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Long paths must not widen the dialog; they are shortened instead.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // Keeps at least one text line of height while the label is still empty.
    label->setMinimumHeight(label->fontMetrics().height());
    return label;
}

} // namespace

FtpTransferDialog::FtpTransferDialog(const FtpTransferSettings& settings, MessagePrompt prompt,
                                     QWidget* parent, FtpTransferStart start)
    : QDialog(parent), settings_(settings), prompt_(std::move(prompt)), start_(start) {
    setWindowTitle(tr("uploading to %1").arg(Text(settings.Host)));
    BuildControls();
    // BuildChoices inserts into the layout and the bottom_ row made by BuildControls, so it must
    // run after it.
    if (start_ == FtpTransferStart::OnConfirm) BuildChoices();
}

FtpTransferDialog::~FtpTransferDialog() {
    // Cancel comes before Wait, so the wait lasts only until the worker notices the request rather
    // than until the upload ends.
    uploader_.Cancel();
    uploader_.Wait();
}

void FtpTransferDialog::BuildControls() {
    animation_ = new TransferAnimation(this);
    statusLine_ = MakeLine(this);
    progressLine_ = MakeLine(this);
    bar_ = new QProgressBar(this);
    // The range matches the percent passed to OnProgress.
    bar_->setRange(0, 100);
    bar_->setValue(0);
    bar_->setTextVisible(false);
    bar_->setAccessibleName(tr("Progress"));
    auto* filesCaption = new QLabel(tr("Uploading files:"), this);
    filesCaption->setAccessibleName(filesCaption->text());
    fileCount_ = new QLabel(this);
    auto* rateCaption = new QLabel(tr("Transfer rate:"), this);
    rateCaption->setAccessibleName(rateCaption->text());
    rate_ = new QLabel(this);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setAccessibleName(cancel_->text());
    // Enter cancels during a transfer; BuildChoices hands the default to "Upload" until it is
    // pressed.
    cancel_->setDefault(true);
    connect(cancel_, &QPushButton::clicked, this, &FtpTransferDialog::reject);

    auto* counts = new QGridLayout;
    counts->addWidget(filesCaption, 0, 0);
    counts->addWidget(fileCount_, 0, 1);
    counts->addWidget(rateCaption, 1, 0);
    counts->addWidget(rate_, 1, 1);
    counts->setColumnStretch(1, 1);
    counts->setHorizontalSpacing(12);

    bottom_ = new QHBoxLayout;
    bottom_->addLayout(counts, 1);
    bottom_->addWidget(cancel_, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(animation_);
    layout->addWidget(statusLine_);
    layout->addWidget(progressLine_);
    layout->addWidget(bar_);
    layout->addLayout(bottom_);
    // The fixed width, together with the ignored horizontal policy of the status lines, keeps long
    // texts from resizing the dialog.
    setFixedWidth(460);
}

QString FtpTransferDialog::FileCountText() const {
    return fileCount_->text();
}

QString FtpTransferDialog::RateText() const {
    return rate_->text();
}

int FtpTransferDialog::ProgressValue() const {
    return bar_->value();
}

bool FtpTransferDialog::IsCancelEnabled() const {
    return cancel_->isEnabled();
}

bool FtpTransferDialog::IsAnimating() const {
    return animation_->IsPlaying();
}

// The choices sit between the progress bar and the buttons, "Upload" beside
// Cancel; "Upload" is the default button until it is pressed, then Cancel is
// again.
void FtpTransferDialog::BuildChoices() {
    sendAll_ = new QCheckBox(tr("Send &every file, also those the server already has"), this);
    sendAll_->setChecked(settings_.SendAll);
    sendAll_->setAccessibleName(sendAll_->text().remove('&'));
    deleteRemoved_ =
        new QCheckBox(tr("&Delete from the server the files the album no longer has"), this);
    deleteRemoved_->setChecked(settings_.DeleteRemoved);
    deleteRemoved_->setAccessibleName(deleteRemoved_->text().remove('&'));
    upload_ = new QPushButton(tr("&Upload"), this);
    upload_->setAccessibleName(tr("Upload"));
    connect(upload_, &QPushButton::clicked, this, &FtpTransferDialog::Confirm);
    cancel_->setDefault(false);
    upload_->setDefault(true);

    // The cast holds because BuildControls gave this dialog a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    const int buttonRow = layout->indexOf(bottom_);
    // Both boxes go in at the same index, so sendAll_, inserted second, ends up above
    // deleteRemoved_, and the button row stays below them.
    layout->insertWidget(buttonRow, deleteRemoved_);
    layout->insertWidget(buttonRow, sendAll_);
    // Taking Cancel's index puts "Upload" just left of Cancel.
    bottom_->insertWidget(bottom_->indexOf(cancel_), upload_, 0, Qt::AlignBottom);
    setTabOrder(sendAll_, deleteRemoved_);
    setTabOrder(deleteRemoved_, upload_);
    setTabOrder(upload_, cancel_);
    upload_->setFocus();
}

void FtpTransferDialog::Confirm() {
    // A second press, or a press after the transfer began, does nothing.
    if (started_) return;
    // The choices are copied into settings_ before StartTransfer hands settings_ to the uploader.
    settings_.SendAll = sendAll_->isChecked();
    settings_.DeleteRemoved = deleteRemoved_->isChecked();
    // The choices are frozen once the upload starts.
    sendAll_->setEnabled(false);
    deleteRemoved_->setEnabled(false);
    upload_->setEnabled(false);
    upload_->setDefault(false);
    cancel_->setDefault(true);
    started_ = true;
    StartTransfer();
}

void FtpTransferDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // OnShow starts on the first show only; OnConfirm waits for Confirm.
    if (started_ || start_ == FtpTransferStart::OnConfirm) return;
    started_ = true;
    StartTransfer();
}

void FtpTransferDialog::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The width changed, so both lines are shortened again from their full stored texts.
    ShowElided(statusLine_, status_);
    ShowElided(progressLine_, progress_);
}

void FtpTransferDialog::StartTransfer() {
    animation_->Start();
    if (uploader_.Start(settings_, *this)) return;
    // No worker (another upload runs, or no thread could be made): the
    // dialog goes as it came, without a message.
    finished_ = true;
    animation_->Stop();
    result_ = FtpTransferResult{FtpOutcome::Cancelled, 0, std::string()};
    // Ending is deferred to the event loop, so done runs after the current show or click handling
    // has returned.
    QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
}

void FtpTransferDialog::reject() {
    // Before the start or after the end, Cancel closes at once.
    if (!started_ || finished_) {
        QDialog::reject();
        return;
    }
    // A second Cancel while stopping does nothing.
    if (cancelling_) return;
    cancelling_ = true;
    // Cancel stays disabled until Finish re-enables it.
    cancel_->setEnabled(false);
    ShowStatus(Text(FtpString(kIdsAbortingTransfer)));
    uploader_.Cancel();
}

void FtpTransferDialog::OnStatus(const std::string& text) {
    // The text is converted on the worker's thread and captured by value; the queued call with
    // this as context runs on the dialog's thread.
    QMetaObject::invokeMethod(
        this, [this, shown = Text(text)] { ShowStatus(shown); }, Qt::QueuedConnection);
}

void FtpTransferDialog::OnProgress(int percent, const std::string& text) {
    QMetaObject::invokeMethod(
        this, [this, percent, shown = Text(text)] { ShowProgress(percent, shown); },
        Qt::QueuedConnection);
}

void FtpTransferDialog::OnFileCount(const std::string& text) {
    QMetaObject::invokeMethod(
        this, [this, shown = Text(text)] { fileCount_->setText(shown); }, Qt::QueuedConnection);
}

void FtpTransferDialog::OnRate(const std::string& text) {
    QMetaObject::invokeMethod(
        this, [this, shown = Text(text)] { rate_->setText(shown); }, Qt::QueuedConnection);
}

void FtpTransferDialog::OnFinished(const FtpTransferResult& result) {
    QMetaObject::invokeMethod(
        this, [this, result] { Finish(result); }, Qt::QueuedConnection);
}

void FtpTransferDialog::ShowStatus(const QString& text) {
    // Reports already on their way when Cancel was pressed must not hide
    // that the transfer is stopping.
    if (cancelling_ && !finished_ && text != Text(FtpString(kIdsAbortingTransfer))) return;
    status_ = text;
    ShowElided(statusLine_, text);
}

void FtpTransferDialog::ShowProgress(int percent, const QString& text) {
    bar_->setValue(percent);
    progress_ = text;
    ShowElided(progressLine_, text);
}

void FtpTransferDialog::ShowElided(QLabel* label, const QString& text) {
    // Before the layout has sized the label, its width is 0 and the text is shown whole; the next
    // resize shortens it.
    const int width = label->contentsRect().width();
    label->setText(width > 0 ? label->fontMetrics().elidedText(text, Qt::ElideMiddle, width)
                             : text);
    label->setAccessibleName(text);
    // The tooltip appears only when the shown text was shortened.
    label->setToolTip(text == label->text() ? QString() : text);
}

void FtpTransferDialog::Finish(const FtpTransferResult& result) {
    finished_ = true;
    result_ = result;
    animation_->Stop();
    cancel_->setEnabled(true);
    // A cancel request wins: the dialog ends Rejected even if the engine then reports success.
    if (cancelling_ || result.Outcome == FtpOutcome::Cancelled) {
        done(QDialog::Rejected);
        return;
    }
    if (result.Outcome == FtpOutcome::Succeeded) {
        done(QDialog::Accepted);
        return;
    }
    // A failure without a message closes silently.
    if (!result.Message.empty()) {
        MessageRequest request;
        request.Icon = QMessageBox::Warning;
        request.Title = tr("Brackenly Web Album");
        request.Text = Text(result.Message);
        prompt_(this, request);
    }
    done(QDialog::Rejected);
}

} // namespace kestor
