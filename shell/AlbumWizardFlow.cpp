/*
 * Drives the album wizard as a chain of modal dialogs built by replaceable factories: welcome
 * page, folder chooser, import, then the generate page. A scoped flag marks the run so that a
 * nested Run returns at once. Short bursts of event processing between dialogs let the owner
 * repaint. Choosing a folder with no photos asks whether to choose again, and Back on the generate
 * page also loops to the chooser. Missing services are filled in once, at construction.
 */
#include "shell/AlbumWizardFlow.h"

#include "shell/WizardAlbumBegin.h"
#include "shell/WizardAlbumGenerate.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace kestor {

namespace {

// Lets the owner repaint what the closed dialog covered before the next one
// opens. User input waits, so no command can start a second wizard meanwhile.
void LetOwnerRepaint() {
    constexpr int kMaxMilliseconds = 50;
    // Processes pending events for up to 50 ms; with user input excluded, no click or key can
    // start a nested Run during the pause.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, kMaxMilliseconds);
}

// Clears a flag when the scope ends, however it ends.
class RunningFlag {
public:
    // Sets the flag on construction; the destructor clears it on every way out of the scope,
    // including exceptions.
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    // Non-copyable: a copy would clear the flag when it, rather than the original, went out of
    // scope.
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

// The services left out taken from the defaults, so a caller (or a test)
// names only what it changes. The Pictures folder stays as given: empty
// means unknown.
AlbumWizardServices Completed(AlbumWizardServices services) {
    const AlbumWizardServices defaults = AlbumWizardFlow::DefaultServices();
    if (!services.ImportFolder)
        services.ImportFolder = [](const QString&, bool) { return size_t{0}; };
    if (!services.GenerateAlbum) services.GenerateAlbum = [] {};
    if (!services.MakeBeginPage) services.MakeBeginPage = defaults.MakeBeginPage;
    if (!services.MakeFolderChooser) services.MakeFolderChooser = defaults.MakeFolderChooser;
    if (!services.MakeGeneratePage) services.MakeGeneratePage = defaults.MakeGeneratePage;
    if (!services.Prompt) services.Prompt = defaults.Prompt;
    return services;
}

} // namespace

AlbumWizardServices AlbumWizardFlow::DefaultServices() {
    AlbumWizardServices services;
    services.PicturesFolder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    services.MakeBeginPage = [](QWidget* owner, CKesConfig& config) {
        return std::make_unique<CWizardAlbumBegin>(config, owner);
    };
    services.MakeFolderChooser = [](QWidget* owner, const QString& initialFolder) {
        return std::make_unique<CSelectFolderDialog>(true, initialFolder, PictureFileType(), owner);
    };
    services.MakeGeneratePage = [](QWidget* owner) {
        return std::make_unique<CWizardAlbumGenerate>(owner);
    };
    services.Prompt = ModalMessagePrompt();
    return services;
}

FolderFileType AlbumWizardFlow::PictureFileType() {
    return {QCoreApplication::translate("AlbumWizardFlow",
                                        "All picture files(*.bmp;*.jpg;*.tif;gif;...)"),
            {"*.bmp", "*.gif", "*.jpg", "*.jpeg", "*.tif", "*.tiff", "*.wmf"}};
}

AlbumWizardFlow::AlbumWizardFlow(CKesConfig& config, QWidget* owner, AlbumWizardServices services)
    : config_(config), owner_(owner), services_(Completed(std::move(services))) {}

AlbumWizardFlow::Ending AlbumWizardFlow::Run() {
    // Returning before a RunningFlag is built matters: a second guard would clear the flag when
    // the nested call ended while the outer run still goes on.
    if (running_) return Ending::AlreadyRunning;
    RunningFlag running(running_);
    if (!RunWelcomePage()) return Ending::Cancelled;
    return RunFolderSteps();
}

bool AlbumWizardFlow::RunWelcomePage() {
    std::unique_ptr<CWizardAlbumBegin> page = services_.MakeBeginPage(owner_, config_);
    return page->exec() == QDialog::Accepted;
}

// The chooser, the import and the second page, again after "< Back" and
// after the no-photo question is answered with OK.
AlbumWizardFlow::Ending AlbumWizardFlow::RunFolderSteps() {
    // Each pass starts at the chooser; continue goes back to it after Back or an OK to the
    // no-photo question, and every other outcome returns.
    for (;;) {
        // Lets the owner repaint the area the previous dialog covered before the chooser opens.
        LetOwnerRepaint();
        Choice choice;
        // Cancelling the chooser ends the whole wizard, not just this pass.
        if (!ChooseFolder(choice)) return Ending::Cancelled;
        if (!ImportedPhotos(choice)) {
            if (AskForOtherFolder()) continue;
            return Ending::Cancelled;
        }
        LetOwnerRepaint();
        const int page = RunGeneratePage();
        // Back is checked before Next, so any other result, such as a plain reject, counts as
        // cancelled.
        if (page == CWizardAlbumGenerate::Back) continue;
        if (page != CWizardAlbumGenerate::Next) return Ending::Cancelled;
        // Generation runs only after Next, and so only after an import that found at least one
        // photo.
        services_.GenerateAlbum();
        return Ending::Generated;
    }
}

bool AlbumWizardFlow::ChooseFolder(Choice& choice) {
    std::unique_ptr<CSelectFolderDialog> chooser =
        services_.MakeFolderChooser(owner_, services_.PicturesFolder);
    // The chooser's own messages go through the same Prompt service, so scripted runs can answer
    // them too.
    chooser->SetMessagePrompt(services_.Prompt);
    if (chooser->exec() != QDialog::Accepted) return false;
    choice.Folder = chooser->ChosenFolder();
    choice.IncludeSubfolders = chooser->IncludeSubfolders();
    return true;
}

bool AlbumWizardFlow::ImportedPhotos(const Choice& choice) {
    // An accepted chooser with an empty folder counts as a folder without photos, and the importer
    // is not called.
    if (choice.Folder.isEmpty()) return false;
    return services_.ImportFolder(choice.Folder, choice.IncludeSubfolders) > 0;
}

bool AlbumWizardFlow::AskForOtherFolder() {
    MessageRequest question;
    question.Icon = QMessageBox::Warning;
    question.Title = QCoreApplication::translate("AlbumWizardFlow", "Brackenly Web Album");
    question.Text = QCoreApplication::translate(
        "AlbumWizardFlow", "The selected folder or it's subfolder does not have any photo "
                           "files,\ndo you want to select other folder?");
    // OK returns to the chooser; Cancel, or closing the box with any other result, ends the
    // wizard.
    question.Buttons = QMessageBox::Ok | QMessageBox::Cancel;
    return services_.Prompt(owner_, question) == QMessageBox::Ok;
}

int AlbumWizardFlow::RunGeneratePage() {
    std::unique_ptr<CWizardAlbumGenerate> page = services_.MakeGeneratePage(owner_);
    // The exec result is passed on unchanged for RunFolderSteps to compare with Back and Next.
    return page->exec();
}

} // namespace kestor
