/*
 * Builds the main window and carries out its top-level commands. The constructor makes the
 * actions, then the panes, side bar, toolbar and menus, and then wires the panes' signals
 * together; later state changes end in UpdateActions, which enables each action from CommandState
 * and the album list's own rules. Folder selections go to doc_, whose attached loader feeds the
 * thumbnail model through the loader bridge, while the album tree and album list show project_,
 * which imports, project loads and the wizard replace as a whole before AfterAlbumReplaced. While
 * generating_ is set, adding, importing, the wizard and closing are refused.
 */
#include "shell/MainFrame.h"

#include "album/AlbumHistory.h"
#include "album/ProjectFile.h"
#include "album/ui/AlbumHistoryDialog.h"
#include "engine/KesConfig.h"
#include "generation/OutputSafety.h"
#include "generation/ui/GenerateAlbum.h"
#include "platform/PathText.h"
#include "platform/ProgramFolders.h"
#include "publish/ui/AlbumActions.h"
#include "publish/ui/UploadAlbum.h"
#include "settings/ui/AlbumSettingDialog.h"
#include "shell/AboutDialog.h"
#include "shell/AlbumListFrame.h"
#include "shell/AlbumListModel.h"
#include "shell/AlbumTreeBar.h"
#include "shell/AlbumWizardFlow.h"
#include "shell/FolderTreeView.h"
#include "shell/ImportFolderPromptDlg.h"
#include "shell/ThumbnailLoaderBridge.h"
#include "shell/ThumbnailModel.h"
#include "shell/ThumbnailView.h"
#include "viewing/PhotoPreviewFrame.h"
#include "viewing/SlideShowWindow.h"
#include "viewing/TransformWorker.h"
#include "widgets/AppIcons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QDockWidget>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace kestor {

namespace {

// Used both as the window title and as the title of every message sent through Tell.
const char kTitle[] = "Brackenly Web Album";
const char kProjectFilter[] = "Profile Files(*.kpj);;All Files(*)";

// Pictures named in the project file stay where they are; the file only
// remembers them, so it can live wherever the user keeps documents.
QString ProjectFolder() {
    // An empty answer, meaning the platform reports no documents folder, falls back to the home
    // folder.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return documents.isEmpty() ? QDir::homePath() : documents;
}

} // namespace

// doc_ is declared before worker_, so it is already built when the worker is given it. prompt_
// starts as ModalMessagePrompt() until SetMessagePrompt replaces it.
MainFrame::MainFrame(CKesConfig& config, AlbumHistory& history, QWidget* parent)
    : QMainWindow(parent), config_(config), history_(history),
      worker_(std::make_unique<TransformWorker>(doc_)), prompt_(ModalMessagePrompt()) {
    setObjectName("MainFrame");
    setWindowTitle(tr(kTitle));
    // The actions come first because the toolbar and menus fetch them through Action(), which
    // gives null for a command not yet made.
    BuildActions();
    BuildPanes();
    BuildSideBar();
    // BuildMenus runs after the toolbar because it finds the toolbar by its object name to borrow
    // its toggle action.
    BuildToolBar();
    BuildMenus();
    statusBar()->showMessage(tr("Ready"));
    ConnectPanes();
    // UpdateActions reaches into the album list, the thumbnails and every action, so it runs only
    // after all of them exist.
    UpdateActions();
    // Once the window is on screen: list the root folder, keys to the tree,
    // and welcome a user who wants the wizard at start.
    QTimer::singleShot(0, this, [this] {
        folderTree_->SelectRoot();
        folderTree_->setFocus();
        // The wizard is queued rather than called, so it opens from the event loop once this
        // callback has returned.
        if (config_.ShowWizard) QTimer::singleShot(0, this, &MainFrame::RunWizard);
    });
}

MainFrame::~MainFrame() {
    // ShutDownWorkers is guarded by shutDown_, so this does nothing more if closeEvent already ran
    // it.
    ShutDownWorkers();
    // The panes listen to the album project and use the document and the
    // worker, which are members and would go before the base class deletes
    // its children: the panes go first.
    delete takeCentralWidget();
    for (QDockWidget* dock : findChildren<QDockWidget*>(QString(), Qt::FindDirectChildrenOnly))
        delete dock;
    // The slide show was also built on doc_ and is a child of the window rather than of the dock,
    // so it is deleted here by hand.
    delete slideShow_;
}

