/*
 * Builds the preview page's toolbar, keeping each command's QAction in actions_ so
 * UpdateCommandStates can enable them all from the document's picture and the thumbnail selection.
 * A turn is only queued on the worker; the worker's Transformed signal comes back queued to
 * AfterTransform, which refreshes the view here. Save pauses the worker with a Hold while the
 * document writes the file. It then refreshes the view and emits a new thumbnail. Every question
 * and warning goes through prompt_, so a replaced prompt sees and answers all of them.
 */
#include "viewing/PhotoPreviewFrame.h"

#include "album/KestorDoc.h"
#include "imaging/PictureTransforms.h"
#include "viewing/PhotoPreview.h"
#include "viewing/SlideShowWindow.h"
#include "viewing/TransformWorker.h"
#include "widgets/AppIcons.h"
#include "widgets/ImageInfoBar.h"
#include "widgets/ImageInfoPane.h"
#include "widgets/PictureImage.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <utility>

namespace kestor {

namespace {

const char* const kTitle = "Brackenly Web Album";

MessageRequest SaveQuestion() {
    return {QMessageBox::Warning, kTitle,
            "The original Image file will be overwrite, do you want to continue ?",
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
}

MessageRequest SaveFailedMessage(const std::string& path) {
    return {QMessageBox::Warning, kTitle,
            QObject::tr("The picture could not be written to\n%1\n\nThe file was left as it "
                        "was, and the picture on show keeps its changes.")
                .arg(QString::fromStdString(path)),
            QMessageBox::Ok, QMessageBox::Ok};
}

MessageRequest NoFullScreenWindowMessage() {
    return {QMessageBox::Warning, kTitle, "Failed to Create Vizevor Window)", QMessageBox::Ok,
            QMessageBox::Ok};
}

// Links each menu command to the turn it queues and to its menu text.
struct TurnCommand {
    PreviewCommand Command;
    RotateFlipTurn Turn;
    const char* Text;
};

// The order here is the menu's order; the separator added before FlipHorizontal puts the two
// rotations apart from the two flips.
const TurnCommand kTurnCommands[] = {
    {PreviewCommand::RotateLeft90, RotateFlipTurn::RotateLeft90, "Rotate Left 90"},
    {PreviewCommand::RotateRight90, RotateFlipTurn::RotateRight90, "Rotate Right 90"},
    {PreviewCommand::FlipHorizontal, RotateFlipTurn::FlipHorizontal, "Flip Horizontal"},
    {PreviewCommand::FlipVertical, RotateFlipTurn::FlipVertical, "Flip Vertical"},
};

} // namespace

// The view and the info bar are parented to this frame, so they live exactly as long as it does.
PhotoPreviewFrame::PhotoPreviewFrame(CKestorDoc& doc, TransformWorker& worker, QWidget* parent)
    : QMainWindow(parent), doc_(doc), worker_(worker), view_(new PhotoPreview(doc, this)),
      infoBar_(new ImageInfoBar(this)), prompt_(ModalMessagePrompt()) {
    // A page of the side bar, not a window of its own.
    setWindowFlags(Qt::Widget);
    setCentralWidget(view_);
    // Closable and movable but not floatable, so the bar cannot be torn off into a window of its
    // own.
    infoBar_->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable);
    addDockWidget(Qt::BottomDockWidgetArea, infoBar_);
    BuildToolBar();

    // The worker turns the picture on its own thread; the view follows on ours.
    connect(
        &worker_, &TransformWorker::Transformed, this, [this] { AfterTransform(); },
        Qt::QueuedConnection);
    // Runs last, once every action exists; hasSelection_ is still empty here, so Add starts
    // disabled.
    UpdateCommandStates();
}

void PhotoPreviewFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Sized once only, and not while the page is under 200 pixels high; a smaller first show
    // leaves the sizing to a later show.
    if (infoBarSized_ || height() < 200) return;
    // The camera data wants about two fifths of the page: every row readable,
    // the picture still large.
    infoBarSized_ = true;
    // Integer arithmetic: a page 500 high gives the bar 200.
    resizeDocks({infoBar_}, {height() * 2 / 5}, Qt::Vertical);
}

QAction* PhotoPreviewFrame::AddCommand(PreviewCommand command, const QString& text,
                                       const QString& statusTip) {
    auto* action = new QAction(text, this);
    action->setStatusTip(statusTip);
    action->setToolTip(text);
    // One action per command; a second AddCommand for the same command would replace the map entry
    // and leave the old action unmanaged.
    actions_[command] = action;
    return action;
}

void PhotoPreviewFrame::BuildToolBar() {
    QToolBar* toolBar = addToolBar(tr("Preview"));
    toolBar->setObjectName(QStringLiteral("PreviewToolBar"));
    toolBar->setMovable(false);
    toolBar->setIconSize(QSize(20, 20));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    QAction* fullScreen = AddCommand(PreviewCommand::FullScreen, "FullScreen", "FullScreen View");
    fullScreen->setIcon(AppIcon("fullscreen"));
    connect(fullScreen, &QAction::triggered, this, [this] { FullScreen(); });
    toolBar->addAction(fullScreen);

    AddRotateButton(toolBar);

    QAction* add = AddCommand(PreviewCommand::Add, "Add", "Add image to list");
    add->setIcon(AppIcon("add"));
    connect(add, &QAction::triggered, this, [this] { Q_EMIT AddRequested(); });
    toolBar->addAction(add);

    QAction* save = AddCommand(PreviewCommand::Save, "Save", "save image");
    save->setIcon(AppIcon("save"));
    connect(save, &QAction::triggered, this, [this] { Save(); });
    toolBar->addAction(save);
}

