// The FTP Site Manager and the Connection Wizard as the user drives them: the
// sorted list with its row numbers, Add, Save and Remove with "sites.dat"
// written at once, "LastSelectedSite", the anonymous rules, Connect, and the
// wizard's Next, Back, Cancel and Finish roads.

#include "publish/ui/SiteManagerDialog.h"
#include "publish/ui/ConnectionWizard.h"

#include "tests/publish/ui/PublishUiTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kestor;

using namespace publish_ui_test;

namespace {

// The Site Manager's controls, found by the names they expose.
struct ManagerControls {
    // Each pointer is nullptr when no child exposes that accessible name. Complete() reports
    // whether all of them were found.
    explicit ManagerControls(QWidget* dialog)
        : list(Named<QListWidget>(dialog, "Profiles")),
          name(Named<QLineEdit>(dialog, "Profile Name")),
          host(Named<QLineEdit>(dialog, "Host Address")), port(Named<QLineEdit>(dialog, "Port")),
          login(Named<QLineEdit>(dialog, "Login")), password(Named<QLineEdit>(dialog, "Password")),
          remotePath(Named<QLineEdit>(dialog, "Remote Path")),
          description(Named<QPlainTextEdit>(dialog, "Description")),
          anonymous(Named<QCheckBox>(dialog, "Anonymous")),
          pasv(Named<QCheckBox>(dialog, "Use PASV Mode")), add(Named<QPushButton>(dialog, "Add")),
          save(Named<QPushButton>(dialog, "Save")), remove(Named<QPushButton>(dialog, "Remove")),
          connect(Named<QPushButton>(dialog, "Connect")),
          wizard(Named<QPushButton>(dialog, "Wizard...")) {}

    bool Complete() const {
        return list && name && host && port && login && password && remotePath && description &&
               anonymous && pasv && add && save && remove && connect && wizard;
    }
    // The row texts in the order the list shows them.
    QStringList Rows() const {
        QStringList rows;
        for (int i = 0; i < list->count(); ++i)
            rows << list->item(i)->text();
        return rows;
    }
    // When no row matches exactly, value(0) yields nullptr, which leaves the list with no current
    // item.
    void Select(const QString& row) const {
        list->setCurrentItem(list->findItems(row, Qt::MatchExactly).value(0));
    }
    // Only name and host are typed. The other fields keep whatever the form already shows.
    void Add(const QString& profile, const QString& hostName) const {
        Type(name, profile);
        Type(host, hostName);
        add->click();
    }
    // Text is sent as key events, so the edit reacts as it does to a user's typing. Clearing first
    // means the new text replaces the old instead of appending to it.
    static void Type(QLineEdit* edit, const QString& text) {
        edit->clear();
        QTest::keyClicks(edit, text);
    }

    QListWidget* list;
    QLineEdit *name, *host, *port, *login, *password, *remotePath;
    QPlainTextEdit* description;
    QCheckBox *anonymous, *pasv;
    QPushButton *add, *save, *remove, *connect, *wizard;
};

std::vector<std::string> Names(const std::vector<CFtpSite>& sites) {
    std::vector<std::string> names;
    for (const CFtpSite& site : sites)
        names.push_back(site.ProfileName);
    return names;
}

// The password depends on the name, so tests can tell whose password a field holds. MakeSite("b",
// "hb", "kes") gets "secret-b", and an empty login gets an empty password.
CFtpSite MakeSite(const std::string& name, const std::string& host, const std::string& login) {
    CFtpSite site;
    site.ProfileName = name;
    site.Host = host;
    site.Login = login;
    site.Password = login.empty() ? "" : "secret-" + name;
    return site;
}

// Sites are added in the order given, so profile indices follow it. A failed Save returns from
// this helper only; QtTest still records the failure against the test.
void WriteSites(const std::vector<CFtpSite>& sites) {
    FtpSiteList list;
    for (const CFtpSite& site : sites)
        list.Add(site);
    QVERIFY(list.Save());
}

// Runs `drive` on the wizard once the Site Manager's "Wizard..." has opened it.
void OnceWizardOpens(std::function<void(ConnectionWizard&)> drive) {
    // The timer fires only once an event loop runs. Here that loop is the one the "Wizard..."
    // click starts, so this must be arranged before the click. The wizard is then the active modal
    // widget.
    QTimer::singleShot(0, [drive] {
        auto* wizard = qobject_cast<ConnectionWizard*>(QApplication::activeModalWidget());
        QVERIFY(wizard);
        drive(*wizard);
    });
}

} // namespace

class SiteManagerDialogTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The e-mail address is what the anonymous box puts in the password field.
    void init() { ResetConfig("EmailAddress=me@example.org\n"); }
    void AddKeepsRowsSortedRefusesDuplicatesAndSaves();
    void SaveReplacesTheRowAndKeepsTheProfileIndex();
    void RemoveRenumbersTheRowsAndShowsTheFirst();
    void OpensOnTheLastSelectedRow();
    void AnonymousTicksAndRestores();
    void ConnectHandsOnTheTypedFieldsUnsaved();
    void WizardRefusesEmptyNameAndHostAndGoesBack();
    void WizardAnonymousAndDefaultsMakeTheProfile();
    void WizardFinishThroughTheManagerAddsAndConnects();
    void WizardCancelChangesNothing();
};

void SiteManagerDialogTest::AddKeepsRowsSortedRefusesDuplicatesAndSaves() {
    SiteManagerDialog dialog;
    ManagerControls ui(&dialog);
    QVERIFY(ui.Complete());
    QCOMPARE(ui.list->count(), 0);
    QVERIFY(!ui.connect->isEnabled()); // no host yet

    // Added in the order b, a, c, but listed sorted. The last added row becomes the current row,
    // and its row number is written to LastSelectedSite at once.
    ui.Add("b", "hb");
    ui.Add("a", "ha");
    ui.Add("c", "hc");
    QCOMPARE(ui.Rows(), QStringList({"a", "b", "c"}));
    QCOMPARE(ui.list->currentItem()->text(), QString("c"));
    QCOMPARE(dialog.SelectedRow(), 2);
    QCOMPARE(SettingsProfile().LastSelectedSite(), 2);
    // The file keeps the order of adding; rows name their profile's index.
    QCOMPARE(Names(SavedSites()), (std::vector<std::string>{"b", "a", "c"}));
    // Row 0 ("a") points at profile 1 because "a" was the second profile added.
    QCOMPARE(ui.list->item(0)->data(Qt::UserRole).toInt(), 1);
    QVERIFY(!ui.save->isEnabled()); // just saved

    // "B" differs from "b" only in case and is still refused. The name field is cleared, and
    // neither the list nor the file grows.
    ui.Add("B", "other");
    QCOMPARE(ui.name->text(), QString());
    QCOMPARE(ui.list->count(), 3);
    QCOMPARE(SavedSites().size(), 3u);

    // An empty name is refused too.
    ui.name->clear();
    ui.add->click();
    QCOMPARE(ui.list->count(), 3);
}

void SiteManagerDialogTest::SaveReplacesTheRowAndKeepsTheProfileIndex() {
    // In the file b is profile 0. Listed sorted, b is row 1.
    WriteSites({MakeSite("b", "hb", "kes"), MakeSite("a", "ha", "kes")});
    SiteManagerDialog dialog;
    ManagerControls ui(&dialog);
    ui.Select("b");
    QVERIFY(!ui.save->isEnabled());
    QVERIFY(ui.remove->isEnabled());

    ManagerControls::Type(ui.name, "z");
    ManagerControls::Type(ui.host, "hz");
    ManagerControls::Type(ui.remotePath, "/myphoto");
    QVERIFY(ui.save->isEnabled());
    // Save writes over profile 0 in place. The new name "z" moves its row to the end, and the
    // untouched password "secret-b" is kept.
    ui.save->click();
    QCOMPARE(ui.Rows(), QStringList({"a", "z"}));
    QCOMPARE(ui.list->currentItem()->text(), QString("z"));
    QVERIFY(!ui.save->isEnabled());
    const std::vector<CFtpSite> saved = SavedSites();
    QCOMPARE(Names(saved), (std::vector<std::string>{"z", "a"}));
    QCOMPARE(saved[0].Host, std::string("hz"));
    QCOMPARE(saved[0].RemotePath, std::string("/myphoto"));
    QCOMPARE(saved[0].Password, std::string("secret-b"));

    // An empty name is refused; Save does not look for duplicates.
    ui.name->clear();
    ui.save->click();
    QCOMPARE(Names(SavedSites()), (std::vector<std::string>{"z", "a"}));
    // "A" is accepted even though "a" exists, because Save does not check for duplicates.
    ManagerControls::Type(ui.name, "A");
    ui.save->click();
    QCOMPARE(Names(SavedSites()), (std::vector<std::string>{"A", "a"}));
}