AlbumActions MainFrame::PublishActions() {
    AlbumActions actions;
    actions.Prompt = prompt_;
    // The upload closure captures this and reads prompt_ only when it is called, so the returned
    // actions must not outlive the window.
    actions.Upload = [this](const std::string& folder) { UploadAlbum(this, folder, prompt_); };
    return actions;
}

QAction* MainFrame::MakeAction(MainCommand command, const QString& icon, const QString& text,
                               const QString& statusTip) {
    // An empty icon name, as for Refresh, gives a blank icon instead of a lookup. A second action
    // made for the same command would replace the first in actions_.
    auto* action = new QAction(icon.isEmpty() ? QIcon() : AppIcon(icon), text, this);
    action->setStatusTip(statusTip);
    actions_[command] = action;
    return action;
}

QAction* MainFrame::Action(MainCommand command) const {
    auto found = actions_.find(command);
    // Null for a command that BuildActions never made.
    return found == actions_.end() ? nullptr : found->second;
}

void MainFrame::BuildActions() {
    using C = MainCommand;
    QAction* folderTab =
        MakeAction(C::ShowFolderTab, "folder", tr("Folder"), tr("Show the folders"));
    QAction* imageTab = MakeAction(C::ShowImageTab, "image", tr("Image"), tr("Show the picture"));
    QAction* infoBar = MakeAction(C::ImageInfoBar, "property", tr("Property"),
                                  tr("Show or hide the Image Property bar"));
    infoBar->setToolTip(tr("Toggle Image Property Bar"));
    // Checkable so the button can show whether the info bar is up; UpdateActions sets the checked
    // state.
    infoBar->setCheckable(true);
    QAction* refresh = MakeAction(C::Refresh, "", tr("Refresh"), tr("Refresh folder"));
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    QAction* import = MakeAction(C::ImportFolder, "import", tr("Import"),
                                 tr("Import the selected folder into the album"));
    import->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    QAction* generate = MakeAction(C::GenerateAlbum, "album", tr("Album"), tr("Generate album"));
    generate->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    QAction* history =
        MakeAction(C::AlbumHistory, "history", tr("History"), tr("View album history"));
    history->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    QAction* save =
        MakeAction(C::SaveAlbum, "saveas", tr("&Save album"), tr("Save the album project"));
    save->setShortcut(QKeySequence::Save);
    QAction* load =
        MakeAction(C::LoadAlbum, "open", tr("&Load album"), tr("Load an album project"));
    load->setShortcut(QKeySequence::Open);
    QAction* wizard =
        MakeAction(C::Wizard, "wizard", tr("&Wizard ..."), tr("Make an album step by step"));
    QAction* help = MakeAction(C::Help, "help", tr("Help"), tr("Open the quick-start guide"));
    help->setShortcut(QKeySequence::HelpContents);
    MakeAction(C::About, "about", tr("&About Kestor..."),
               tr("Display program information, version number and copyright"));

    connect(folderTab, &QAction::triggered, this, [this] { SetActivePage(kFolderPage); });
    connect(imageTab, &QAction::triggered, this, [this] { SetActivePage(kImagePage); });
    connect(infoBar, &QAction::triggered, this, [this] {
        if (preview_) preview_->ToggleImageInfoBar();
        // UpdateActions then resets the checked state from what the preview now reports.
        UpdateActions();
    });
    connect(refresh, &QAction::triggered, this, &MainFrame::OnRefresh);
    connect(import, &QAction::triggered, this,
            [this] { ImportWithConfirmation(folderTree_->SelectedPath()); });
    connect(generate, &QAction::triggered, this, &MainFrame::GenerateAlbum);
    connect(Action(C::AlbumHistory), &QAction::triggered, this, &MainFrame::OnHistory);
    connect(save, &QAction::triggered, this, &MainFrame::OnSaveAlbumCommand);
    connect(load, &QAction::triggered, this, &MainFrame::OnLoadAlbumCommand);
    connect(wizard, &QAction::triggered, this, &MainFrame::RunWizard);
    connect(help, &QAction::triggered, this, &MainFrame::OnHelp);
    connect(Action(C::About), &QAction::triggered, this, &MainFrame::OnAbout);
}

