// The View Album dialog over a real album folder and a real history: what it
// shows, that every way of closing it records the album once, that its first
// four buttons leave it open, and that mailing packs a real archive on a
// worker thread and hands it to a stand-in for xdg-email.

#include "generation/ui/ViewAlbumDialog.h"

#include "widgets/AppIcons.h"

#include "tests/support/AlbumActionsRecorder.h"
#include "tests/support/MailClientStub.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <ctime>
#include <functional>
#include <memory>

using namespace kestor;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QPushButton* Button(const QDialog& dialog, const QString& name) {
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (button->accessibleName() == name) return button;
    return nullptr;
}

} // namespace

class ViewAlbumDialogTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir work_;
    std::unique_ptr<AlbumHistory> history_;
    AlbumActionsRecorder recorder_;

    QString Folder() const { return work_.path() + "/out/"; }

    std::unique_ptr<ViewAlbumDialog> MakeDialog(const std::string& title = "Trip",
                                                bool withUpload = true) {
        GeneratedAlbumInfo album;
        album.OutputFolder = Folder().toStdString();
        album.Title = title;
        album.PictureCount = 7;
        return std::make_unique<ViewAlbumDialog>(album, *history_, recorder_.Actions(withUpload));
    }

private Q_SLOTS:
    void init() {
        QVERIFY(work_.isValid());
        QDir(Folder()).removeRecursively();
        WriteFile(Folder() + "index.htm", "<html></html>");
        WriteFile(Folder() + "main/a.jpg", QByteArray(20000, 'j'));
        WriteFile(Folder() + "thumb/Thumbs.db", "cache");
        history_ = std::make_unique<AlbumHistory>((work_.path() + "/whistory.dat").toStdString());
        recorder_ = AlbumActionsRecorder();
    }

    void showsTheAlbumAndBeepsOnceWhenItOpens() {
        auto dialog = MakeDialog();
        QCOMPARE(dialog->windowTitle(), QString("View Album"));
        QCOMPARE(dialog->findChild<QLabel*>("bannerText")->text(),
                 QString("Web Album was Generated successfully"));
        auto* folder = dialog->findChild<QLineEdit*>("outputFolder");
        QCOMPARE(folder->text(), Folder());
        QVERIFY(folder->isReadOnly());
        for (const char* name :
             {"View Album !", "Explore Folder", "Email to friends", "Upload to Web", "Exit"})
            QVERIFY2(Button(*dialog, name), name);
        QVERIFY(Button(*dialog, "View Album !")->isDefault());

        QCOMPARE(recorder_.Beeps, 0);
        dialog->show();
        dialog->hide();
        dialog->show();
        QCOMPARE(recorder_.Beeps, 1);
    }

    // However the dialog ends, the album is recorded once, as the newest entry.
    void recordsTheAlbumHoweverItCloses_data() {
        QTest::addColumn<int>("road");
        QTest::newRow("Exit") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("window close button") << 2;
        QTest::newRow("destroyed before it was shown") << 3;
    }
    void recordsTheAlbumHoweverItCloses() {
        QFETCH(int, road);
        const std::string otherFolder = (work_.path() + "/other/").toStdString();
        history_->AddOrReplace(AlbumHistory::MakeRecord("Other", otherFolder, 3, 1000));
        // The same album generated before, its folder spelled in other letters.
        history_->AddOrReplace(
            AlbumHistory::MakeRecord("Old", Folder().toUpper().toStdString(), 1, 2000));
        const int64_t before = std::time(nullptr);

        auto dialog = MakeDialog();
        if (road == 3) {
            dialog.reset();
        } else {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            QCOMPARE(history_->Records().back().Title, std::string("Old")); // not before it closes
            if (road == 0) Button(*dialog, "Exit")->click();
            if (road == 1) QTest::keyClick(dialog.get(), Qt::Key_Escape);
            if (road == 2) dialog->close();
            QVERIFY(!dialog->isVisible());
            QCOMPARE(history_->Records().back().Title, std::string("Trip")); // when it closes
            dialog.reset();
        }

        const auto& records = history_->Records();
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(records[0].Title, std::string("Other"));
        const CAlbumRecord& album = records[1];
        QCOMPARE(album.Title, std::string("Trip"));
        QCOMPARE(album.OutputFolder, Folder().toStdString());
        QCOMPARE(album.StartPage, std::string("index.htm"));
        QCOMPARE(album.PictureCount, 7);
        QCOMPARE(album.PathHash, PathHash(album.OutputFolder, "index.htm"));
        QVERIFY(album.GeneratedTime >= before && album.GeneratedTime <= std::time(nullptr));
        QVERIFY(history_->IsModified());
    }

    // Each of the first four buttons does its work and leaves the dialog open;
    // Enter presses "View Album !".
    void staysOpenAfterEachOfTheFirstFourButtons() {
        MailClientStub mail;
        auto dialog = MakeDialog();
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

        QTest::keyClick(dialog.get(), Qt::Key_Return);
        Button(*dialog, "Explore Folder")->click();
        Button(*dialog, "Upload to Web")->click();
        Button(*dialog, "Email to friends")->click();
        QTRY_COMPARE(mail.Calls(), 1);
        QTRY_VERIFY(Button(*dialog, "Email to friends")->isEnabled());
        Button(*dialog, "View Album !")->click();

        QVERIFY(dialog->isVisible());
        QCOMPARE(history_->Records().size(), size_t(0));
        const QUrl page = QUrl::fromLocalFile(Folder() + "index.htm");
        const QUrl folder = QUrl::fromLocalFile(Folder());
        QCOMPARE(recorder_.Opened, (std::vector<QUrl>{page, folder, page}));
        QCOMPARE(recorder_.Uploaded, (std::vector<std::string>{Folder().toStdString()}));
        QVERIFY(recorder_.Prompts.empty());
    }

    void uploadIsOffWithoutAnUploadRoad() {
        auto dialog = MakeDialog("Trip", false);
        QVERIFY(!Button(*dialog, "Upload to Web")->isEnabled());
    }

    // The archive is named after the title ("MyAlbum.zip" without one), is a
    // sound zip without "Thumbs.db", and is the mail's only attachment.
    void mailsARealArchiveToTheMailClient_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("archiveName");
        QTest::addColumn<QStringList>("subjectArguments");
        QTest::newRow("titled") << "Trip to Rome"
                                << "Trip to Rome.zip" << QStringList{"--subject", "Trip to Rome"};
        QTest::newRow("untitled") << ""
                                  << "MyAlbum.zip" << QStringList{};
    }
    void mailsARealArchiveToTheMailClient() {
        QFETCH(QString, title);
        QFETCH(QString, archiveName);
        QFETCH(QStringList, subjectArguments);
        MailClientStub mail;
        auto dialog = MakeDialog(title.toStdString());
        dialog->show();
        QPushButton* button = Button(*dialog, "Email to friends");

        button->click();
        // One run at a time: the button is off from the click until the run
        // ends, and a second request meanwhile is not started.
        QVERIFY(!button->isEnabled());
        dialog->EmailToFriends();
        QTRY_VERIFY(button->isEnabled());
        QCOMPARE(mail.Calls(), 1);

        const QString archive = mail.TempFolder() + archiveName;
        QVERIFY(MailClientStub::ArchiveIsSound(archive));
        QStringList names = MailClientStub::ArchiveNames(archive);
        names.sort();
        QCOMPARE(names, (QStringList{"index.htm", "main/a.jpg"}));
        QCOMPARE(mail.Arguments(),
                 (QStringList{"--utf8"} + subjectArguments + QStringList{"--attach", archive}));
        QVERIFY(recorder_.Prompts.empty());
        QVERIFY(dialog->isVisible());
    }

    // A folder that cannot be packed: the core's two messages, in order, then
    // nothing is mailed. A mail client that declines shows nothing here.
    void mailFailuresShowTheCoresMessages_data() {
        QTest::addColumn<bool>("folderGone");
        QTest::addColumn<int>("clientExit");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("calls");
        QTest::newRow("album folder gone")
            << true << 0
            << QStringList{"err|findfirstfile fail", "Brackenly Web Album|Fail to create zip file "}
            << 0;
        QTest::newRow("compose window cancelled") << false << 1 << QStringList{} << 1;
    }
    void mailFailuresShowTheCoresMessages() {
        QFETCH(bool, folderGone);
        QFETCH(int, clientExit);
        QFETCH(QStringList, shown);
        QFETCH(int, calls);
        MailClientStub mail;
        mail.ExitWith(clientExit);
        if (folderGone) QVERIFY(QDir(Folder()).removeRecursively());
        auto dialog = MakeDialog();
        dialog->show();
        Button(*dialog, "Email to friends")->click();
        QTRY_VERIFY(Button(*dialog, "Email to friends")->isEnabled());
        QCOMPARE(recorder_.Shown(), shown);
        QCOMPARE(mail.Calls(), calls);
        QVERIFY(dialog->isVisible());
    }

    // Not a test: with KESTOR_SCREENS_DIR set, saves the dialog's picture.
    void screenshot() {
        const QString folder = qEnvironmentVariable("KESTOR_SCREENS_DIR");
        if (folder.isEmpty()) QSKIP("KESTOR_SCREENS_DIR is not set");
        GeneratedAlbumInfo album;
        album.OutputFolder = "/home/ann/My_Album/2024-06-14 Harbour walk/";
        album.Title = "Harbour walk";
        QApplication::setWindowIcon(AppIcon("kestor"));
        auto dialog = std::make_unique<ViewAlbumDialog>(album, *history_, recorder_.Actions());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        QVERIFY(dialog->grab().save(folder + "/view-album.png"));
    }
};

QTEST_MAIN(ViewAlbumDialogTest)
#include "ViewAlbumDialogTest.moc"
