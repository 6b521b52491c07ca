// Pictures of the wizard pages and the folder chooser for the documentation,
// written only when KESTOR_SCREENS_DIR names a folder (scripts/screenshots.sh
// sets it); otherwise the test is skipped. The chooser shows a folder made
// here, so the pictures come out the same on every machine.

#include "engine/KesConfig.h"
#include "shell/AlbumWizardFlow.h"
#include "shell/SelectFolderDialog.h"
#include "shell/WizardAlbumBegin.h"
#include "shell/WizardAlbumGenerate.h"

#include "tests/shell/WizardTestSupport.h"

#include <QListView>
#include <QTest>

using namespace kestor;

class WizardScreenshotsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void WritePictures();

private:
    static bool Save(QWidget& dialog, const QString& name);
};

bool WizardScreenshotsTest::Save(QWidget& dialog, const QString& name) {
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog)) return false;
    const QString folder = qEnvironmentVariable("KESTOR_SCREENS_DIR");
    return dialog.grab().save(QDir(folder).filePath(name));
}

void WizardScreenshotsTest::WritePictures() {
    if (qEnvironmentVariableIsEmpty("KESTOR_SCREENS_DIR")) QSKIP("KESTOR_SCREENS_DIR is not set");
    CKesConfig config;
    CWizardAlbumBegin welcome(config);
    QVERIFY(Save(welcome, "wizard-welcome.png"));
    CWizardAlbumGenerate page;
    QVERIFY(Save(page, "wizard-generate.png"));

    // A fixed place, so the path on show is the same in every run.
    QDir home(QDir::temp().filePath("kestor-screens"));
    home.removeRecursively();
    const QString pictures = wizard_test::MakeFolder(
        home.path(), "Pictures",
        {"Beach/x.jpg", "Birthday/x.jpg", "Garden/x.jpg", "IMG_0101.jpg", "IMG_0102.jpg",
         "IMG_0103.jpg", "IMG_0104.jpg", "IMG_0105.jpg", "IMG_0106.jpg", "notes.txt"});
    CSelectFolderDialog chooser(true, pictures, AlbumWizardFlow::PictureFileType());
    QVERIFY(QTest::qWaitFor([&] {
        QListView* list = chooser.FolderList();
        const QModelIndex folder = list->rootIndex();
        return list->model()->rowCount(folder) == 9 &&
               list->model()->index(0, 0, folder).data().toString() == "Beach";
    }));
    QVERIFY(Save(chooser, "wizard-folder.png"));
    home.removeRecursively();
}

QTEST_MAIN(WizardScreenshotsTest)
#include "WizardScreenshotsTest.moc"
