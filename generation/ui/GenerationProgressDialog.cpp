#include "GenerationProgressDialog.h"

#include "generation/GenerationSession.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFont>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kestor {

GenerationProgressDialog::GenerationProgressDialog(GenerationProgress& progress,
                                                   const QString& outputFolder,
                                                   std::function<bool()> generationEnded,
                                                   QWidget* parent)
    : QDialog(parent), progress_(progress), generationEnded_(std::move(generationEnded)) {
    setWindowTitle(tr("Generating..."));
    setModal(true);

    counts_ = new QLabel(this);
    counts_->setObjectName("counts");
    folder_ = new QLabel(tr("Destination folder: %1").arg(outputFolder), this);
    folder_->setObjectName("folder");
    folder_->setWordWrap(true);
    file_ = new QLabel(this);
    file_->setObjectName("file");
    file_->setTextFormat(Qt::PlainText);
    bar_ = new QProgressBar(this);
    bar_->setObjectName("progress");
    bar_->setTextVisible(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    cancel_ = buttons->button(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::rejected, this, &GenerationProgressDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeBanner());
    layout->addWidget(counts_);
    layout->addWidget(folder_);
    layout->addWidget(bar_);
    layout->addWidget(file_);
    layout->addWidget(buttons);
    setMinimumWidth(460);

    ShowTotals();
    timer_.setInterval(kPollInterval);
    connect(&timer_, &QTimer::timeout, this, &GenerationProgressDialog::Poll);
}

QWidget* GenerationProgressDialog::MakeBanner() {
    auto* banner = new QWidget(this);
    auto* icon = new QLabel(banner);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* title = new QLabel(tr("Generating Web Album"), banner);
    title->setObjectName("bannerTitle");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* wait = new QLabel(tr("please wait..."), banner);
    wait->setObjectName("bannerWait");

    auto* texts = new QVBoxLayout;
    texts->addWidget(title);
    texts->addWidget(wait);
    auto* layout = new QHBoxLayout(banner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon);
    layout->addLayout(texts, 1);
    return banner;
}

void GenerationProgressDialog::SetPollInterval(int milliseconds) {
    timer_.setInterval(milliseconds);
}

void GenerationProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!timer_.isActive()) timer_.start();
}

// The totals shrink when photos cannot be read, so they are shown afresh.
void GenerationProgressDialog::ShowTotals() {
    int images = progress_.ImagesTotal.load();
    int pages = progress_.HtmlTotal.load();
    counts_->setText(tr("Image files: %1\t Html files: %2").arg(images).arg(pages));
    bar_->setRange(0, images + pages);
}

void GenerationProgressDialog::ShowCurrentFile() {
    ShowTotals();
    int total = progress_.ImagesTotal.load() + progress_.HtmlTotal.load();
    int current = progress_.ImagesDone.load() + progress_.HtmlDone.load() + 1;
    file_->setText(tr("Processing file: %1 of %2:\t  %3")
                       .arg(current)
                       .arg(total)
                       .arg(QString::fromStdString(progress_.CurrentFile())));
    bar_->setValue(std::min(current, bar_->maximum()));
}

void GenerationProgressDialog::ShowStopping() {
    if (stopping_) return;
    stopping_ = true;
    cancel_->setEnabled(false);
    setCursor(Qt::BusyCursor);
    file_->setText(tr("Stopping after the current file, please wait..."));
}

void GenerationProgressDialog::Poll() {
    if (generationEnded_()) {
        Close();
        return;
    }
    int32_t state = progress_.State.load();
    if (state == kGenerationCancelRequested) ShowStopping();
    // Finished or failed: the thread is returning; the next tick closes.
    if (state != kGenerationRunning) return;
    ShowCurrentFile();
}

void GenerationProgressDialog::reject() {
    if (generationEnded_()) {
        Close();
        return;
    }
    RequestGenerationCancel(progress_);
    ShowStopping();
}

void GenerationProgressDialog::Close() {
    timer_.stop();
    unsetCursor();
    done(progress_.State.load() == kGenerationFinished ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace kestor
