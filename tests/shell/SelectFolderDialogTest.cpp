// The folder chooser's rules as the user meets them: what "Select" makes of
// the typed text, the messages it shows and when it stays open, the box that
// starts checked, what the list shows, and the keys.

#include "shell/SelectFolderDialog.h"
#include "shell/AlbumWizardFlow.h"

#include "tests/shell/WizardTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace kestor;

using namespace wizard_test;

namespace {

// Reads the display text of each row directly under the list's root, so it holds only the entries
// of the folder shown and not those of its subfolders; a set is used so the model's sort order
// does not matter.
QSet<QString> ListedNames(const QListView& list) {
    QSet<QString> names;
    const QModelIndex root = list.rootIndex();
    for (int row = 0; row < list.model()->rowCount(root); ++row)
        names.insert(list.model()->index(row, 0, root).data().toString());
    return names;
}

// The file system model fills in the background, so this polls for up to 10 seconds until the
// listing is exactly the expected set. An extra entry fails it as surely as a missing one, and it
// returns false on timeout.
bool WaitForListing(const QListView& list, const QSet<QString>& names) {
    return QTest::qWaitFor([&] { return ListedNames(list) == names; }, 10000);
}

} // namespace

class SelectFolderDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void SelectAppliesTheRules_data();
    void SelectAppliesTheRules();
    void SubfolderBoxStartsCheckedAndIsReported();
    void PathEditFollowsTheFolderShown();
    void ListShowsFoldersAndTheFilesOfTheType_data();
    void ListShowsFoldersAndTheFilesOfTheType();
    void KeysSelectOpenAndCancel();

private:
    // Replacing this in init destroys the previous QTemporaryDir, which by default removes its
    // folder, so no test sees another's files.
    std::unique_ptr<QTemporaryDir> dir_;
    // The real path that each "@" in the data rows is replaced with.
    QString root_;
};

// Qt Test calls init before each test function and before each data row, so every row starts with
// a fresh tree; "@/New/Deeper" created by one row is gone for the next.
void SelectFolderDialogTest::init() {
    dir_ = std::make_unique<QTemporaryDir>();
    root_ = dir_->path();
    // Pics mixes letter case and file types and holds the subfolder Trip, which the listing and
    // relative-path rows rely on.
    MakeFolder(root_, "Pics", {"a.jpg", "B.JPG", "c.wmf", "notes.txt", "Trip/d.jpg"});
    // A plain file at the root, so any path under it cannot be created as a folder.
    MakeFolder(root_, ".", {"plain-file"});
}

// Typed text ("@" is the test folder) with the answer to the create question
// and what comes of it: the chosen folder, or the messages while the dialog
// stays open; "created" tells whether the folder exists afterwards.
void SelectFolderDialogTest::SelectAppliesTheRules_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("created");

    // The question shows the path without its trailing slash: typed "@/New/Deeper/" is asked about
    // as "@/New/Deeper" followed by this text.
    const QString ask = "\n\nThis path does not exist. Do you want to create it?";
    const int yes = QMessageBox::Yes;
    const int no = QMessageBox::No;
    QTest::newRow("existing folder") << "@/Pics" << yes << "@/Pics/" << QStringList{} << true;
    QTest::newRow("trailing slash, same folder")
        << "@/Pics/" << yes << "@/Pics/" << QStringList{} << true;
    // With nothing typed, Select takes the folder shown and adds the trailing slash, the same as
    // typing it.
    QTest::newRow("empty text takes the folder shown")
        << "" << yes << "@/Pics/" << QStringList{} << true;
    QTest::newRow("relative to the folder shown")
        << "Trip" << yes << "@/Pics/Trip/" << QStringList{} << true;
    // Rejected before any question is asked, so the only message is the error and nothing is
    // chosen.
    QTest::newRow("network path") << "//server/share" << yes << "" << QStringList{"Invalid Folder"}
                                  << false;
    QTest::newRow("doubled slash inside")
        << "@/Pics//Trip" << yes << "" << QStringList{"Invalid Folder"} << false;
    QTest::newRow("missing folder created with its parents")
        << "@/New/Deeper/" << yes << "@/New/Deeper/" << QStringList{"@/New/Deeper" + ask} << true;
    // Answering No still accepts the path as typed, so "created" is false: the chosen folder is
    // not a directory afterwards.
    QTest::newRow("missing folder not created, taken as it is")
        << "@/Gone" << no << "@/Gone/" << QStringList{"@/Gone" + ask} << false;
    // Yes is answered but creation fails, so the question is followed by an error and the dialog
    // stays open.
    QTest::newRow("folder that cannot be created")
        << "@/plain-file/sub" << yes << ""
        << QStringList{"@/plain-file/sub" + ask, "Could not create folder:\n@/plain-file/sub"}
        << false;
}

