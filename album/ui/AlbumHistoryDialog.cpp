/*
 * A modal dialog lists the album records of AlbumHistoryModel under a toolbar of commands. Each
 * command takes the selection through SelectedRows or SelectedRecord, which ask the user to select
 * a row first when none is chosen. Prompts and opening files go through the injected AlbumActions.
 * Mailing runs through MailAlbumJob, whose Started and Finished signals disable and re-enable the
 * email command so that a second mail is not started from it. Column widths are recomputed on
 * every show and on each resize of the list's viewport.
 */
#include "album/ui/AlbumHistoryDialog.h"

#include "album/ui/AlbumHistoryModel.h"
#include "publish/ui/MailAlbumJob.h"
#include "publish/ui/MailBusyPanel.h"
#include "widgets/AppIcons.h"

#include <QAction>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QShowEvent>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace kestor {

namespace {

// Title of every prompt that Ask shows.
const char kTitle[] = "Brackenly Web Album";

} // namespace

AlbumHistoryDialog::AlbumHistoryDialog(AlbumHistory& history, std::string mailSubject,
                                       AlbumActions actions, QWidget* parent)
    : QDialog(parent), mailSubject_(std::move(mailSubject)), actions_(std::move(actions)) {
    setWindowTitle(tr("Album history"));
    setModal(true);
    setSizeGripEnabled(true);
    // The model and the mail job are children of the dialog, so Qt frees them with it.
    model_ = new AlbumHistoryModel(history, this);
    mail_ = new MailAlbumJob(this, actions_.Prompt);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MakeToolBar());
    MakeList();
    layout->addWidget(list_, 1);
    layout->addWidget(new MailBusyPanel(*mail_, this));
    resize(520, 340);

    // Connected only after MakeToolBar has set emailAction_, which both lambdas use.
    connect(mail_, &MailAlbumJob::Started, this, [this] { emailAction_->setEnabled(false); });
    connect(mail_, &MailAlbumJob::Finished, this, [this] { emailAction_->setEnabled(true); });
}

QAction* AlbumHistoryDialog::AddCommand(QToolBar* bar, const QString& icon, const QString& text,
                                        const QKeySequence& key,
                                        void (AlbumHistoryDialog::*command)()) {
    // The tooltip shows the key in the platform's own notation, such as "view (Alt+V)". The button
    // is named for accessibility after addAction has created it.
    QAction* action = bar->addAction(AppIcon(icon), text);
    action->setShortcut(key);
    action->setToolTip(QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
    connect(action, &QAction::triggered, this, command);
    bar->widgetForAction(action)->setAccessibleName(text);
    return action;
}

// The toolbar's buttons take no focus, so each command has a key of its own.
QToolBar* AlbumHistoryDialog::MakeToolBar() {
    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(32, 32));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMovable(false);
    AddCommand(bar, "album", tr("view"), QKeySequence(Qt::ALT | Qt::Key_V),
               &AlbumHistoryDialog::ViewAlbum);
    emailAction_ = AddCommand(bar, "email", tr("email"), QKeySequence(Qt::ALT | Qt::Key_E),
                              &AlbumHistoryDialog::EmailAlbum);
    AddCommand(bar, "folder-open", tr("explorer"), QKeySequence(Qt::ALT | Qt::Key_X),
               &AlbumHistoryDialog::ExploreFolder);
    QAction* ftp = AddCommand(bar, "ftp", tr("FTP"), QKeySequence(Qt::ALT | Qt::Key_F),
                              &AlbumHistoryDialog::UploadAlbum);
    // The main window wires the upload dialogs; without them there is nothing to run.
    ftp->setEnabled(static_cast<bool>(actions_.Upload));
    AddCommand(bar, "delete", tr("delete"), QKeySequence::Delete,
               &AlbumHistoryDialog::DeleteAlbums);
    return bar;
}

void AlbumHistoryDialog::MakeList() {
    list_ = new QTreeView(this);
    list_->setObjectName("albums");
    list_->setAccessibleName(windowTitle());
    list_->setModel(model_);
    list_->setRootIsDecorated(false);
    list_->setItemsExpandable(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->header()->setStretchLastSection(false);
    list_->header()->setSectionsMovable(false);
    // The filter lets a change in the viewport's width refit the columns through eventFilter.
    list_->viewport()->installEventFilter(this);
    // A double click, or Enter on a row.
    connect(list_, &QTreeView::activated, this, &AlbumHistoryDialog::ViewAlbum);

    // With no records there is no current row, and every command then asks for a selection.
    if (model_->rowCount() == 0) return;
    list_->setCurrentIndex(model_->index(0, 0));
    // The first row is made both current and selected, so Enter and the toolbar act on it at once.
    list_->selectionModel()->select(model_->index(0, 0), QItemSelectionModel::ClearAndSelect |
                                                             QItemSelectionModel::Rows);
}

// The columns are refitted on every show. The minimum size and the focus are set only on the first
// show.
void AlbumHistoryDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FitColumns();
    if (sized_) return;
    sized_ = true;
    setMinimumSize(size()); // resizable, but never smaller than it opened
    list_->setFocus();
}

