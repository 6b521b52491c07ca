#pragma once
// The album wizard from start to end: the welcome page, the folder chooser,
// the import of the chosen folder, the page that offers generation, and the
// question that sends the user back to the chooser when a folder held no
// photo. Every step is a modal dialog; between steps the owner window gets
// the chance to repaint. What the wizard needs of the program (importing,
// generating, the dialogs, the message boxes) is handed in, so each road
// through it can be run with scripted answers.

#include "shell/SelectFolderDialog.h"
#include "widgets/MessagePrompt.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

class QWidget;
struct CKesConfig;

namespace kestor {

class CWizardAlbumBegin;
class CWizardAlbumGenerate;

struct AlbumWizardServices {
    // Replaces the album by the photos of `folder` (ending with "/"), without
    // asking, and returns how many photos the album holds afterwards.
    std::function<size_t(const QString& folder, bool includeSubfolders)> ImportFolder;
    // Generates the album as the Generate album command does.
    std::function<void()> GenerateAlbum;
    // Where the folder chooser opens; empty when unknown (it then opens in
    // the home folder).
    QString PicturesFolder;
    std::function<std::unique_ptr<CWizardAlbumBegin>(QWidget* owner, CKesConfig& config)>
        MakeBeginPage;
    std::function<std::unique_ptr<CSelectFolderDialog>(QWidget* owner,
                                                       const QString& initialFolder)>
        MakeFolderChooser;
    std::function<std::unique_ptr<CWizardAlbumGenerate>(QWidget* owner)> MakeGeneratePage;
    MessagePrompt Prompt;
};

class AlbumWizardFlow {
public:
    // How the wizard ended.
    enum class Ending {
        Cancelled, // on a page, in the chooser or at the no-photo question
        Generated, // "Next >" on the second page: generation was run
        AlreadyRunning,
    };

    // The real pages and chooser, the modal message box and the user's
    // Pictures folder; ImportFolder and GenerateAlbum are the caller's.
    static AlbumWizardServices DefaultServices();
    // The pictures the chooser lists beside the folders.
    static FolderFileType PictureFileType();

    // `owner` parents every dialog; `config` holds the ShowWizard flag.
    // Services left empty are taken from DefaultServices(), except that an
    // import without ImportFolder finds no photo and PicturesFolder stays
    // as given.
    AlbumWizardFlow(CKesConfig& config, QWidget* owner, AlbumWizardServices services);

    // Runs the wizard to its end. A call while it runs (from an event handled
    // between steps) returns AlreadyRunning at once.
    Ending Run();
    bool IsRunning() const { return running_; }

private:
    struct Choice {
        QString Folder;
        bool IncludeSubfolders = true;
    };

    bool RunWelcomePage();
    Ending RunFolderSteps();
    bool ChooseFolder(Choice& choice);
    bool ImportedPhotos(const Choice& choice);
    bool AskForOtherFolder();
    int RunGeneratePage();

    CKesConfig& config_;
    QWidget* owner_;
    AlbumWizardServices services_;
    bool running_ = false;
};

} // namespace kestor