void MainFrame::BuildMenus() {
    using C = MainCommand;
    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->addAction(Action(C::SaveAlbum));
    file->addAction(Action(C::LoadAlbum));
    file->addAction(Action(C::Wizard));
    file->addSeparator();
    file->addAction(Action(C::ImportFolder));
    file->addAction(Action(C::GenerateAlbum));
    file->addAction(Action(C::AlbumHistory));
    file->addSeparator();
    // Exit goes through close(), so the generating_ check in closeEvent applies to it as well.
    QAction* exit = file->addAction(tr("E&xit"), this, &QWidget::close);
    exit->setShortcut(QKeySequence::Quit);
    exit->setStatusTip(tr("Quit the application"));

    QMenu* view = menuBar()->addMenu(tr("&View"));
    // findChild finds the toolbar only because BuildToolBar has already named it "MainToolBar".
    QAction* toolBar = findChild<QToolBar*>("MainToolBar")->toggleViewAction();
    toolBar->setText(tr("&Toolbar"));
    view->addAction(toolBar);
    QAction* statusBarToggle = view->addAction(tr("&Status Bar"));
    statusBarToggle->setCheckable(true);
    // It starts checked because the status bar starts out shown.
    statusBarToggle->setChecked(true);
    connect(statusBarToggle, &QAction::toggled, statusBar(), &QWidget::setVisible);
    view->addSeparator();
    view->addAction(Action(C::ShowFolderTab));
    view->addAction(Action(C::ShowImageTab));
    view->addAction(Action(C::Refresh));
    QAction* infoBar = Action(C::ImageInfoBar);
    view->addAction(infoBar);

    QMenu* help = menuBar()->addMenu(tr("&Help"));
    help->addAction(Action(C::Help));
    help->addAction(Action(C::About));
}

void MainFrame::BuildToolBar() {
    using C = MainCommand;
    auto* toolBar = new QToolBar(tr("Toolbar"), this);
    toolBar->setObjectName("MainToolBar");
    toolBar->setAllowedAreas(Qt::TopToolBarArea);
    // Kept fixed at the top and unmovable, so the window layout cannot drift.
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar->setIconSize(QSize(20, 20));
    // Refresh, Save, Load, Wizard and About appear only in the menus.
    for (C command : {C::ShowFolderTab, C::ShowImageTab, C::ImageInfoBar, C::ImportFolder,
                      C::GenerateAlbum, C::AlbumHistory, C::Help})
        toolBar->addAction(Action(command));
    addToolBar(Qt::TopToolBarArea, toolBar);
}

void MainFrame::BuildPanes() {
    thumbnailLoader_ = new ThumbnailLoaderBridge(this);
    // The loader gets the screen's pixel ratio so thumbnails are made at device resolution. doc_
    // is then attached to it, so changing the folder drives the loads.
    thumbnailLoader_->CreateLoader(devicePixelRatioF());
    doc_.AttachLoader(&thumbnailLoader_->Loader());
    thumbnailModel_ = new ThumbnailModel(this);
    thumbnailModel_->SetDevicePixelRatio(devicePixelRatioF());
    thumbnails_ = new ThumbnailView(thumbnailModel_, this);
    // The album list shares project_ with the album tree, so both show the same album.
    albumList_ = new AlbumListFrame(project_, this);

    panes_ = new QSplitter(Qt::Vertical, this);
    panes_->setObjectName("Panes");
    panes_->addWidget(thumbnails_);
    panes_->addWidget(albumList_);
    // The split starts at 300:200, and the stretch factors 3:2 keep that ratio when the window is
    // resized.
    panes_->setSizes({300, 200});
    panes_->setStretchFactor(0, 3);
    panes_->setStretchFactor(1, 2);
    panes_->setChildrenCollapsible(false);
    setCentralWidget(panes_);
}

