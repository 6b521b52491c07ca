// The transfer dialog driven by the real upload engine against real servers
// on 127.0.0.1: it reaches its end state from the engine's reports, shows a
// failure's message, stops without one on Cancel (also while a server keeps
// silent), and "Upload to Web" runs Site Manager, transfer and the closing
// message once.

#include "publish/ui/FtpTransferDialog.h"
#include "publish/ui/SiteManagerDialog.h"
#include "publish/ui/UploadAlbum.h"

#include "tests/publish/ui/PublishUiTestSupport.h"
#include "tests/support/FileBytes.h"
#include "tests/support/FtpTestServer.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <random>

using namespace kestor;

namespace fs = std::filesystem;
using namespace publish_ui_test;

namespace {

// The same seed gives the same bytes, so every run uploads identical content.
std::string RandomBytes(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Three files beside one sub-folder with two: six entries to count.
const std::vector<std::pair<std::string, std::string>>& AlbumFiles() {
    // Static, so the random contents are made once and every test compares the server's copies
    // with the same bytes.
    static const std::vector<std::pair<std::string, std::string>> files = {
        {"index.htm", "<html>album</html>"},
        {"b.jpg", RandomBytes(300 * 1024, 1)},
        {"zero.css", ""},
        {"main/d.jpg", RandomBytes(100 * 1024 + 7, 2)},
        {"main/e.htm", "<html>photo</html>"},
    };
    return files;
}

// The three ways SilentServerIsCancelledAtOnce closes the dialog, one per data row.
enum class CancelBy { Button, Escape, CloseBox };

} // namespace

// Registers CancelBy with Qt's metatype system, which QTest::addColumn and QFETCH need for a
// custom type.
Q_DECLARE_METATYPE(CancelBy)

class FtpTransferDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { IgnoreProxies(); }
    void init();
    // Deleting the QTemporaryDir removes the album and everything the servers wrote under it.
    void cleanup() { work_.reset(); }
    void UploadReachesItsEndWithEveryFileByteIdentical();
    void RefusedLoginShowsTheMessageAndEndsRejected();
    void CancelDuringAFileStopsWithoutAMessage();
    void SilentServerIsCancelledAtOnce_data();
    void SilentServerIsCancelledAtOnce();
    void UploadAlbumGoesFromSiteManagerToSuccessOnce();
    void ChoicesComeFirstAndDecideWhatIsSentAndDeleted();

private:
    fs::path Work() const { return fs::path(work_->path().toStdString()); }
    fs::path Album() const { return Work() / "album"; }
    // LocalSource is the album folder plus a trailing wildcard; the refused-login test passes a
    // different password.
    FtpTransferSettings Settings(int port, const std::string& password = "secret") const {
        FtpTransferSettings settings;
        settings.Host = "127.0.0.1";
        settings.Port = port;
        settings.UserName = "kes";
        settings.Password = password;
        settings.Passive = true;
        settings.RemotePath = "myphoto";
        settings.LocalSource = Album().string() + "/*";
        settings.ConnectTimeoutMs = 120000; // far longer than any wait below
        return settings;
    }

    std::unique_ptr<QTemporaryDir> work_;
    std::shared_ptr<RecordedPrompts> prompts_;
};

void FtpTransferDialogTest::init() {
    // Each test gets a fresh folder with the album written into it and an empty prompt record, so
    // no test sees another's files or messages.
    work_ = std::make_unique<QTemporaryDir>();
    QVERIFY(work_->isValid());
    for (const auto& [name, bytes] : AlbumFiles())
        WriteFileBytes(Album() / name, bytes);
    prompts_ = std::make_shared<RecordedPrompts>();
}

void FtpTransferDialogTest::UploadReachesItsEndWithEveryFileByteIdentical() {
    FtpTestServer server(Work() / "server");
    QVERIFY(server.Port() != 0);
    // Messages the dialog raises go to prompts_, where the test reads them back.
    FtpTransferDialog dialog(Settings(server.Port()), RecordingPrompt(prompts_));
    QCOMPARE(dialog.windowTitle(), QString("uploading to 127.0.0.1"));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    // Animation starts as soon as the dialog is shown and is checked again once it ends.
    QVERIFY(dialog.IsAnimating());
    // The engine runs on its own; one finished signal carrying Accepted marks success.
    QVERIFY(finished.wait(60000));

    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
    QVERIFY(prompts_->requests.empty());
    QCOMPARE(dialog.FileCountText(), QString("6 of 6"));
    QCOMPARE(dialog.ProgressValue(), 100);
    // The empty file comes last and shows no progress of its own.
    QCOMPARE(dialog.ProgressText(), QString("100% of /myphoto/index.htm Completed"));
    // The status keeps the last file started, zero.css, while the progress line keeps the last
    // file that showed progress.
    QCOMPARE(dialog.StatusText(),
             QString::fromStdString("uploading " + (Album() / "zero.css").string()));
    QVERIFY(!dialog.IsAnimating());
    for (const auto& [name, bytes] : AlbumFiles())
        QVERIFY2(ReadFileBytes(server.Home() / "myphoto" / name) == bytes, name.c_str());
    // An empty file compares equal to empty bytes, so its existence is checked on its own.
    QVERIFY(fs::exists(server.Home() / "myphoto" / "zero.css"));
}

