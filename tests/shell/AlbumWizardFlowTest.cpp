// The album wizard's roads with the real pages and chooser, scripted by
// clicking their buttons, over a real album project and real folders: what
// the user is shown, in which order, what the album holds at each step and
// how the wizard ends.

#include "shell/AlbumWizardFlow.h"
#include "album/AlbumProject.h"
#include "engine/KesConfig.h"
#include "shell/SelectFolderDialog.h"
#include "shell/WizardAlbumBegin.h"
#include "shell/WizardAlbumGenerate.h"

#include "tests/shell/WizardTestSupport.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <utility>

using namespace kestor;

using namespace wizard_test;

namespace {

using Ending = AlbumWizardFlow::Ending;

// The folders a user can choose: "photos" (2), "other" (3), "empty" (none),
// "nested" (photos only in a sub-folder).
struct Folders {
    // Extensions count in any case: b.JPG counts, and d.gif and e.tif make "other" three photos.
    // The text files count for nothing, and "nested" has its only photo one level down.
    Folders() {
        MakeFolder(dir.path(), "photos", {"a.jpg", "b.JPG", "notes.txt"});
        MakeFolder(dir.path(), "other", {"c.jpg", "d.gif", "e.tif"});
        MakeFolder(dir.path(), "empty", {"notes.txt"});
        MakeFolder(dir.path(), "nested", {"inner/f.jpg"});
    }
    QTemporaryDir dir;
};

// One run of the wizard. Every dialog and message appends to Log:
//   "welcome", "chooser <photos in the album as it opens>",
//   "import <folder> <+subs|-subs>: <photos afterwards>", "message", "page",
//   "generate".
class WizardRun {
public:
    // Chooser answers: a folder name below the test folder, optionally with
    // " -subs" to clear "including sub-folder"; "cancel" cancels.
    QString Welcome = "next";
    // One answer is taken from the front each time a chooser is shown; once the list is empty,
    // every further chooser is cancelled.
    QStringList Choosers;
    // Consumed in the same way, one answer per second page shown; running out cancels.
    QStringList Pages; // "next", "back" or "cancel"
    // Supplies the answers to message boxes in order and records each request, so the tests can
    // check both.
    PromptLog Prompts;
    QStringList Log;
    CKesConfig Config;
    // The import callback fills this project and the log reads its count, so each logged number is
    // the album at that moment.
    AlbumProject Project;

    // Each call builds a new flow over the same Config and services. The services capture this
    // object, so it must outlive the run.
    Ending Run() {
        AlbumWizardFlow flow(Config, nullptr, Services());
        return flow.Run();
    }

private:
    AlbumWizardServices Services() {
        AlbumWizardServices services;
        // The chooser callback compares its initial folder with this one and logs "not in the
        // Pictures folder" when they differ. The expected logs have no such entry, so they prove
        // each chooser opens here.
        services.PicturesFolder = folders_.dir.path();
        services.ImportFolder = [this](const QString& folder, bool subfolders) {
            Project.ImportFolder(folder.toStdString(), subfolders);
            // Every expected log row spells the folder as "photos/" and so on, so these rows also
            // require the flow to hand over a path that ends in a slash.
            Log << QString("import %1 %2: %3")
                       .arg(QDir(folders_.dir.path()).relativeFilePath(folder) +
                            (folder.endsWith('/') ? "/" : " without its ending /"))
                       .arg(subfolders ? "+subs" : "-subs")
                       .arg(Project.AlbumImageCount());
            // The flow branches on this count: in the expected logs, 0 leads to "message" and any
            // other number leads to "page".
            return Project.AlbumImageCount();
        };
        services.GenerateAlbum = [this] { Log << "generate"; };
        services.MakeBeginPage = [this](QWidget* owner, CKesConfig& config) {
            return std::make_unique<Scripted<CWizardAlbumBegin>>(
                [this](CWizardAlbumBegin& page) {
                    Log << "welcome";
                    (Welcome == "next" ? page.NextButton() : page.CancelButton())->click();
                },
                config, owner);
        };
        services.MakeFolderChooser = [this](QWidget* owner, const QString& initialFolder) {
            return std::make_unique<Scripted<CSelectFolderDialog>>(
                [this, initialFolder](CSelectFolderDialog& chooser) {
                    // Logged before answering, so the count is the album as the chooser opens: 0
                    // the first time, 2 after going back from a "photos" import.
                    Log << QString("chooser %1").arg(Project.AlbumImageCount());
                    if (initialFolder != folders_.dir.path()) Log << "not in the Pictures folder";
                    AnswerChooser(chooser);
                },
                true, initialFolder, AlbumWizardFlow::PictureFileType(), owner);
        };
        services.MakeGeneratePage = [this](QWidget* owner) {
            return std::make_unique<Scripted<CWizardAlbumGenerate>>(
                [this](CWizardAlbumGenerate& page) {
                    Log << "page";
                    // When the page answers run out, the page cancels, so rows that list no pages
                    // still end.
                    const QString answer = Pages.isEmpty() ? "cancel" : Pages.takeFirst();
                    if (answer == "next") page.NextButton()->click();
                    if (answer == "back") page.BackButton()->click();
                    // An answer other than these three clicks nothing.
                    if (answer == "cancel") page.CancelButton()->click();
                },
                owner);
        };
        services.Prompt = [this](QWidget* parent, const MessageRequest& request) {
            // Logged as "message" whatever the answer, so each no-photo question appears in the
            // sequence.
            Log << "message";
            return Prompts.Prompt()(parent, request);
        };
        return services;
    }