void MainFrame::BuildSideBar() {
    auto* side = new QDockWidget(this);
    side->setObjectName("wnd");
    side->setWindowTitle(tr("Folders and picture"));
    side->setTitleBarWidget(new QWidget(side)); // pages switch by command, not by tabs
    // Movable only: the side bar cannot be closed or floated away.
    side->setFeatures(QDockWidget::DockWidgetMovable);
    side->setAllowedAreas(Qt::AllDockWidgetAreas);

    folderTree_ = new FolderTreeView(side);
    albumTree_ = new AlbumTreeBar(project_, side);
    // Hidden until AfterAlbumReplaced finds an album root with children.
    albumTree_->hide();
    auto* folderPage = new QSplitter(Qt::Vertical, side);
    folderPage->setObjectName("FolderPage");
    folderPage->addWidget(folderTree_);
    folderPage->addWidget(albumTree_);
    folderPage->setSizes({400, 200});
    folderPage->setChildrenCollapsible(false);

    slideShow_ = new SlideShowWindow(doc_, this);
    preview_ = new PhotoPreviewFrame(doc_, *worker_, side);
    // The preview is handed the slide show so it can open it.
    preview_->SetSlideShow(slideShow_);

    // The folder page is added first and the preview second. These indices must equal kFolderPage
    // and kImagePage, which SetActivePage uses directly as stack indices.
    sidePages_ = new QStackedWidget(side);
    sidePages_->addWidget(folderPage);
    sidePages_->addWidget(preview_);
    sidePages_->setMinimumWidth(240);
    side->setWidget(sidePages_);
    addDockWidget(Qt::LeftDockWidgetArea, side);
    // Gives the dock a starting width of 400 pixels.
    resizeDocks({side}, {400}, Qt::Horizontal);
}

void MainFrame::ConnectPanes() {
    connect(folderTree_, &FolderTreeView::FolderSelected, this, &MainFrame::OnFolderSelected);
    connect(folderTree_, &FolderTreeView::ImportRequested, this,
            &MainFrame::ImportWithConfirmation);
    // The bridge's loader signals go straight to the thumbnail model, not through this window.
    connect(thumbnailLoader_, &ThumbnailLoaderBridge::RowsInserted, thumbnailModel_,
            &ThumbnailModel::OnRowsInserted);
    connect(thumbnailLoader_, &ThumbnailLoaderBridge::ThumbnailReady, thumbnailModel_,
            &ThumbnailModel::OnThumbnailReady);
    connect(thumbnailLoader_, &ThumbnailLoaderBridge::LoadFinished, thumbnailModel_,
            &ThumbnailModel::OnLoadFinished);

    // Adding from the thumbnails is offered only while the album list shows a folder.
    thumbnails_->SetCanAdd([this] { return albumList_->Model()->CurrentFolder() != nullptr; });
    connect(thumbnails_, &ThumbnailView::SingleSelected, this, &MainFrame::OnThumbnailSelected);
    connect(thumbnails_, &ThumbnailView::AddRequested, this, &MainFrame::AddBrowsedImages);
    connect(thumbnails_, &ThumbnailView::SlideShowRequested, this, [this] {
        // A warning appears only when the slide show neither opened the folder nor was already
        // open.
        if (!slideShow_->OpenFolder() && !slideShow_->IsOpen())
            Tell(QMessageBox::Warning, tr("Failed to Create Vizevor Window)"));
    });
    // The preview re-checks its commands on every change of thumbnail selection.
    connect(thumbnails_->selectionModel(), &QItemSelectionModel::selectionChanged, preview_,
            &PhotoPreviewFrame::UpdateCommandStates);

    preview_->SetSelectionQuery([this] { return !thumbnails_->SelectedRows().empty(); });
    connect(preview_, &PhotoPreviewFrame::AddRequested, this,
            [this] { AddBrowsedImages(thumbnails_->SelectedRows()); });
    connect(preview_, &PhotoPreviewFrame::PictureSaved, this,
            [this](int index, const QImage& thumbnail) {
                // After the preview saves a picture, the thumbnail at that browsed index is
                // replaced.
                thumbnailModel_->ReplaceThumbnail(index, thumbnail);
            });

    connect(albumTree_, &AlbumTreeBar::FolderSelected, albumList_, &AlbumListFrame::ShowFolder);
    // The thumbnails re-check their actions because their Add rule depends on the folder the album
    // list shows.
    connect(albumTree_, &AlbumTreeBar::FolderSelected, thumbnails_, &ThumbnailView::UpdateActions);
    connect(albumList_, &AlbumListFrame::GenerateRequested, this, &MainFrame::GenerateAlbum);
    connect(albumList_, &AlbumListFrame::ImagesDropped, this, &MainFrame::AddBrowsedImages);
    connect(albumList_, &AlbumListFrame::RemoveAllConfirmed, this,
            [this] { ImportWithoutConfirmation(QString(), false); });
    connect(albumList_, &AlbumListFrame::FullScreenRequested, this, [this] {
        if (!slideShow_->OpenPaths(albumList_->RowPaths()) && !slideShow_->IsOpen())
            Tell(QMessageBox::Warning, tr("Failed to Create Vizevor Window)"));
    });
    // Any row change in the album list re-evaluates every command.
    auto update = [this] { UpdateActions(); };
    connect(albumList_->Model(), &QAbstractItemModel::modelReset, this, update);
    connect(albumList_->Model(), &QAbstractItemModel::rowsInserted, this, update);
    connect(albumList_->Model(), &QAbstractItemModel::rowsRemoved, this, update);
    // The first album: the empty one, selected once the window shows.
    albumTree_->SelectRootLater();
}

