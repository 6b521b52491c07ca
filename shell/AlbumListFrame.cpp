/*
 * Hosts the album list view and its model in a main window with its own toolbar, embedded as a
 * plain child widget. Each toolbar command is recorded together with its action. UpdateActions
 * re-enables them all from one CommandState snapshot whenever the selection, the model's rows, the
 * album-present flag or the generating flag change. Move and Delete change the project directly,
 * and the project's notifications then reach the model. Full screen, generation, dropped images
 * and emptying the album are passed on as signals.
 */
#include "shell/AlbumListFrame.h"

#include "album/AlbumProject.h"
#include "shell/AlbumListModel.h"
#include "shell/AlbumListView.h"
#include "shell/PhotoDescriptionDlg.h"
#include "widgets/AppIcons.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QToolBar>

namespace kestor {

// model_ must exist before view_ is built around it. This holds only because the members are
// declared in that order.
AlbumListFrame::AlbumListFrame(AlbumProject& project, QWidget* parent)
    : QMainWindow(parent), project_(project), model_(new AlbumListModel(project, this)),
      view_(new AlbumListView(model_, this)), toolBar_(new QToolBar(tr("Album"), this)) {
    // Without Qt::Widget the main window would open as its own top-level window instead of sitting
    // in the parent's layout.
    setWindowFlags(Qt::Widget);
    setObjectName("AlbumListFrame");
    // The ratio is set before any folder is shown, because the model uses it when it creates the
    // thumbnail loader and when it sizes its grey placeholders.
    model_->SetDevicePixelRatio(devicePixelRatioF());
    setCentralWidget(view_);
    toolBar_->setObjectName("AlbumListToolBar");
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar_->setIconSize(QSize(20, 20));
    addToolBar(Qt::TopToolBarArea, toolBar_);

    QAction* fullScreen = AddCommand(AlbumListCommand::FullScreen, "fullscreen", tr("FullScreen"),
                                     tr("FullScreen View\nfull screen view"));
    QAction* down =
        AddCommand(AlbumListCommand::MoveDown, "down", tr("Down"), tr("Move down\nmove down"));
    QAction* up = AddCommand(AlbumListCommand::MoveUp, "up", tr("Up"), tr("Move up\nmove up"));
    QAction* remove = AddCommand(AlbumListCommand::Delete, "delete", tr("Delete"),
                                 tr("Delete\ndelete selected item"));
    QAction* generate = AddCommand(AlbumListCommand::GenerateAlbum, "album", tr("Album"),
                                   tr("Generate album\ngenerate album"));
    up->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    down->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Down));
    // Alt+Up and Alt+Down act only while focus is inside this frame, so other panes keep those
    // keys.
    for (QAction* action : {up, down})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);

    connect(fullScreen, &QAction::triggered, this, &AlbumListFrame::FullScreenRequested);
    connect(down, &QAction::triggered, this, &AlbumListFrame::MoveDown);
    connect(up, &QAction::triggered, this, &AlbumListFrame::MoveUp);
    connect(remove, &QAction::triggered, this, &AlbumListFrame::Delete);
    connect(generate, &QAction::triggered, this, &AlbumListFrame::GenerateRequested);
    connect(view_, &AlbumListView::DeletePressed, this, &AlbumListFrame::Delete);
    connect(view_, &AlbumListView::DescribeRequested, this, &AlbumListFrame::Describe);
    connect(view_, &AlbumListView::ImagesDropped, this, &AlbumListFrame::ImagesDropped);

    connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AlbumListFrame::UpdateActions);
    auto update = [this] { UpdateActions(); };
    connect(model_, &QAbstractItemModel::modelReset, this, update);
    connect(model_, &QAbstractItemModel::rowsInserted, this, update);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, update);
    connect(model_, &QAbstractItemModel::rowsMoved, this, update);
    // Sets the initial enabled states before any of the signals above has fired.
    UpdateActions();
}

QAction* AlbumListFrame::AddCommand(AlbumListCommand command, const QString& icon,
                                    const QString& text, const QString& tip) {
    QAction* action = toolBar_->addAction(AppIcon(icon), text);
    // "Prompt\ntool tip": the status line shows the first line, the tip the second.
    action->setStatusTip(tip.section('\n', 0, 0));
    action->setToolTip(tip.section('\n', 1, 1));
    // actions_ keeps insertion order. UpdateActions walks it, and Action() returns the first
    // match, or nullptr for a command never added.
    actions_.emplace_back(command, action);
    return action;
}