void SelectFolderDialogTest::SelectAppliesTheRules() {
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, chosen);
    QFETCH(QStringList, messages);
    QFETCH(bool, created);
    typed.replace('@', root_);
    chosen.replace('@', root_);
    messages.replaceInStrings("@", root_);

    PromptLog prompts;
    // The prompt answers the create question with this single scripted button.
    prompts.Answers = {static_cast<QMessageBox::StandardButton>(answer)};
    CSelectFolderDialog chooser(true, root_ + "/Pics", AlbumWizardFlow::PictureFileType());
    chooser.SetMessagePrompt(prompts.Prompt());
    // -1 is neither Accepted (1) nor Rejected (0), so a result still at -1 after the click proves
    // the dialog stayed open.
    chooser.setResult(-1);
    chooser.PathEdit()->setText(typed);
    // Select runs its checks during the click, and the replaced prompt records each message
    // instead of showing a box.
    chooser.SelectButton()->click();

    QStringList shown;
    for (const MessageRequest& request : prompts.Requests) {
        shown << request.Text;
        // Every message, error or question, carries the same window title.
        QCOMPARE(request.Title, QString("Brackenly Web Album"));
    }
    QCOMPARE(shown, messages);
    QCOMPARE(chooser.ChosenFolder(), chosen);
    QCOMPARE(chooser.result(), chosen.isEmpty() ? -1 : int(QDialog::Accepted));
    // This is checked only when a folder is chosen; for "Gone" the folder is chosen yet isDir is
    // false.
    if (!chosen.isEmpty()) QCOMPARE(QFileInfo(chosen).isDir(), created);
    if (messages.value(0) == "Invalid Folder")
        QCOMPARE(prompts.Requests.front().Icon, QMessageBox::Critical);
    if (messages.value(0).endsWith("create it?")) {
        QCOMPARE(prompts.Requests.front().Icon, QMessageBox::Question);
        QCOMPARE(prompts.Requests.front().Buttons, QMessageBox::Yes | QMessageBox::No);
    }
}

void SelectFolderDialogTest::SubfolderBoxStartsCheckedAndIsReported() {
    for (bool include : {false, true}) {
        // No files are shown and no type is given; Select with nothing typed accepts the folder
        // shown.
        CSelectFolderDialog chooser(false, root_, {});
        // The box starts checked on each new dialog, whatever the previous dialog left.
        QVERIFY(chooser.SubfolderBox()->isChecked());
        chooser.SubfolderBox()->setChecked(include);
        chooser.SelectButton()->click();
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.IncludeSubfolders(), include);
    }
}

void SelectFolderDialogTest::PathEditFollowsTheFolderShown() {
    // The trailing slash in the starting folder is dropped from the edit's text.
    CSelectFolderDialog chooser(true, root_ + "/Pics/", AlbumWizardFlow::PictureFileType());
    QCOMPARE(chooser.PathEdit()->text(), root_ + "/Pics");
    QCOMPARE(chooser.windowTitle(),
             QString("Click 'Select' button to import photos from this folder"));

    // Showing another folder rewrites the edit, so a plain Select then takes that folder.
    chooser.ShowFolder(root_ + "/Pics/Trip");
    QCOMPARE(chooser.PathEdit()->text(), root_ + "/Pics/Trip");
    chooser.SelectButton()->click();
    QCOMPARE(chooser.ChosenFolder(), root_ + "/Pics/Trip/");

    // An empty or a missing starting folder both fall back to the home folder.
    for (const QString& unknown : {QString(), root_ + "/missing"}) {
        CSelectFolderDialog fallback(true, unknown, {});
        QCOMPARE(fallback.PathEdit()->text(), QDir::homePath());
    }
}