void MainFrame::SetMessagePrompt(MessagePrompt prompt) {
    // Panes built earlier get the new prompt here. PublishActions and Tell read prompt_ at the
    // moment of use.
    prompt_ = prompt;
    wizard_.reset(); // made again with the new prompt
    albumList_->SetPrompt(prompt);
    preview_->SetMessagePrompt(prompt);
    slideShow_->SetMessagePrompt(prompt);
}

void MainFrame::Tell(QMessageBox::Icon icon, const QString& text) {
    MessageRequest request;
    request.Icon = icon;
    request.Title = tr(kTitle);
    request.Text = text;
    prompt_(this, request);
}

int MainFrame::ActivePage() const {
    // Before the side bar exists, the folder page is reported.
    return sidePages_ ? sidePages_->currentIndex() : kFolderPage;
}

void MainFrame::SetActivePage(int page) {
    // Out-of-range pages and the page already shown are ignored, so focus moves and actions update
    // only on a real switch.
    if (page < 0 || page >= sidePages_->count() || page == ActivePage()) return;
    sidePages_->setCurrentIndex(page);
    sidePages_->currentWidget()->setFocus();
    UpdateActions();
}

MainFrameState MainFrame::CommandState() const {
    MainFrameState state;
    state.ActivePage = ActivePage();
    state.HistoryCount = history_.Records().size();
    state.Generating = generating_;
    return state;
}

void MainFrame::UpdateActions() {
    const MainFrameState state = CommandState();
    // Each action is enabled from the same CommandState snapshot. The Generate action is then
    // overridden below.
    for (const auto& [command, action] : actions_)
        action->setEnabled(MainCommandEnabled(command, state));
    // Generating is the album list's decision.
    Action(MainCommand::GenerateAlbum)
        ->setEnabled(
            AlbumListCommandEnabled(AlbumListCommand::GenerateAlbum, albumList_->CommandState()));
    // Shown pressed only where it can be pressed: a greyed, pressed button
    // reads as neither.
    QAction* infoBar = Action(MainCommand::ImageInfoBar);
    if (preview_) infoBar->setChecked(infoBar->isEnabled() && preview_->IsImageInfoBarVisible());
    // The panes update their own actions after the main ones.
    albumList_->UpdateActions();
    thumbnails_->UpdateActions();
}

void MainFrame::OnFolderSelected(const QString& path) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    {
        // doc_ changes its folder only while a Hold on worker_ is alive; the braces end the Hold
        // before the thumbnail load starts.
        TransformWorker::Hold hold(*worker_);
        doc_.SetFolder(path.toStdString());
    }
    // The model picks up whichever load the loader reports as current after SetFolder.
    thumbnailModel_->StartLoad(thumbnailLoader_->Loader().CurrentLoad());
    QApplication::restoreOverrideCursor();
    statusBar()->showMessage(
        tr("%n picture(s) in %1", nullptr, static_cast<int>(doc_.FileNames().size())).arg(path));
    if (preview_) preview_->PictureChanged(false);
}