    void AnswerChooser(CSelectFolderDialog& chooser) {
        const QString answer = Choosers.isEmpty() ? "cancel" : Choosers.takeFirst();
        if (answer == "cancel") {
            chooser.CancelButton()->click();
            return;
        }
        const QStringList words = answer.split(' ');
        // The first word names a folder under the test folder. The sub-folder box is ticked unless
        // "-subs" appears, so "nested -subs" selects "nested" with the box cleared.
        chooser.PathEdit()->setText(QDir(folders_.dir.path()).filePath(words.front()));
        chooser.SubfolderBox()->setChecked(!words.contains("-subs"));
        chooser.SelectButton()->click();
    }

    Folders folders_;
};

} // namespace

class AlbumWizardFlowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void Roads_data();
    void Roads();
    void NoPhotoQuestionIsTheWarningWithOkAndCancel();
    void ShowWizardBoxStoresTheFlagAtOnce_data();
    void ShowWizardBoxStoresTheFlagAtOnce();
    void RunWhileRunningDoesNothing();
    void PagesAnswerTheKeyboard();
    void EveryControlIsNamedForAssistiveTools();
};

void AlbumWizardFlowTest::Roads_data() {
    QTest::addColumn<QString>("welcome");
    QTest::addColumn<QStringList>("choosers");
    QTest::addColumn<QStringList>("pages");
    // Given to the message boxes in order; the Ok and Cancel values are stored as ints.
    QTest::addColumn<QList<int>>("answers"); // to the no-photo question
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("ending");
    QTest::addColumn<int>("photosAtEnd");

    // The enum values are stored as ints so they fit the int column and compare with the int
    // returned by Run.
    const int cancelled = int(Ending::Cancelled);
    const int generated = int(Ending::Generated);
    const int ok = QMessageBox::Ok;
    const int cancel = QMessageBox::Cancel;

    QTest::newRow("cancel on the welcome page")
        << "cancel" << QStringList{} << QStringList{} << QList<int>{} << QStringList{"welcome"}
        << cancelled << 0;
    QTest::newRow("cancel in the chooser")
        << "next" << QStringList{"cancel"} << QStringList{} << QList<int>{}
        << QStringList{"welcome", "chooser 0"} << cancelled << 0;
    QTest::newRow("next generates")
        << "next" << QStringList{"photos"} << QStringList{"next"} << QList<int>{}
        << QStringList{"welcome", "chooser 0", "import photos/ +subs: 2", "page", "generate"}
        << generated << 2;
    QTest::newRow("cancel on the second page keeps the album")
        << "next" << QStringList{"photos"} << QStringList{"cancel"} << QList<int>{}
        << QStringList{"welcome", "chooser 0", "import photos/ +subs: 2", "page"} << cancelled << 2;
    // Going back reopens the chooser with the first import still in the album ("chooser 2").
    // Importing "other" then leaves 3 photos, not 5, so an import replaces the album rather than
    // adding to it.
    QTest::newRow("back keeps the album until the next import replaces it")
        << "next" << QStringList{"photos", "other"} << QStringList{"back", "next"} << QList<int>{}
        << QStringList{"welcome", "chooser 0", "import photos/ +subs: 2",
                       "page",    "chooser 2", "import other/ +subs: 3",
                       "page",    "generate"}
        << generated << 3;
    QTest::newRow("back then cancel in the chooser keeps the album")
        << "next" << QStringList{"photos", "cancel"} << QStringList{"back"} << QList<int>{}
        << QStringList{"welcome", "chooser 0", "import photos/ +subs: 2", "page", "chooser 2"}
        << cancelled << 2;
    QTest::newRow("no photos, OK reopens the chooser")
        << "next" << QStringList{"empty", "photos"} << QStringList{"next"} << QList<int>{ok}
        << QStringList{"welcome", "chooser 0", "import empty/ +subs: 0",
                       "message", "chooser 0", "import photos/ +subs: 2",
                       "page",    "generate"}
        << generated << 2;
    // After the second question is cancelled, the third chooser answer "photos" is never used, and
    // the log ends at that message.
    QTest::newRow("no photos twice, then cancel ends without a further dialog")
        << "next" << QStringList{"empty", "empty", "photos"} << QStringList{"next"}
        << QList<int>{ok, cancel} << QStringList{"welcome", "chooser 0", "import empty/ +subs: 0",
                                                 "message", "chooser 0", "import empty/ +subs: 0",
                                                 "message"}
        << cancelled << 0;
    // With the box cleared, the only photo, in nested/inner, is missed and the question follows.
    // With it ticked (next row), that photo gives a count of 1.
    QTest::newRow("photos only in a sub-folder, box cleared")
        << "next" << QStringList{"nested -subs"} << QStringList{} << QList<int>{cancel}
        << QStringList{"welcome", "chooser 0", "import nested/ -subs: 0", "message"} << cancelled
        << 0;
    QTest::newRow("photos only in a sub-folder, box checked")
        << "next" << QStringList{"nested"} << QStringList{"cancel"} << QList<int>{}
        << QStringList{"welcome", "chooser 0", "import nested/ +subs: 1", "page"} << cancelled << 1;
}

