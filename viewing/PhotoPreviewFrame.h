#pragma once
// The photo preview's frame (CPhotoPreViewFrame), the "Image" page of the main
// window's side bar: a toolbar ("FullScreen", "Rotate", "Add", "Save") over
// the view, with the image information bar docked below.
//
// Turning runs on the main window's worker thread; Save runs here and writes
// the turned picture over its file after asking.

#include "viewing/PreviewCommands.h"
#include "widgets/MessagePrompt.h"

#include <QImage>
#include <QMainWindow>

#include <functional>
#include <map>

class QAction;
class QToolBar;

namespace kestor {

class CKestorDoc;
class ImageInfoBar;
class PhotoPreview;
class SlideShowWindow;
class TransformWorker;
enum class RotateFlipTurn;

class PhotoPreviewFrame : public QMainWindow {
    Q_OBJECT
public:
    PhotoPreviewFrame(CKestorDoc& doc, TransformWorker& worker, QWidget* parent = nullptr);

    PhotoPreview* View() const { return view_; }
    ImageInfoBar* InfoBar() const { return infoBar_; }
    QAction* Action(PreviewCommand command) const;

    // Whether the thumbnail view has a selection, for the Add button; set by
    // the main window. Without it Add stays disabled.
    void SetSelectionQuery(std::function<bool()> hasSelection);
    // The main window's full-screen window, opened by FullScreen.
    void SetSlideShow(SlideShowWindow* slideShow) { slideShow_ = slideShow; }
    // How questions and warnings reach the user (tests answer them).
    void SetMessagePrompt(MessagePrompt prompt) { prompt_ = std::move(prompt); }

    bool IsImageInfoBarVisible() const;

public Q_SLOTS:
    // After the document's SelectImage: re-lay out and repaint the view, and
    // refresh the information pane when the picture's information was read.
    void PictureChanged(bool infoRead);
    void ToggleImageInfoBar();
    // Re-reads the enabling of the toolbar (the main window calls it when the
    // thumbnail view's selection changes).
    void UpdateCommandStates();

public:
    // The toolbar's commands, also callable directly.
    void FullScreen();
    void Turn(RotateFlipTurn turn);
    void Save();

Q_SIGNALS:
    // "Add" was pressed: add the thumbnail view's selected photos to the album.
    void AddRequested();
    // The picture at `index` of the browsed folder was saved over its file;
    // `thumbnail` (tagged with the screen's pixel ratio) replaces its entry.
    void PictureSaved(int index, const QImage& thumbnail);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildToolBar();
    QAction* AddCommand(PreviewCommand command, const QString& text, const QString& statusTip);
    void AddRotateButton(QToolBar* toolBar);
    void AfterTransform();
    void TellSaveFailed();

    CKestorDoc& doc_;
    TransformWorker& worker_;
    PhotoPreview* view_;
    ImageInfoBar* infoBar_;
    SlideShowWindow* slideShow_ = nullptr;
    bool infoBarSized_ = false;
    std::function<bool()> hasSelection_;
    MessagePrompt prompt_;
    std::map<PreviewCommand, QAction*> actions_;
};

} // namespace kestor