void MainFrame::OnThumbnailSelected(int row) {
    SelectOutcome outcome;
    {
        TransformWorker::Hold hold(*worker_);
        outcome = doc_.SelectImage(row);
    }
    // If the selection did not change the shown picture, the page stays as it is.
    if (!outcome.Changed) return;
    SetActivePage(kImagePage);
    preview_->PictureChanged(outcome.InfoRead);
    // A file that would not decode still switches to the Image page; the failure is only noted in
    // the status bar.
    if (!outcome.Decoded)
        statusBar()->showMessage(tr("%1 could not be read as a picture")
                                     .arg(QString::fromStdString(doc_.SelectedPath())));
}

void MainFrame::AddBrowsedImages(const std::vector<size_t>& rows) {
    // Ignored while Album Setting or a generation run is open.
    if (rows.empty() || generating_) return;
    std::vector<std::string> names;
    std::vector<QPixmap> pixmaps;
    const std::vector<std::string>& files = doc_.FileNames();
    for (size_t row : rows) {
        // Rows past the folder's file list are skipped, so names and pixmaps stay paired. For
        // example, rows {0, 5} with 3 files add only file 0.
        if (row >= files.size()) continue;
        names.push_back(files[row]);
        pixmaps.push_back(thumbnailModel_->Thumbnail(static_cast<int>(row)));
    }
    // When the album list refuses the images, there is no message and no action update.
    if (!albumList_->Model()->AddImages(doc_.CurrentFolder(), names, pixmaps)) return;
    statusBar()->showMessage(
        tr("%n photo(s) added to the album", nullptr, static_cast<int>(names.size())));
    UpdateActions();
}

void MainFrame::ImportWithConfirmation(const QString& folder) {
    if (folder.isEmpty() || generating_) return;
    // The folder gets a trailing separator before it is shown in the prompt and imported.
    const QString path = QString::fromStdString(EnsureTrailingSeparator(folder.toStdString()));
    ImportFolderPromptDlg prompt(path, this);
    if (prompt.exec() != QDialog::Accepted) return;
    ImportWithoutConfirmation(path, prompt.IncludeSubfolders());
}

void MainFrame::ImportWithoutConfirmation(const QString& folder, bool includeSubfolders) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    project_.ImportFolder(folder.toStdString(), includeSubfolders);
    // The imported album matches no project file, so the remembered file name is dropped.
    projectFile_.clear();
    QApplication::restoreOverrideCursor();
    AfterAlbumReplaced();
    // An empty folder means the empty album, which gets no count message.
    if (!folder.isEmpty())
        statusBar()->showMessage(
            tr("%n photo(s) imported", nullptr, static_cast<int>(project_.AlbumImageCount())));
}

void MainFrame::AfterAlbumReplaced() {
    const AlbumProject::Node* root = project_.RootNode();
    // The album counts as present only when the root exists and has at least one child; otherwise
    // the album tree is hidden.
    const bool present = root && root->ChildCount() > 0;
    albumTree_->setVisible(present);
    albumList_->SetAlbumPresent(present);
    // The new tree selects (and so shows) its root by itself.
    UpdateActions();
}

bool MainFrame::LoadAlbum(const QString& path) {
    // Cleared first so a failed load leaves no file name behind. The panes are refreshed on
    // failure too.
    projectFile_.clear();
    if (Status loaded = LoadProject(project_, path.toStdString()); !loaded) {
        AfterAlbumReplaced();
        Tell(QMessageBox::Warning,
             tr("The album project %1 could not be read: %2")
                 .arg(QDir::toNativeSeparators(path), QString::fromStdString(loaded.Text())));
        return false;
    }
    // Remembered only on success; generation's clean check reads it.
    projectFile_ = path.toStdString();
    AfterAlbumReplaced();
    statusBar()->showMessage(tr("Album project %1 loaded").arg(path));
    return true;
}

bool MainFrame::SaveAlbum(const QString& path) {
    if (!SaveProject(project_, path.toStdString())) {
        Tell(QMessageBox::Warning, tr("The album project could not be written to %1.")
                                       .arg(QDir::toNativeSeparators(path)));
        return false;
    }
    // A failed save leaves projectFile_ as it was.
    projectFile_ = path.toStdString();
    statusBar()->showMessage(tr("Album project saved to %1").arg(path));
    return true;
}