QAction* AlbumListFrame::Action(AlbumListCommand command) const {
    for (const auto& [id, action] : actions_)
        if (id == command) return action;
    return nullptr;
}

void AlbumListFrame::SetAlbumPresent(bool present) {
    albumPresent_ = present;
    UpdateActions();
}

void AlbumListFrame::SetGenerating(bool generating) {
    generating_ = generating;
    UpdateActions();
}

AlbumListState AlbumListFrame::CommandState() const {
    AlbumListState state;
    state.RowCount = static_cast<size_t>(model_->rowCount());
    state.SelectedRows = view_->SelectedRows();
    state.AlbumPresent = albumPresent_;
    state.HasCurrentFolder = model_->CurrentFolder() != nullptr;
    state.AlbumImageCount = project_.AlbumImageCount();
    state.Generating = generating_;
    return state;
}

void AlbumListFrame::UpdateActions() {
    const AlbumListState state = CommandState();
    for (const auto& [command, action] : actions_)
        action->setEnabled(AlbumListCommandEnabled(command, state));
}

std::vector<std::string> AlbumListFrame::RowPaths() const {
    AlbumFolder* folder = model_->CurrentFolder();
    // Returns a copy of the folder's paths, or an empty list when no folder is on show.
    return folder ? folder->ImagePaths : std::vector<std::string>();
}

void AlbumListFrame::ShowFolder(AlbumFolder* folder) {
    model_->ShowFolder(folder);
    UpdateActions();
}

void AlbumListFrame::MoveUp() {
    Move(-1);
}

void AlbumListFrame::MoveDown() {
    Move(+1);
}

void AlbumListFrame::Move(int change) {
    AlbumFolder* folder = model_->CurrentFolder();
    const int row = view_->FirstSelectedRow();
    if (!folder || row < 0) return;
    const int target = row + change;
    // Moving past either end does nothing. For example, Down on the last of 5 rows gives target 5,
    // which is out of range.
    if (target < 0 || target >= model_->rowCount()) return;
    // The project swaps a photo with the one after it, so the lower index of the pair is passed.
    // Up from row 3 swaps at 2, and Down from row 3 swaps at 3.
    project_.SwapImages(*folder, static_cast<size_t>(std::min(row, target)));
    // The selection moves with the photo.
    view_->selectionModel()->clearSelection();
    view_->selectRow(target);
    UpdateActions();
}

void AlbumListFrame::Delete() {
    // Delete, like Describe, does nothing while an album is being generated.
    if (generating_) return;
    AlbumFolder* folder = model_->CurrentFolder();
    std::vector<size_t> rows = view_->SelectedRows();
    if (folder && !rows.empty()) {
        // The first selected row is remembered before removal so the selection lands on what
        // follows the removed block. Removing rows 2 and 3 of 5 leaves 3 rows and selects row 2.
        // Removing rows 3 and 4 selects the new last row, 2.
        const int next = static_cast<int>(rows.front());
        project_.RemoveImages(*folder, rows);
        if (model_->rowCount() > 0) view_->selectRow(std::min(next, model_->rowCount() - 1));
        UpdateActions();
        return;
    }
    // With no selection, Delete means the whole album, and the user is asked only when the album
    // holds photos. The emptying itself is left to whoever receives RemoveAllConfirmed.
    if (project_.AlbumImageCount() == 0) return;
    MessageRequest ask;
    ask.Icon = QMessageBox::Question;
    ask.Title = tr("Brackenly Web Album");
    ask.Text = tr("Do you want to remove all photos ?");
    ask.Buttons = QMessageBox::Ok | QMessageBox::Cancel;
    if (prompt_(this, ask) == QMessageBox::Ok) Q_EMIT RemoveAllConfirmed();
}

void AlbumListFrame::Describe() {
    if (generating_) return;
    PhotoDescriptionDlg dialog(*model_, view_->FirstSelectedRow(), this);
    dialog.exec();
}

} // namespace kestor
