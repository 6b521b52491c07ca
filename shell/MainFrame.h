#pragma once
// The main window: toolbar, menus and status bar; the side bar with the Folder
// page (folder tree, album tree) and the Image page (photo preview); the
// thumbnail view above the album list. It carries out the top-level commands
// and connects the panes, which do the work.

#include "album/AlbumProject.h"
#include "album/KestorDoc.h"
#include "shell/CommandRules.h"
#include "widgets/MessagePrompt.h"

#include <QMainWindow>

#include <map>
#include <memory>

class QAction;
class QSplitter;
class QStackedWidget;
struct CKesConfig;

namespace kestor {

class AlbumHistory;
class AlbumListFrame;
class AlbumWizardFlow;
struct AlbumActions;
class AlbumTreeBar;
class FolderTreeView;
class PhotoPreviewFrame;
class SlideShowWindow;
class ThumbnailLoaderBridge;
class ThumbnailModel;
class ThumbnailView;
class TransformWorker;

class MainFrame : public QMainWindow {
    Q_OBJECT
public:
    MainFrame(CKesConfig& config, AlbumHistory& history, QWidget* parent = nullptr);
    ~MainFrame() override;

    AlbumProject& Project() { return project_; }
    CKestorDoc& Document() { return doc_; }
    QAction* Action(MainCommand command) const;
    MainFrameState CommandState() const;

    FolderTreeView* FolderTree() const { return folderTree_; }
    AlbumTreeBar* AlbumTree() const { return albumTree_; }
    ThumbnailView* Thumbnails() const { return thumbnails_; }
    ThumbnailModel* ThumbnailsModel() const { return thumbnailModel_; }
    AlbumListFrame* AlbumList() const { return albumList_; }
    PhotoPreviewFrame* Preview() const { return preview_; }
    SlideShowWindow* SlideShow() const { return slideShow_; }
    int ActivePage() const;

    void SetMessagePrompt(MessagePrompt prompt);

public Q_SLOTS:
    void SetActivePage(int page);
    // Imports a folder after asking (the Import command, the folder tree's menu).
    void ImportWithConfirmation(const QString& folder);
    // Replaces the album by `folder` (none: the empty album).
    void ImportWithoutConfirmation(const QString& folder, bool includeSubfolders);
    bool LoadAlbum(const QString& path);
    bool SaveAlbum(const QString& path);
    // Album Setting, then the run behind its progress dialog, then View Album.
    void GenerateAlbum();
    // The album wizard: welcome, folder, import, generate.
    void RunWizard();
    // Adds pictures of the browsed folder, by row, to the album folder on show.
    void AddBrowsedImages(const std::vector<size_t>& rows);
    void UpdateActions();

Q_SIGNALS:
    // A generation run ended (the history may have grown).
    void GenerationEnded();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolBar();
    void BuildSideBar();
    void BuildPanes();
    void ConnectPanes();
    QAction* MakeAction(MainCommand command, const QString& icon, const QString& text,
                        const QString& statusTip);
    void AfterAlbumReplaced();
    void OnFolderSelected(const QString& path);
    void OnThumbnailSelected(int row);
    void OnLoadAlbumCommand();
    void OnSaveAlbumCommand();
    void OnRefresh();
    void OnHelp();
    void OnAbout();
    void OnHistory();
    void ShutDownWorkers();
    AlbumActions PublishActions();
    void Tell(QMessageBox::Icon icon, const QString& text);

    CKesConfig& config_;
    AlbumHistory& history_;
    AlbumProject project_;
    CKestorDoc doc_;
    std::unique_ptr<TransformWorker> worker_;
    std::unique_ptr<AlbumWizardFlow> wizard_;

    ThumbnailLoaderBridge* thumbnailLoader_ = nullptr;
    ThumbnailModel* thumbnailModel_ = nullptr;
    ThumbnailView* thumbnails_ = nullptr;
    AlbumListFrame* albumList_ = nullptr;
    FolderTreeView* folderTree_ = nullptr;
    AlbumTreeBar* albumTree_ = nullptr;
    PhotoPreviewFrame* preview_ = nullptr;
    SlideShowWindow* slideShow_ = nullptr;
    QStackedWidget* sidePages_ = nullptr;
    QSplitter* panes_ = nullptr;
    std::map<MainCommand, QAction*> actions_;
    std::string projectFile_; // the project file last loaded or saved; empty for none
    bool generating_ = false;
    bool shutDown_ = false;
    MessagePrompt prompt_;
};

} // namespace kestor