void FtpTransferDialogTest::RefusedLoginShowsTheMessageAndEndsRejected() {
    FtpTestServer server(Work() / "server");
    QVERIFY(server.Port() != 0);
    FtpTransferDialog dialog(Settings(server.Port(), "wrong"), RecordingPrompt(prompts_));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QVERIFY(finished.wait(60000));

    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    // Exactly one message: the server's refusal wrapped in the connect-error text, under the
    // application's title.
    QCOMPARE(prompts_->requests.size(), 1u);
    QCOMPARE(prompts_->requests[0].Text,
             QString("An error occurred connecting to the server, Error:Invalide user name or "
                     "password"));
    QCOMPARE(prompts_->requests[0].Title, QString("Brackenly Web Album"));
    QVERIFY(!dialog.IsAnimating());
}

void FtpTransferDialogTest::CancelDuringAFileStopsWithoutAMessage() {
    // Eight MiB against a slowed server, so the upload is still running when Cancel is pressed.
    const std::string big = RandomBytes(8 * 1024 * 1024, 3);
    WriteFileBytes(Album() / "big.jpg", big);
    SlowFtpServer server(Work() / "slow");
    QVERIFY(server.Port() != 0);
    FtpTransferDialog dialog(Settings(server.Port()), RecordingPrompt(prompts_));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    // Waits until big.jpg shows progress, so Cancel lands in the middle of that file.
    QTRY_VERIFY_WITH_TIMEOUT(
        dialog.ProgressText().contains("big.jpg") && dialog.ProgressValue() > 0, 60000);
    QVERIFY(finished.isEmpty());

    Named<QPushButton>(&dialog, "Cancel")->click();
    // Cancel only asks the engine to stop: the status changes and the button is disabled at once,
    // and finished arrives later.
    QCOMPARE(dialog.StatusText(), QString("Aborting transfer"));
    QVERIFY(!dialog.IsCancelEnabled());
    QVERIFY(finished.wait(60000));
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(dialog.Result().Outcome, FtpOutcome::Cancelled);
    QVERIFY(prompts_->requests.empty());
    std::error_code error;
    // file_size with an error_code returns the largest value on failure, so a missing file fails
    // this check too; the partial upload must be shorter than the source.
    QVERIFY(fs::file_size(Work() / "slow" / "myphoto" / "big.jpg", error) < big.size());
}

void FtpTransferDialogTest::SilentServerIsCancelledAtOnce_data() {
    QTest::addColumn<CancelBy>("how");
    QTest::newRow("Cancel button") << CancelBy::Button;
    QTest::newRow("Escape") << CancelBy::Escape;
    QTest::newRow("close box") << CancelBy::CloseBox;
}

void FtpTransferDialogTest::SilentServerIsCancelledAtOnce() {
    QFETCH(CancelBy, how);
    SilentServer silent;
    FtpTransferDialog dialog(Settings(silent.Port()), RecordingPrompt(prompts_));
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    // The engine waits for a greeting that never comes; its reports still
    // reach the window.
    QTRY_COMPARE_WITH_TIMEOUT(dialog.StatusText(), QString("Connected to 127.0.0.1"), 30000);
    QVERIFY(dialog.IsAnimating());

    // Each row cancels a different way, and all three must reach the same state.
    switch (how) {
    case CancelBy::Button:
        Named<QPushButton>(&dialog, "Cancel")->click();
        break;
    case CancelBy::Escape:
        QTest::keyClick(&dialog, Qt::Key_Escape);
        break;
    case CancelBy::CloseBox:
        dialog.close();
        break;
    }
    QCOMPARE(dialog.StatusText(), QString("Aborting transfer"));
    QVERIFY(!dialog.IsCancelEnabled());
    QVERIFY(dialog.isVisible()); // until the engine has stopped
    // Far sooner than the two minutes the connect may take.
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Rejected));
    QCOMPARE(dialog.Result().Outcome, FtpOutcome::Cancelled);
    QVERIFY(prompts_->requests.empty());
}