void MainFrame::OnLoadAlbumCommand() {
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Load album"), QDir(ProjectFolder()).filePath("kestor.kpj"), tr(kProjectFilter));
    if (!path.isEmpty()) LoadAlbum(path);
}

void MainFrame::OnSaveAlbumCommand() {
    QFileDialog dialog(this, tr("Save album"), ProjectFolder(), tr(kProjectFilter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets .kpj.
    dialog.setDefaultSuffix("kpj");
    dialog.selectFile("kestor.kpj");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    SaveAlbum(dialog.selectedFiles().front());
}

void MainFrame::GenerateAlbum() {
    // The same album-list rule that enables the Generate action is checked again here, since this
    // slot is also reached from the album list and the wizard.
    if (generating_ ||
        !AlbumListCommandEnabled(AlbumListCommand::GenerateAlbum, albumList_->CommandState()))
        return;
    generating_ = true; // a second click while the settings are open starts nothing
    UpdateActions();
    AlbumSettingDialog settings(config_, this);
    settings.SetMessagePrompt(prompt_);
    settings.SetCleanRefusalCheck([this](const std::string& folder) {
        // The dialog's clean-refusal question is answered from the album, the template path and
        // the current project file.
        return AlbumCleanRefusal(project_, folder, config_.TemplatePath, projectFile_);
    });
    if (settings.exec() == QDialog::Accepted) {
        albumList_->SetGenerating(true);
        // The run happens inside this call, so generating_ stays set for its whole length.
        RunPreparedGeneration(this, project_, config_, history_, PublishActions());
    }
    // Reset whether the dialog was accepted or cancelled, and GenerationEnded is emitted either
    // way.
    generating_ = false;
    albumList_->SetGenerating(false);
    UpdateActions();
    Q_EMIT GenerationEnded();
}

void MainFrame::RunWizard() {
    if (generating_) return;
    // The wizard is kept between runs and rebuilt only after SetMessagePrompt drops it.
    if (!wizard_) {
        AlbumWizardServices services = AlbumWizardFlow::DefaultServices();
        services.ImportFolder = [this](const QString& folder, bool includeSubfolders) {
            ImportWithoutConfirmation(folder, includeSubfolders);
            // The wizard is told how many images the import produced.
            return project_.AlbumImageCount();
        };
        services.GenerateAlbum = [this] {
            // The album's root is selected once the window has repainted.
            QCoreApplication::processEvents();
            GenerateAlbum();
        };
        services.Prompt = prompt_;
        wizard_ = std::make_unique<AlbumWizardFlow>(config_, this, std::move(services));
    }
    wizard_->Run();
}

void MainFrame::OnRefresh() {
    // Refresh works only on the Folder page.
    if (ActivePage() != kFolderPage) return;
    folderTree_->Rebuild();
    // The root is selected again from the event loop, after the rebuild has finished.
    QTimer::singleShot(0, this, [this] { folderTree_->SelectRoot(); });
}

void MainFrame::OnHelp() {
    const QString page = QString::fromStdString(ProgramFolder()) + "help/quickstart.htm";
    // A missing guide and a failed open both give the same warning.
    if (!QFileInfo::exists(page) || !QDesktopServices::openUrl(QUrl::fromLocalFile(page)))
        Tell(QMessageBox::Warning, tr("The quick-start guide %1 could not be opened.").arg(page));
}

void MainFrame::OnAbout() {
    AboutDialog about(this);
    about.exec();
}

void MainFrame::OnHistory() {
    AlbumHistoryDialog dialog(history_, config_.AlbumTitle, PublishActions(), this);
    dialog.exec();
    UpdateActions(); // records may have gone
}

void MainFrame::ShutDownWorkers() {
    // Runs once; the destructor calls it again after closeEvent.
    if (shutDown_) return;
    shutDown_ = true;
    // The loaders first (they reach into the panes), then the worker, then
    // the album that the album list shows.
    thumbnailLoader_->Loader().Stop();
    worker_->Stop();
    project_.ClearTree();
}

void MainFrame::closeEvent(QCloseEvent* event) {
    // Closing is refused while generating_ is set, because the run is still inside GenerateAlbum.
    if (generating_) {
        event->ignore();
        return;
    }
    if (slideShow_) slideShow_->close();
    ShutDownWorkers();
    QMainWindow::closeEvent(event);
}

} // namespace kestor