// "Rotate" is a drop-down button as a whole: pressing it anywhere opens the
// menu just below its left edge.
void PhotoPreviewFrame::AddRotateButton(QToolBar* toolBar) {
    auto* menu = new QMenu(tr("Rotate"), this);
    for (const TurnCommand& entry : kTurnCommands) {
        if (entry.Command == PreviewCommand::FlipHorizontal) menu->addSeparator();
        QAction* action = AddCommand(entry.Command, entry.Text, entry.Text);
        // The turn is captured by value, so each menu action queues its own turn.
        const RotateFlipTurn turn = entry.Turn;
        connect(action, &QAction::triggered, this, [this, turn] { Turn(turn); });
        menu->addAction(action);
    }
    auto* button = new QToolButton(toolBar);
    button->setText(tr("Rotate"));
    button->setAccessibleName(button->text());
    button->setIcon(AppIcon("rotate"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(menu);
    button->setObjectName(QStringLiteral("RotateButton"));
    toolBar->addWidget(button);
}

QAction* PhotoPreviewFrame::Action(PreviewCommand command) const {
    auto found = actions_.find(command);
    return found == actions_.end() ? nullptr : found->second;
}

void PhotoPreviewFrame::SetSelectionQuery(std::function<bool()> hasSelection) {
    hasSelection_ = std::move(hasSelection);
    UpdateCommandStates();
}

void PhotoPreviewFrame::UpdateCommandStates() {
    PreviewState state;
    state.HasPicture = doc_.HasPicture();
    // An unset query counts as no selection.
    state.ThumbnailSelected = hasSelection_ && hasSelection_();
    for (const auto& [command, action] : actions_)
        action->setEnabled(PreviewCommandEnabled(command, state));
    // The Rotate button is not in actions_, so it is found by the object name AddRotateButton
    // gives it; renaming either one breaks this lookup.
    if (auto* rotate = findChild<QToolButton*>(QStringLiteral("RotateButton")))
        rotate->setEnabled(state.HasPicture);
}

bool PhotoPreviewFrame::IsImageInfoBarVisible() const {
    // isHidden reports the bar's own state even while the whole page is hidden, where isVisible
    // would say false.
    return !infoBar_->isHidden();
}

void PhotoPreviewFrame::ToggleImageInfoBar() {
    infoBar_->setVisible(infoBar_->isHidden());
}

// With infoRead false the pane keeps showing whatever it showed before.
void PhotoPreviewFrame::PictureChanged(bool infoRead) {
    view_->PictureChanged();
    if (infoRead) infoBar_->Pane()->ShowImageInfo(doc_.CurrentInfo());
    UpdateCommandStates();
}

// Runs on the user-interface thread through the queued connection, after the worker has already
// put the turned picture back in the document.
void PhotoPreviewFrame::AfterTransform() {
    view_->PictureChanged();
    UpdateCommandStates();
}

void PhotoPreviewFrame::FullScreen() {
    // Without a slide-show window set by the main window, the user gets a warning instead.
    if (!slideShow_) {
        prompt_(this, NoFullScreenWindowMessage());
        return;
    }
    // The result is ignored: if the slide show is already open, nothing happens.
    slideShow_->OpenCurrentPicture();
}

void PhotoPreviewFrame::Turn(RotateFlipTurn turn) {
    // Nothing is queued without a picture; the worker also checks the picture again before turning
    // it.
    if (!doc_.HasPicture()) return;
    worker_.RequestTransform(turn);
}

void PhotoPreviewFrame::Save() {
    if (!doc_.HasPicture()) return;
    // Any answer other than Yes, including closing the box, leaves the file alone.
    if (prompt_(this, SaveQuestion()) != QMessageBox::Yes) return;

    Picture saved;
    SaveOutcome outcome;
    {
        // Every turn the user asked for is in the picture, and none runs
        // while the file is written and the picture replaced.
        TransformWorker::Hold hold(worker_);
        outcome = doc_.SaveCurrentPicture(&saved);
    }
    // The hold ended at the closing brace, so turns can run again while the user reads a failure
    // message or the view refreshes.
    switch (outcome) {
    // Nothing to save or no way to encode it ends silently; only a failed write is reported.
    case SaveOutcome::NoPicture:
    case SaveOutcome::NoEncoder:
        return;
    case SaveOutcome::Failed:
        TellSaveFailed();
        return;
    case SaveOutcome::Saved:
        break;
    }
    view_->PictureChanged();
    // The thumbnail is made at device pixels and tagged with the ratio; at ratio 2 it has twice
    // the logical width and still draws sharp at the logical size.
    const qreal ratio = devicePixelRatioF();
    QImage thumbnail = ToQImage(MakeThumbnail(saved, ratio));
    thumbnail.setDevicePixelRatio(ratio);
    // SelectedIndex tells the receiver which entry of the browsed folder to replace.
    Q_EMIT PictureSaved(doc_.SelectedIndex(), thumbnail);
}

void PhotoPreviewFrame::TellSaveFailed() {
    prompt_(this, SaveFailedMessage(doc_.SelectedPath()));
}

} // namespace kestor
