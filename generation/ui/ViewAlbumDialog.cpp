/*
 * Shows the result of a finished album generation: a bold banner, a read-only field with the
 * output folder, a mail progress panel and a row of five buttons. Each button acts on the album's
 * output folder and leaves the dialog open. Mail runs through a MailAlbumJob owned by the dialog;
 * its Started and Finished signals switch the mail button off and back on. The first show beeps
 * once and puts the keyboard focus on the view button. Both done and the destructor call
 * RecordInHistory, whose recorded_ flag lets only the first call through, so the album enters the
 * history once however the dialog ends.
 */
#include "generation/ui/ViewAlbumDialog.h"

#include "publish/ui/MailAlbumJob.h"
#include "publish/ui/MailBusyPanel.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <ctime>
#include <utility>

namespace kestor {

namespace {

// Appended straight to OutputFolder, which ends with "/": "/home/a/album/" gives
// "/home/a/album/index.htm".
const char kStartPage[] = "index.htm";

// A button's text without its mnemonic marker, as a screen reader says it.
QString VisibleText(const QString& text) {
    // remove changes the string in place, so it works on a copy: "E&xit" becomes "Exit".
    QString visible = text;
    return visible.remove(QLatin1Char('&'));
}

} // namespace

ViewAlbumDialog::ViewAlbumDialog(GeneratedAlbumInfo album, AlbumHistory& history,
                                 AlbumActions actions, QWidget* parent)
    : QDialog(parent), album_(std::move(album)), history_(history), actions_(std::move(actions)) {
    setWindowTitle(tr("View Album"));
    setModal(true);
    // Made before the layout, because the MailBusyPanel added below takes the job by reference;
    // parented to the dialog, which deletes it.
    mail_ = new MailAlbumJob(this, actions_.Prompt);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeBanner());
    layout->addWidget(MakeFolderBox());
    layout->addWidget(new MailBusyPanel(*mail_, this));
    layout->addWidget(MakeButtons());
    // The dialog takes its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The mail button cannot be pressed again while a send started from it is running.
    connect(mail_, &MailAlbumJob::Started, this, [this] { mailButton_->setEnabled(false); });
    connect(mail_, &MailAlbumJob::Finished, this, [this] { mailButton_->setEnabled(true); });
}

ViewAlbumDialog::~ViewAlbumDialog() {
    // A dialog that was ended has already recorded the album, so this does nothing then.
    RecordInHistory();
}

QWidget* ViewAlbumDialog::MakeBanner() {
    auto* banner = new QWidget(this);
    auto* icon = new QLabel(banner);
    icon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    auto* text = new QLabel(tr("Web Album was Generated successfully"), banner);
    text->setObjectName("bannerText");
    text->setAccessibleName(text->text());
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);

    auto* layout = new QHBoxLayout(banner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(icon);
    layout->addWidget(text, 1);
    return banner;
}

QWidget* ViewAlbumDialog::MakeFolderBox() {
    auto* box = new QWidget(this);
    auto* caption = new QLabel(tr("The generated Album is in the folder below:"), box);
    caption->setAccessibleName(caption->text());
    auto* folder = new QLineEdit(QString::fromStdString(album_.OutputFolder), box);
    folder->setObjectName("outputFolder");
    folder->setReadOnly(true);
    folder->setAccessibleName(caption->text());
    // Wide enough to show the whole path, plus 24 pixels for the frame and margins.
    folder->setMinimumWidth(folder->fontMetrics().horizontalAdvance(folder->text()) + 24);
    caption->setBuddy(folder);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(caption);
    layout->addWidget(folder);
    return box;
}

QPushButton* ViewAlbumDialog::AddButton(QWidget* row, const QString& text) {
    auto* button = new QPushButton(text, row);
    // Screen readers get the label without its mnemonic marker.
    button->setAccessibleName(VisibleText(text));
    // One width for the row's five buttons, whichever way the dialog grows.
    static_cast<QHBoxLayout*>(row->layout())->addWidget(button, 1);
    return button;
}

QWidget* ViewAlbumDialog::MakeButtons() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    // Kept in a member so that showEvent can give it the focus.
    QPushButton* view = viewButton_ = AddButton(row, tr("&View Album !"));
    QPushButton* explore = AddButton(row, tr("Explore &Folder"));
    mailButton_ = AddButton(row, tr("&Email to friends"));
    QPushButton* upload = AddButton(row, tr("&Upload to Web"));
    QPushButton* exit = AddButton(row, tr("E&xit"));
    // Enter opens the album: what the user came for.
    view->setDefault(true);
    // The main window wires the upload dialogs; without them there is nothing to run.
    upload->setEnabled(static_cast<bool>(actions_.Upload));

    connect(view, &QPushButton::clicked, this, &ViewAlbumDialog::ViewAlbum);
    connect(explore, &QPushButton::clicked, this, &ViewAlbumDialog::ExploreFolder);
    connect(mailButton_, &QPushButton::clicked, this, &ViewAlbumDialog::EmailToFriends);
    connect(upload, &QPushButton::clicked, this, &ViewAlbumDialog::UploadToWeb);
    // reject ends through done(), like Escape and the close button, so the album is recorded on
    // this path too.
    connect(exit, &QPushButton::clicked, this, &ViewAlbumDialog::reject);
    return row;
}

void ViewAlbumDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent runs on every show, for example after the window is restored, but the beep and the
    // focus move happen only the first time.
    if (beeped_) return;
    beeped_ = true;
    actions_.Beep();
    viewButton_->setFocus(); // the keyboard starts on the album, not on the folder field
}

// A page or folder the desktop cannot open shows nothing: the user sees that
// no window came up and still has the folder's path in front of them.
void ViewAlbumDialog::ViewAlbum() {
    // For example, "/home/a/album/" becomes "/home/a/album/index.htm", opened as a file URL.
    const QString page = QString::fromStdString(album_.OutputFolder + kStartPage);
    actions_.Open(QUrl::fromLocalFile(page));
}

void ViewAlbumDialog::ExploreFolder() {
    actions_.Open(QUrl::fromLocalFile(QString::fromStdString(album_.OutputFolder)));
}

void ViewAlbumDialog::EmailToFriends() {
    MailAlbumRequest request;
    request.AlbumFolder = album_.OutputFolder;
    request.ArchiveTitle = album_.Title;
    request.Subject = album_.Title;
    request.Caller = MailCaller::AlbumResult;
    mail_->Start(request);
}

void ViewAlbumDialog::UploadToWeb() {
    // Checked again here because the slot is public and can be called while the button is
    // disabled.
    if (actions_.Upload) actions_.Upload(album_.OutputFolder);
}

void ViewAlbumDialog::done(int result) {
    // Recorded before QDialog::done, so the history is up to date when exec() returns to the
    // caller.
    RecordInHistory();
    QDialog::done(result);
}

void ViewAlbumDialog::RecordInHistory() {
    if (recorded_) return;
    recorded_ = true;
    // The record is stamped with the current time in whole seconds since the epoch.
    history_.AddOrReplace(AlbumHistory::MakeRecord(album_.Title, album_.OutputFolder,
                                                   album_.PictureCount,
                                                   static_cast<int64_t>(std::time(nullptr))));
}

} // namespace kestor
