#pragma once
// Shows that a mail run is at work: a line of text and a busy bar, with the
// busy cursor over the window, from the job's start until it has finished.
// Hidden otherwise, so it takes no room in an idle dialog.

#include <QWidget>

namespace kestor {

class MailAlbumJob;

class MailBusyPanel : public QWidget {
    Q_OBJECT

public:
    MailBusyPanel(MailAlbumJob& job, QWidget* parent);

private:
    void ShowBusy();
    void ShowIdle();
};

} // namespace kestor