void SiteManagerDialogTest::RemoveRenumbersTheRowsAndShowsTheFirst() {
    SiteManagerDialog dialog;
    ManagerControls ui(&dialog);
    ui.Add("b", "hb");
    ui.Add("a", "ha");
    ui.Add("c", "hc");

    ui.Select("a");
    // After Remove, row 0 becomes current, and its host replaces the removed profile's.
    ui.remove->click();
    QCOMPARE(ui.Rows(), QStringList({"b", "c"}));
    QCOMPARE(dialog.SelectedRow(), 0);
    QCOMPARE(ui.host->text(), QString("hb"));
    QCOMPARE(Names(SavedSites()), (std::vector<std::string>{"b", "c"}));
    // c moved from index 2 to 1 with its own host.
    ui.Select("c");
    // "c" was profile 2. Removing "a" (profile 1) shifts it down, and its row now points at index
    // 1.
    QCOMPARE(ui.list->currentItem()->data(Qt::UserRole).toInt(), 1);
    QCOMPARE(ui.host->text(), QString("hc"));

    // Two more removes empty the list. With no row left, Remove is disabled and the file holds no
    // profile.
    ui.remove->click();
    ui.remove->click();
    QCOMPARE(ui.list->count(), 0);
    QVERIFY(!ui.remove->isEnabled());
    QVERIFY(SavedSites().empty());
}

void SiteManagerDialogTest::OpensOnTheLastSelectedRow() {
    // The rows read "a", "b", so LastSelectedSite=1 opens on "b". Its login is not "anonymous", so
    // the password is masked, and loading alone leaves the dialog unmodified.
    ResetConfig("LastSelectedSite=1\n");
    WriteSites({MakeSite("b", "hb", "kes"), MakeSite("a", "ha", "anonymous")});
    SiteManagerDialog dialog;
    ManagerControls ui(&dialog);
    QCOMPARE(dialog.SelectedRow(), 1);
    QCOMPARE(ui.name->text(), QString("b"));
    QCOMPARE(ui.password->echoMode(), QLineEdit::Password);
    QVERIFY(!dialog.IsModified());

    // Selecting a row writes its number to LastSelectedSite at once. The anonymous login ticks the
    // box and shows the password in clear.
    ui.Select("a");
    QCOMPARE(SettingsProfile().LastSelectedSite(), 0);
    QVERIFY(ui.anonymous->isChecked());
    QCOMPARE(ui.password->echoMode(), QLineEdit::Normal);
}

void SiteManagerDialogTest::AnonymousTicksAndRestores() {
    WriteSites({MakeSite("home", "h", "kes")});
    SiteManagerDialog dialog;
    ManagerControls ui(&dialog);
    QCOMPARE(ui.login->text(), QString("kes"));

    // Ticking fills in "anonymous" and the profile's e-mail address, unmasks the password and
    // enables Save.
    ui.anonymous->click();
    QCOMPARE(ui.login->text(), QString("anonymous"));
    QCOMPARE(ui.password->text(), QString("me@example.org"));
    QCOMPARE(ui.password->echoMode(), QLineEdit::Normal);
    QVERIFY(ui.save->isEnabled());

    // Unticking brings back the shown profile's own login and password.
    ui.anonymous->click();
    QCOMPARE(ui.login->text(), QString("kes"));
    QCOMPARE(ui.password->text(), QString("secret-home"));
    QCOMPARE(ui.password->echoMode(), QLineEdit::Password);

    // Typing another login clears the box and keeps what was typed.
    ui.anonymous->click();
    ManagerControls::Type(ui.login, "guest");
    QVERIFY(!ui.anonymous->isChecked());
    QCOMPARE(ui.login->text(), QString("guest"));
    QCOMPARE(ui.password->echoMode(), QLineEdit::Password);
}