void AlbumWizardFlowTest::Roads() {
    QFETCH(QString, welcome);
    QFETCH(QStringList, choosers);
    QFETCH(QStringList, pages);
    QFETCH(QList<int>, answers);
    QFETCH(QStringList, log);
    QFETCH(int, ending);
    QFETCH(int, photosAtEnd);

    WizardRun run;
    run.Welcome = welcome;
    run.Choosers = choosers;
    run.Pages = pages;
    for (int answer : answers)
        run.Prompts.Answers.push_back(static_cast<QMessageBox::StandardButton>(answer));

    // The ending, the whole dialog sequence and the final album size are all compared, so an
    // extra, missing or reordered dialog fails the row.
    QCOMPARE(int(run.Run()), ending);
    QCOMPARE(run.Log, log);
    QCOMPARE(int(run.Project.AlbumImageCount()), photosAtEnd);
}

void AlbumWizardFlowTest::NoPhotoQuestionIsTheWarningWithOkAndCancel() {
    WizardRun run;
    run.Choosers = {"empty"};
    // Cancel ends the run after the first question, so exactly one request is recorded.
    run.Prompts.Answers = {QMessageBox::Cancel};
    run.Run();
    QCOMPARE(run.Prompts.Requests.size(), size_t(1));
    const MessageRequest& question = run.Prompts.Requests.front();
    QCOMPARE(question.Title, QString("Brackenly Web Album"));
    QCOMPARE(question.Text, QString("The selected folder or it's subfolder does not have any "
                                    "photo files,\ndo you want to select other folder?"));
    QCOMPARE(question.Icon, QMessageBox::Warning);
    QCOMPARE(question.Buttons, QMessageBox::Ok | QMessageBox::Cancel);
}

void AlbumWizardFlowTest::ShowWizardBoxStoresTheFlagAtOnce_data() {
    QTest::addColumn<int>("stored");
    QTest::addColumn<bool>("next");
    QTest::newRow("set, cleared, then cancel") << 1 << false;
    QTest::newRow("set, cleared, then next") << 1 << true;
    QTest::newRow("clear, set, then cancel") << 0 << false;
}