void FtpTransferDialogTest::UploadAlbumGoesFromSiteManagerToSuccessOnce() {
    FtpTestServer server(Work() / "server");
    QVERIFY(server.Port() != 0);
    // Starts from empty configuration and saves one site for the Site Manager to list.
    ResetConfig();
    CFtpSite site;
    site.ProfileName = "local";
    site.Host = "127.0.0.1";
    site.Port = server.Port();
    site.Login = "kes";
    site.Password = "secret";
    site.UsePasv = 1;
    site.RemotePath = "/web/album";
    FtpSiteList sites;
    sites.Add(site);
    QVERIFY(sites.Save());

    const MessagePrompt prompt = RecordingPrompt(prompts_);
    // Starts true, so the check below fails if the lambda never ran.
    bool secondStarted = true;
    // A zero-delay shot runs once the modal Site Manager's event loop is running, so the active
    // modal widget is that dialog.
    QTimer::singleShot(0, [&] {
        auto* manager = qobject_cast<SiteManagerDialog*>(QApplication::activeModalWidget());
        QVERIFY(manager);
        // A second click on the button while the first upload runs.
        secondStarted = UploadAlbum(nullptr, Album().string(), prompt);
        // Return accepts the Site Manager with its one site.
        QTest::keyClick(manager, Qt::Key_Return);
    });
    // The transfer step then offers its choices; Return takes them as they are.
    QTimer confirm;
    // Polls every 20 ms and presses Return only on a transfer dialog that has not started, leaving
    // a running upload alone.
    QObject::connect(&confirm, &QTimer::timeout, [&] {
        auto* transfer = qobject_cast<FtpTransferDialog*>(QApplication::activeModalWidget());
        if (!transfer || transfer->IsStarted()) return;
        QTest::keyClick(transfer, Qt::Key_Return);
    });
    confirm.start(20);
    // Blocks inside the modal dialogs until the upload and its closing message are done.
    QVERIFY(UploadAlbum(nullptr, Album().string(), prompt));

    // The call made while the first upload was running returned false.
    QVERIFY(!secondStarted);
    QCOMPARE(prompts_->requests.size(), 1u);
    QCOMPARE(prompts_->requests[0].Text, QString("Files has been uploaded successfully"));
    QCOMPARE(prompts_->requests[0].Title, QString("Brackenly Web Album"));
    QCOMPARE(prompts_->requests[0].Icon, QMessageBox::Information);
    for (const auto& [name, bytes] : AlbumFiles())
        QVERIFY2(ReadFileBytes(server.Home() / "web" / "album" / name) == bytes, name.c_str());
    // Only one FTP session, so the second call started no transfer.
    QCOMPARE(server.Sessions(), 1);
}

void FtpTransferDialogTest::ChoicesComeFirstAndDecideWhatIsSentAndDeleted() {
    FtpTestServer server(Work() / "server");
    QVERIFY(server.Port() != 0);
    FtpTransferSettings settings = Settings(server.Port());
    settings.RecordFolder = (Work() / "uploads").string();
    // Counts the STOR commands the server has logged; the difference around a run gives that run's
    // uploads.
    auto stores = [&] {
        int count = 0;
        for (const std::string& command : server.Commands())
            if (command.rfind("STOR ", 0) == 0) ++count;
        return count;
    };
    // Each run: whether "send every file" and "delete" are ticked, and the
    // files then sent and deleted.
    struct Run {
        bool sendAll;
        bool deleteRemoved;
        int stored;
        bool removedStaysOnServer;
    } runs[] = {{false, false, 5, true},
                {false, false, 0, true},
                {true, false, 4, true},
                {false, true, 0, false}};
    // The first run stores all five files and the second, with nothing changed, none. Before the
    // third, b.jpg is removed locally; with send-all ticked the four left are stored, and b.jpg
    // stays on the server. The fourth stores nothing and, with delete ticked, removes b.jpg there.
    for (const Run& run : runs) {
        // Third run only: remove a local file the server still holds.
        if (&run == &runs[2]) fs::remove(Album() / "b.jpg");
        const int before = stores();
        // With OnConfirm the dialog shows its choices and waits for Return before connecting.
        FtpTransferDialog dialog(settings, RecordingPrompt(prompts_), nullptr,
                                 FtpTransferStart::OnConfirm);
        QSignalSpy finished(&dialog, &QDialog::finished);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(!dialog.IsStarted());
        // No session is opened for this run until Return, so the count equals the number of
        // earlier runs.
        QCOMPARE(server.Sessions(), int(&run - runs));
        QList<QCheckBox*> boxes = dialog.findChildren<QCheckBox*>();
        QCOMPARE(boxes.size(), 2);
        // The test takes the first box as send every file and the second as delete.
        boxes[0]->setChecked(run.sendAll);
        boxes[1]->setChecked(run.deleteRemoved);
        QTest::keyClick(&dialog, Qt::Key_Return);
        QVERIFY(dialog.IsStarted());
        QVERIFY(finished.wait(60000));
        QCOMPARE(finished.at(0).at(0).toInt(), int(QDialog::Accepted));
        QCOMPARE(stores() - before, run.stored);
        QCOMPARE(fs::exists(server.Home() / "myphoto" / "b.jpg"), run.removedStaysOnServer);
    }
    QVERIFY(prompts_->requests.empty());
}

QTEST_MAIN(FtpTransferDialogTest)
#include "FtpTransferDialogTest.moc"