bool AlbumHistoryDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::Resize) FitColumns();
    return QDialog::eventFilter(watched, event);
}

// Seven parts of the list's width: two for the date, one for the count (less
// a margin), four for the title.
void AlbumHistoryDialog::FitColumns() {
    // Worked example: a 700-pixel viewport gives w = 100, so the sections are 200, 95 and 400. At
    // 140 pixels, w = 20 and the count column is 10 wide.
    const int w = list_->viewport()->width() / 7;
    QHeaderView* header = list_->header();
    header->resizeSection(AlbumHistoryModel::kTimeColumn, 2 * w);
    header->resizeSection(AlbumHistoryModel::kPicturesColumn, w <= 20 ? 10 : w - 5);
    header->resizeSection(AlbumHistoryModel::kTitleColumn, 4 * w);
}

std::vector<int> AlbumHistoryDialog::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : list_->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows follows the order of selection, not the order of rows. The sort gives row
    // order, which DeleteAlbums needs and which SelectedRecord uses to pick the lowest row.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QMessageBox::StandardButton AlbumHistoryDialog::Ask(QMessageBox::Icon icon, const QString& text,
                                                    QMessageBox::StandardButtons buttons) {
    MessageRequest request;
    request.Icon = icon;
    request.Title = kTitle;
    request.Text = text;
    request.Buttons = buttons;
    return actions_.Prompt(this, request);
}

void AlbumHistoryDialog::TellSelectFirst() {
    Ask(QMessageBox::Information, tr("You need to select a album record first"), QMessageBox::Ok);
}

const CAlbumRecord* AlbumHistoryDialog::SelectedRecord(int* row) {
    const std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        TellSelectFirst();
        return nullptr;
    }
    // With several rows selected, the lowest one is used.
    if (row) *row = rows.front();
    return model_->Record(rows.front());
}

void AlbumHistoryDialog::ViewAlbum() {
    int row = -1;
    const CAlbumRecord* record = SelectedRecord(&row);
    if (!record) return;
    // The folder and start page are joined as they stand, with no separator added.
    const QString page = QString::fromStdString(record->OutputFolder + record->StartPage);
    if (QFileInfo(page).isFile()) {
        actions_.Open(QUrl::fromLocalFile(page));
        return;
    }
    // The row removed is the one SelectedRecord reported, the record just checked.
    if (Ask(QMessageBox::Question,
            tr("The album file does not exist, do you want to remove it from this list?"),
            QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes)
        model_->RemoveRow(row);
}

void AlbumHistoryDialog::ExploreFolder() {
    const CAlbumRecord* record = SelectedRecord();
    if (!record) return;
    actions_.Open(QUrl::fromLocalFile(QString::fromStdString(record->OutputFolder)));
}

void AlbumHistoryDialog::EmailAlbum() {
    // Ignored while a mail runs, even from the key, whose action is also disabled then.
    if (mail_->IsRunning()) return;
    const CAlbumRecord* record = SelectedRecord();
    if (!record) return;
    MailAlbumRequest request;
    request.AlbumFolder = record->OutputFolder;
    request.ArchiveTitle = record->Title;
    request.Subject = mailSubject_;
    request.Caller = MailCaller::AlbumHistory;
    mail_->Start(request);
}

void AlbumHistoryDialog::UploadAlbum() {
    if (!actions_.Upload) return;
    const CAlbumRecord* record = SelectedRecord();
    if (!record) return;
    // A copy: the upload dialogs run their own event loops.
    const std::string folder = record->OutputFolder;
    actions_.Upload(folder);
}

void AlbumHistoryDialog::DeleteAlbums() {
    std::vector<int> rows = SelectedRows();
    if (rows.empty()) {
        TellSelectFirst();
        return;
    }
    if (Ask(QMessageBox::Question, tr("Do you want to delete selected album(s)?"),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return;
    // From the bottom up, so the rows still to remove keep their numbers.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        model_->RemoveRow(*it);
}

} // namespace kestor
