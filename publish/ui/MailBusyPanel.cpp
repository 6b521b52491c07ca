/*
 * Builds a line of text and an endless busy bar that follow a MailAlbumJob through its Started and
 * Finished signals, showing the panel and a busy cursor over its window during a run and hiding
 * both otherwise.
 */
#include "publish/ui/MailBusyPanel.h"

#include "publish/ui/MailAlbumJob.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

namespace kestor {

MailBusyPanel::MailBusyPanel(MailAlbumJob& job, QWidget* parent) : QWidget(parent) {
    setObjectName("mailBusy");
    auto* text = new QLabel(tr("Packing the album for the mail client..."), this);
    text->setAccessibleName(text->text());
    auto* bar = new QProgressBar(this);
    bar->setRange(0, 0); // the packing reports no steps: a moving bar shows it is at work
    bar->setTextVisible(false);
    bar->setMaximumWidth(160);
    bar->setAccessibleName(text->text());

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(text, 1);
    layout->addWidget(bar);

    connect(&job, &MailAlbumJob::Started, this, &MailBusyPanel::ShowBusy);
    connect(&job, &MailAlbumJob::Finished, this, &MailBusyPanel::ShowIdle);
    // Covers a run already in flight when the panel is made, whose Started signal has already
    // gone.
    setVisible(job.IsRunning());
}

void MailBusyPanel::ShowBusy() {
    show();
    window()->setCursor(Qt::BusyCursor);
}

void MailBusyPanel::ShowIdle() {
    hide();
    window()->unsetCursor();
}

} // namespace kestor
