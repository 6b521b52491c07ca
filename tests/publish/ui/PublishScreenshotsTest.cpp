// Pictures of the FTP Site Manager, the five Connection Wizard pages and the
// transfer dialog for the documentation, written only when KESTOR_SCREENS_DIR
// names a folder (scripts/screenshots.sh sets it); otherwise the test is
// skipped. The upload goes to a slow local server, so the picture shows a
// transfer in flight.

#include "publish/ui/ConnectionWizard.h"
#include "publish/ui/FtpTransferDialog.h"
#include "publish/ui/SiteManagerDialog.h"

#include "tests/publish/ui/PublishUiTestSupport.h"
#include "tests/support/FileBytes.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTest>

using namespace kestor;

using namespace publish_ui_test;

// Each slot saves one or more pictures. QtTest runs init before every slot, so each slot is
// skipped when the folder variable is empty and otherwise starts from a freshly written profile.
class PublishScreenshotsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void SiteManager();
    void WizardPages();
    void Transfer();

private:
    static bool Save(QWidget& window, const QString& name);
};

// Returns false instead of saving when the window is never exposed, so the QVERIFY at the call
// site fails rather than writing a blank picture. The result is QPixmap::save's, which is false
// when the file cannot be written into the KESTOR_SCREENS_DIR folder.
bool PublishScreenshotsTest::Save(QWidget& window, const QString& name) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return false;
    QTest::qWait(0); // let queued layout and paint requests run
    const QString folder = qEnvironmentVariable("KESTOR_SCREENS_DIR");
    return window.grab().save(QDir(folder).filePath(name));
}

void PublishScreenshotsTest::init() {
    if (qEnvironmentVariableIsEmpty("KESTOR_SCREENS_DIR")) QSKIP("KESTOR_SCREENS_DIR is not set");
    // The wizard pages read this profile. Its DefaultLocalPath is what the wizard shows as the
    // remote folder.
    ResetConfig("EmailAddress=me@example.org\nDefaultLocalPath=/myphoto\n");
}

void PublishScreenshotsTest::SiteManager() {
    FtpSiteList sites;
    const struct {
        const char *name, *host, *login, *path, *description;
    } profiles[] = {
        {"My web space", "ftp.example.com", "jane", "/myphoto", "Family albums, shared with all."},
        {"Club site", "ftp.club.example.org", "anonymous", "/photos/2024", ""},
        {"Backup server", "192.168.1.20", "backup", "/albums", ""},
    };
    // All three profiles get the same password and PASV setting. Only the name, host, login, path
    // and description differ.
    for (const auto& profile : profiles) {
        CFtpSite site;
        site.ProfileName = profile.name;
        site.Host = profile.host;
        site.Login = profile.login;
        site.Password = "secret";
        site.RemotePath = profile.path;
        site.Description = profile.description;
        site.UsePasv = 1;
        sites.Add(site);
    }
    // ResetConfig deletes the site file, so it must run before sites.Save(), or the list just
    // written would be lost. The rows are sorted by name ("Backup server", "Club site", "My web
    // space"), so LastSelectedSite=2 opens the dialog on "My web space", the only profile with a
    // description.
    ResetConfig("EmailAddress=me@example.org\nLastSelectedSite=2\n");
    QVERIFY(sites.Save());
    SiteManagerDialog dialog;
    QVERIFY(Save(dialog, "ftp-site-manager.png"));
}

void PublishScreenshotsTest::WizardPages() {
    ConnectionWizard wizard(SettingsProfile(), ModalMessagePrompt());
    Named<QLineEdit>(&wizard, "Profilename")->setText("My web space");
    Named<QLineEdit>(&wizard, "Host address")->setText("ftp.example.com");
    Named<QLineEdit>(&wizard, "Username")->setText("jane");
    Named<QLineEdit>(&wizard, "Password")->setText("secret");
    // Name and host are filled before paging because Next stays on a page while either is empty.
    // With "Connect now" ticked, the last page is shown ticked.
    Named<QCheckBox>(&wizard, "Connect now")->setChecked(true);
    // Each page is saved before next(), so picture n shows page n of the five.
    for (int page = 1; page <= 5; ++page) {
        QVERIFY(Save(wizard, QString("ftp-wizard-%1.png").arg(page)));
        wizard.next();
    }
}

void PublishScreenshotsTest::Transfer() {
    IgnoreProxies();
    // A fixed place, so the path on show is the same in every run.
    QDir work(QDir::temp().filePath("kestor-screens-ftp"));
    // Clears what an earlier run may have left in this fixed folder.
    work.removeRecursively();
    const std::filesystem::path root = work.path().toStdString();
    // 16 MiB read at 64 KiB a second takes 256 seconds. Reaching 5% (about 0.8 MiB) takes roughly
    // 13 seconds, so the picture is taken well before the upload ends.
    WriteFileBytes(root / "album" / "main" / "IMG_0101.jpg", std::string(16 * 1024 * 1024, 'x'));
    {
        SlowFtpServer server(root / "server");
        // Port 0 means the server never reported a listening port.
        QVERIFY(server.Port() != 0);
        FtpTransferSettings settings;
        settings.Host = "127.0.0.1";
        settings.Port = server.Port();
        settings.UserName = "kes";
        settings.Password = "secret";
        settings.Passive = true;
        settings.RemotePath = "myphoto";
        settings.LocalSource = (root / "album").string() + "/*";
        FtpTransferDialog dialog(settings, ModalMessagePrompt());
        dialog.show();
        // Waits up to 60 s until progress and a rate are both on show, so the picture has both.
        QTRY_VERIFY_WITH_TIMEOUT(dialog.ProgressValue() >= 5 && !dialog.RateText().isEmpty(),
                                 60000);
        QVERIFY(Save(dialog, "ftp-transfer.png"));
        // The dialog may stay visible for a while after reject, so the test waits for it to hide
        // before the server goes away.
        dialog.reject();
        QTRY_VERIFY_WITH_TIMEOUT(!dialog.isVisible(), 60000);
    }
    work.removeRecursively();
}

QTEST_MAIN(PublishScreenshotsTest)
#include "PublishScreenshotsTest.moc"