void SiteManagerDialogTest::ConnectHandsOnTheTypedFieldsUnsaved() {
    WriteSites({MakeSite("home", "saved.example", "kes")});
    SiteManagerDialog dialog;
    ManagerControls ui(&dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // Without a host, Connect is disabled, and Return, which triggers Connect, leaves the dialog
    // open.
    ui.host->clear();
    QVERIFY(!ui.connect->isEnabled());
    QTest::keyClick(ui.host, Qt::Key_Return); // Enter is Connect, which waits for a host
    QVERIFY(dialog.isVisible());

    ManagerControls::Type(ui.host, "typed.example");
    // The port edit drops what is not a digit: "x2121" becomes 2121.
    ManagerControls::Type(ui.port, "x2121"); // digits only
    ui.pasv->click();
    QTest::keyClick(ui.host, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    const CFtpSite site = dialog.Site();
    QCOMPARE(site.Host, std::string("typed.example"));
    QCOMPARE(site.Port, 2121);
    QCOMPARE(site.UsePasv, 1);
    // Fields not on the form, such as password and retries, come from the shown profile. The file
    // keeps the saved host, because Connect does not save.
    QCOMPARE(site.Password, std::string("secret-home"));
    QCOMPARE(site.Retries, 1); // carried from the shown profile
    QCOMPARE(SavedSites()[0].Host, std::string("saved.example"));
}

void SiteManagerDialogTest::WizardRefusesEmptyNameAndHostAndGoesBack() {
    auto prompts = std::make_shared<RecordedPrompts>();
    ConnectionWizard wizard(SettingsProfile(), RecordingPrompt(prompts));
    wizard.show();
    QVERIFY(QTest::qWaitForWindowExposed(&wizard));
    // The wizard opens on the name page, where Back is disabled.
    QCOMPARE(wizard.currentId(), int(ConnectionWizard::kNamePage));
    QVERIFY(!wizard.button(QWizard::BackButton)->isEnabled());

    // For each page, Return with the field empty stays on the page and shows a warning under the
    // wizard's title. Typing the text and pressing Return again moves on one page.
    struct Step {
        const char* refusal;
        const char* field;
        const char* text;
    } steps[] = {{"You must enter a profile name.", "Profilename", "My site"},
                 {"You must enter a host address.", "Host address", "ftp.example.com"}};
    for (const Step& step : steps) {
        const int page = wizard.currentId();
        QTest::keyClick(&wizard, Qt::Key_Return); // Enter is Next
        QCOMPARE(wizard.currentId(), page);
        QCOMPARE(prompts->requests.back().Text, QString(step.refusal));
        QCOMPARE(prompts->requests.back().Title, QString("Connection Wizard"));
        QCOMPARE(prompts->requests.back().Icon, QMessageBox::Warning);
        QTest::keyClicks(Named<QLineEdit>(&wizard, step.field), step.text);
        QTest::keyClick(&wizard, Qt::Key_Return);
        QCOMPARE(wizard.currentId(), page + 1);
    }
    // Exactly two warnings were shown, one per empty field.
    QCOMPARE(prompts->requests.size(), 2u);
    QVERIFY(wizard.button(QWizard::BackButton)->isEnabled());
    // Going back keeps what was typed on the host page.
    wizard.back();
    QCOMPARE(wizard.currentId(), int(ConnectionWizard::kHostPage));
    QCOMPARE(Named<QLineEdit>(&wizard, "Host address")->text(), QString("ftp.example.com"));

    // Three pages past the host page is the last page. There Finish replaces Next, and "Connect
    // now" starts unticked.
    wizard.next();
    wizard.next();
    wizard.next();
    QCOMPARE(wizard.currentId(), int(ConnectionWizard::kFinishPage));
    QVERIFY(wizard.button(QWizard::FinishButton)->isVisible());
    QVERIFY(!wizard.button(QWizard::NextButton)->isVisible());
    QVERIFY(!Named<QCheckBox>(&wizard, "Connect now")->isChecked());
}

void SiteManagerDialogTest::WizardAnonymousAndDefaultsMakeTheProfile() {
    // The profile's defaults feed the fields the wizard does not ask for: PASV, retries, retry
    // delay and the remote folder.
    ResetConfig("EmailAddress=me@example.org\nDefaultLocalPath=/myphoto\nDefaultUsePASVMode=1\n"
                "DefaultRetries=4\nDefaultRetryDelay=20\n");
    ConnectionWizard wizard(SettingsProfile(),
                            RecordingPrompt(std::make_shared<RecordedPrompts>()));
    Named<QLineEdit>(&wizard, "Profilename")->setText("Home");
    Named<QLineEdit>(&wizard, "Host address")->setText("ftp.example.com");
    auto* user = Named<QLineEdit>(&wizard, "Username");
    auto* password = Named<QLineEdit>(&wizard, "Password");
    auto* anonymous = Named<QCheckBox>(&wizard, "Anonymous");
    QVERIFY(user && password && anonymous);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    QCOMPARE(Named<QLineEdit>(&wizard, "Remote Folder")->text(), QString("/myphoto"));

    // The first click fills the anonymous login and e-mail. The second masks the password but
    // keeps both texts. The third ticks the box again, so the site below is anonymous.
    anonymous->click();
    QCOMPARE(user->text(), QString("anonymous"));
    QCOMPARE(password->text(), QString("me@example.org"));
    QCOMPARE(password->echoMode(), QLineEdit::Normal);
    anonymous->click();
    QCOMPARE(user->text(), QString("anonymous")); // the texts stay
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    anonymous->click();

    const CFtpSite site = wizard.Site();
    QCOMPARE(site.ProfileName, std::string("Home"));
    QCOMPARE(site.Host, std::string("ftp.example.com"));
    QCOMPARE(site.Login, std::string("anonymous"));
    QCOMPARE(site.Password, std::string("me@example.org"));
    QCOMPARE(site.RemotePath, std::string("/myphoto"));
    // No port is given anywhere, and the profile becomes 21.
    QCOMPARE(site.Port, 21);
    QCOMPARE(site.UsePasv, 1);
    QCOMPARE(site.Retries, 4);
    QCOMPARE(site.RetryDelay, 20);
    QVERIFY(site.Description.empty() && site.LocalPath.empty());
}

void SiteManagerDialogTest::WizardFinishThroughTheManagerAddsAndConnects() {
    // Sorted, the rows read "m", "z". A wizard profile named "home" sorts before both.
    WriteSites({MakeSite("m", "hm", "kes"), MakeSite("z", "hz", "kes")});
    SiteManagerDialog dialog;
    ManagerControls ui(&dialog);
    dialog.show();
    // Arranged before the click, because the click does not return until the wizard closes.
    OnceWizardOpens([](ConnectionWizard& wizard) {
        QTest::keyClicks(Named<QLineEdit>(&wizard, "Profilename"), "home");
        wizard.next();
        QTest::keyClicks(Named<QLineEdit>(&wizard, "Host address"), "ftp.example.com");
        wizard.next();
        QTest::keyClicks(Named<QLineEdit>(&wizard, "Username"), "kes");
        wizard.next();
        wizard.next();
        Named<QCheckBox>(&wizard, "Connect now")->click();
        wizard.button(QWizard::FinishButton)->click();
    });
    ui.wizard->click();

    // The new profile becomes row 0, is selected and is shown. In the file it is appended as
    // profile 2.
    QCOMPARE(ui.Rows(), QStringList({"home", "m", "z"}));
    QCOMPARE(dialog.SelectedRow(), 0);
    QCOMPARE(SettingsProfile().LastSelectedSite(), 0);
    QCOMPARE(ui.host->text(), QString("ftp.example.com"));
    QCOMPARE(Names(SavedSites()), (std::vector<std::string>{"m", "z", "home"}));
    // This profile has no DefaultRetries, and the wizard's profile gets 3 retries.
    QCOMPARE(SavedSites()[2].Retries, 3);
    // Finishing with "Connect now" ticked closes the Site Manager as accepted.
    QCOMPARE(dialog.result(), int(QDialog::Accepted)); // "Connect now"
    QVERIFY(!dialog.isVisible());
}

void SiteManagerDialogTest::WizardCancelChangesNothing() {
    WriteSites({MakeSite("m", "hm", "kes")});
    SiteManagerDialog dialog;
    ManagerControls ui(&dialog);
    dialog.show();
    OnceWizardOpens([](ConnectionWizard& wizard) {
        QTest::keyClicks(Named<QLineEdit>(&wizard, "Profilename"), "home");
        wizard.next();
        // Escape cancels the wizard on its second page. No row or profile is added, and the Site
        // Manager stays open.
        QTest::keyClick(&wizard, Qt::Key_Escape);
    });
    ui.wizard->click();
    QCOMPARE(ui.Rows(), QStringList({"m"}));
    QCOMPARE(Names(SavedSites()), (std::vector<std::string>{"m"}));
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(SiteManagerDialogTest)
#include "SiteManagerDialogTest.moc"