void SelectFolderDialogTest::ListShowsFoldersAndTheFilesOfTheType_data() {
    QTest::addColumn<bool>("showFiles");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("pictures of the type")
        << true << true << QStringList{"Trip", "a.jpg", "B.JPG", "c.wmf"};
    QTest::newRow("every file") << true << false
                                << QStringList{"Trip", "a.jpg", "B.JPG", "c.wmf", "notes.txt"};
    // Without files shown, only the subfolder is listed, even though a type is given.
    QTest::newRow("folders only") << false << true << QStringList{"Trip"};
}

void SelectFolderDialogTest::ListShowsFoldersAndTheFilesOfTheType() {
    QFETCH(bool, showFiles);
    QFETCH(bool, typed);
    QFETCH(QStringList, listed);
    // An empty FolderFileType means no filter, so every file is listed.
    const FolderFileType type = typed ? AlbumWizardFlow::PictureFileType() : FolderFileType{};
    CSelectFolderDialog chooser(showFiles, root_ + "/Pics", type);
    // On failure, the message lists what the list actually showed.
    QVERIFY2(WaitForListing(*chooser.FolderList(), QSet<QString>(listed.begin(), listed.end())),
             qPrintable(QStringList(ListedNames(*chooser.FolderList()).values()).join(", ")));
    // isVisibleTo judges visibility relative to the dialog, which is never shown here. The type
    // box appears only when files are shown and a type is given.
    QCOMPARE(chooser.FileTypeBox()->isVisibleTo(&chooser), showFiles && typed);
    if (showFiles && typed)
        QCOMPARE(chooser.FileTypeBox()->currentText(),
                 QString("All picture files(*.bmp;*.jpg;*.tif;gif;...)"));
}

// Enter in the path edit is "Select"; Enter on a folder in the list opens it
// without selecting; Escape cancels.
void SelectFolderDialogTest::KeysSelectOpenAndCancel() {
    {
        CSelectFolderDialog chooser(true, root_ + "/Pics", {});
        chooser.show();
        chooser.PathEdit()->setText(root_ + "/Pics/Trip/");
        QTest::keyClick(chooser.PathEdit(), Qt::Key_Return);
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        QCOMPARE(chooser.ChosenFolder(), root_ + "/Pics/Trip/");
    }
    {
        CSelectFolderDialog chooser(true, root_ + "/Pics", {});
        chooser.show();
        QListView* list = chooser.FolderList();
        // The model index for Trip is looked up only after the listing has arrived.
        QVERIFY(WaitForListing(*list, {"Trip", "a.jpg", "B.JPG", "c.wmf", "notes.txt"}));
        // Relies on the list's model being the QFileSystemModel itself, so that a path can be
        // turned into an index.
        auto* model = static_cast<QFileSystemModel*>(list->model());
        list->setCurrentIndex(model->index(root_ + "/Pics/Trip"));
        // Reset to -1 so that a later -1 shows Enter on the list neither accepted nor rejected the
        // dialog.
        chooser.setResult(-1);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(chooser.result(), -1);
        QCOMPARE(chooser.CurrentFolder(), root_ + "/Pics/Trip");
        QCOMPARE(chooser.PathEdit()->text(), root_ + "/Pics/Trip");

        // Backspace in the list goes up one folder, from Trip back to Pics.
        QTest::keyClick(list, Qt::Key_Backspace);
        QCOMPARE(chooser.CurrentFolder(), root_ + "/Pics");
        // Escape rejects the dialog and leaves no chosen folder, even though folders were opened
        // before it.
        QTest::keyClick(chooser.PathEdit(), Qt::Key_Escape);
        QCOMPARE(chooser.result(), int(QDialog::Rejected));
        QVERIFY(chooser.ChosenFolder().isEmpty());
    }
}

QTEST_MAIN(SelectFolderDialogTest)
#include "SelectFolderDialogTest.moc"