void AlbumWizardFlowTest::ShowWizardBoxStoresTheFlagAtOnce() {
    QFETCH(int, stored);
    QFETCH(bool, next);
    CKesConfig config;
    // The flag is an int and the box shows it as checked for any nonzero value; the rows use only
    // 0 and 1, so 1 - stored is the toggled value.
    config.ShowWizard = stored;
    CWizardAlbumBegin page(config);
    QCOMPARE(page.ShowWizardBox()->isChecked(), stored != 0);

    page.ShowWizardBox()->click();
    // The click changes the configuration at once. The check after closing shows that Cancel does
    // not undo it.
    QCOMPARE(config.ShowWizard, 1 - stored);
    (next ? page.NextButton() : page.CancelButton())->click();
    QCOMPARE(page.result(), next ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QCOMPARE(config.ShowWizard, 1 - stored);
}

void AlbumWizardFlowTest::RunWhileRunningDoesNothing() {
    CKesConfig config;
    AlbumWizardServices services;
    AlbumWizardFlow* running = nullptr;
    Ending nested = Ending::Cancelled;
    int welcomes = 0;
    // Only the begin page is supplied. The nested Run happens while the outer run is showing its
    // welcome page.
    services.MakeBeginPage = [&](QWidget* owner, CKesConfig& pageConfig) {
        return std::make_unique<Scripted<CWizardAlbumBegin>>(
            [&](CWizardAlbumBegin& page) {
                ++welcomes;
                // A second Run on the same flow during the first must return AlreadyRunning
                // without showing another welcome page; welcomes staying at 1 confirms this.
                nested = running->Run();
                page.CancelButton()->click();
            },
            pageConfig, owner);
    };
    AlbumWizardFlow flow(config, nullptr, services);
    running = &flow;
    QCOMPARE(flow.Run(), Ending::Cancelled);
    QCOMPARE(nested, Ending::AlreadyRunning);
    QCOMPARE(welcomes, 1);
    // The running state is cleared once the outer run has returned.
    QVERIFY(!flow.IsRunning());
}

// Enter is "Next >" on both pages (which open with the focus on it), Escape
// is Cancel (0) on the second.
void AlbumWizardFlowTest::PagesAnswerTheKeyboard() {
    CKesConfig config;
    CWizardAlbumBegin welcome(config);
    welcome.show();
    QCOMPARE(welcome.focusWidget(), welcome.NextButton());
    QTest::keyClick(welcome.ShowWizardBox(), Qt::Key_Return);
    QCOMPARE(welcome.result(), int(QDialog::Accepted));
    // Enter on the box presses "Next >"; it does not toggle the box.
    QCOMPARE(config.ShowWizard, 1);

    for (auto [key, expected] : {std::pair{Qt::Key_Return, int(CWizardAlbumGenerate::Next)},
                                 std::pair{Qt::Key_Escape, int(CWizardAlbumGenerate::Cancel)}}) {
        CWizardAlbumGenerate page;
        // The result starts at -1 so that a key that did nothing cannot pass as an expected
        // result.
        page.setResult(-1);
        page.show();
        QCOMPARE(page.focusWidget(), page.NextButton());
        QTest::keyClick(page.focusWidget(), key);
        QCOMPARE(page.result(), expected);
    }
    CWizardAlbumGenerate page;
    page.show();
    // Back is checked apart from the loop: Space on the button itself gives the Back result.
    QTest::keyClick(page.BackButton(), Qt::Key_Space);
    QCOMPARE(page.result(), int(CWizardAlbumGenerate::Back));
}

void AlbumWizardFlowTest::EveryControlIsNamedForAssistiveTools() {
    CKesConfig config;
    CWizardAlbumBegin welcome(config);
    CWizardAlbumGenerate page;
    CSelectFolderDialog chooser(true, QDir::tempPath(), AlbumWizardFlow::PictureFileType());
    for (QWidget* dialog : std::initializer_list<QWidget*>{&welcome, &page, &chooser}) {
        for (QWidget* control : dialog->findChildren<QWidget*>()) {
            // Controls that never take focus, or that are hidden in the dialog, need no name.
            if (control->focusPolicy() == Qt::NoFocus || !control->isVisibleTo(dialog)) continue;
            if (control->parentWidget() != dialog) continue; // parts of a control
            // On failure, the message gives the dialog's title and the class of the unnamed
            // control.
            QVERIFY2(!control->accessibleName().isEmpty(),
                     qPrintable(dialog->windowTitle() + ": " + control->metaObject()->className()));
        }
    }
}

QTEST_MAIN(AlbumWizardFlowTest)
#include "AlbumWizardFlowTest.moc"
