/*
 * Edits the saved list of FTP site profiles: a sorted list on the left and the fields of the
 * selected profile on the right. Each list item carries its profile's index in sites_ as user
 * data, so a row maps back to the stored order whatever the sorting. ShowSite fills the fields
 * with showing_ set, so its own edits do not mark the profile modified, while user edits set
 * modified_ and enable Save when a row is selected. Add, Save and Remove change sites_, write it
 * through SaveList and rebuild the list with FillList, reselecting by index. Connect accepts the
 * dialog once a host is entered.
 */
#include "publish/ui/SiteManagerDialog.h"

#include "platform/PathText.h"
#include "publish/ui/ConnectionWizard.h"
#include "publish/ui/ControlNaming.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <iterator>

namespace kestor {

namespace {

// IsAnonymous compares against this case-insensitively, so "Anonymous" counts as well.
const char* const kAnonymousLogin = "anonymous";

// Profiles made here carry these unless the profile shown last had others.
CFtpSite FreshSite() {
    CFtpSite site;
    site.Retries = 3;
    site.RetryDelay = 10;
    return site;
}

bool IsAnonymous(const QString& login) {
    return login.compare(QLatin1String(kAnonymousLogin), Qt::CaseInsensitive) == 0;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

QPushButton* MakeButton(const QString& text, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setAutoDefault(false); // Enter belongs to Connect alone
    NameAfterText(button);
    return button;
}

QCheckBox* MakeCheckBox(const QString& text, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    NameAfterText(box);
    return box;
}

QLabel* MakeLabel(const QString& text, QWidget* field, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    LabelField(label, field);
    return label;
}

} // namespace

SiteManagerDialog::SiteManagerDialog(QWidget* parent, MessagePrompt prompt)
    : QDialog(parent), prompt_(std::move(prompt)), shown_(FreshSite()) {
    setWindowTitle(tr("FTP - Site Manager"));
    BuildControls();
    ConnectControls();
    SetTabOrder();

    sites_.Load();
    if (!sites_.DamageNotice().empty()) {
        // Told once, over the dialog, when the damaged list has been set aside.
        MessageRequest request;
        request.Icon = QMessageBox::Warning;
        request.Title = tr("Brackenly Web Album");
        request.Text = QString::fromStdString(sites_.DamageNotice());
        // Deferred until the event loop runs, so the message appears over the shown dialog rather
        // than from inside the constructor.
        QTimer::singleShot(0, this, [this, request] { prompt_(this, request); });
    }
    // The stored value is a position in the sorted list, not an index into sites_; SelectRow
    // ignores it when out of range, such as -1 or past the last row after removals.
    const int lastRow = profile_.LastSelectedSite();
    FillList(std::nullopt);
    SelectRow(lastRow);
    // With no profiles, the user starts by typing a name.
    if (list_->count() == 0)
        name_->setFocus();
    else
        list_->setFocus();
}

void SiteManagerDialog::BuildControls() {
    list_ = new QListWidget(this);
    list_->setAccessibleName(tr("Profiles"));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setMinimumWidth(200);
    add_ = MakeButton(tr("&Add"), this);
    save_ = MakeButton(tr("Sa&ve"), this);
    remove_ = MakeButton(tr("&Remove"), this);

    banner_ = new QLabel(this);
    QFont bannerFont = banner_->font();
    bannerFont.setBold(true);
    bannerFont.setPointSizeF(bannerFont.pointSizeF() * 1.3);
    banner_->setFont(bannerFont);
    banner_->setMinimumHeight(banner_->fontMetrics().height() + 4);

    name_ = new QLineEdit(this);
    host_ = new QLineEdit(this);
    port_ = new QLineEdit(this);
    // Digits only, five at most; an empty field reads as port 0 in Site().
    port_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), port_));
    port_->setMaxLength(5);
    // Wide enough for six digits plus padding, so the field stays narrow next to the host.
    port_->setMaximumWidth(port_->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    pasv_ = MakeCheckBox(tr("Use PASV &Mode"), this);
    login_ = new QLineEdit(this);
    anonymous_ = MakeCheckBox(tr("Anonymo&us"), this);
    password_ = new QLineEdit(this);
    password_->setMaxLength(static_cast<int>(kMaxPasswordLength));
    // Masked with "*", whatever the style would draw.
    password_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    remotePath_ = new QLineEdit(this);
    // Broken by hand: a wrapped label would make the dialog's height depend
    // on its width.
    auto* hint = new QLabel(tr("For an album in a sub-folder of your web site, such as\n"
                               "/myphoto, enter that sub-folder as Remote Path."),
                            this);
    hint->setAccessibleName(hint->text());
    localPath_ = new QLineEdit(this);
    browse_ = MakeButton(tr("&Browse..."), this);
    description_ = new QPlainTextEdit(this);
    description_->setTabChangesFocus(true);
    // Tall enough for about four lines of description.
    description_->setMinimumHeight(description_->fontMetrics().lineSpacing() * 4 + 12);

    connect_ = new QPushButton(tr("&Connect"), this);
    connect_->setDefault(true);
    NameAfterText(connect_);
    wizard_ = MakeButton(tr("Wizard..."), this);
    cancel_ = MakeButton(tr("Cancel"), this);

    auto* listButtons = new QHBoxLayout;
    listButtons->addWidget(add_);
    listButtons->addWidget(save_);
    listButtons->addWidget(remove_);
    auto* left = new QVBoxLayout;
    left->addWidget(list_, 1);
    left->addLayout(listButtons);

    auto* fields = new QGridLayout;
    fields->setColumnStretch(1, 1);
    fields->addWidget(banner_, 0, 0, 1, 4);
    fields->addWidget(MakeLabel(tr("Profile &Name:"), name_, this), 1, 0);
    fields->addWidget(name_, 1, 1, 1, 3);
    fields->addWidget(MakeLabel(tr("&Host Address:"), host_, this), 2, 0);
    fields->addWidget(host_, 2, 1);
    fields->addWidget(MakeLabel(tr("P&ort:"), port_, this), 2, 2, Qt::AlignRight);
    fields->addWidget(port_, 2, 3);
    fields->addWidget(pasv_, 3, 1, 1, 3);
    fields->addWidget(MakeLabel(tr("&Login:"), login_, this), 4, 0);
    fields->addWidget(login_, 4, 1);
    fields->addWidget(anonymous_, 4, 2, 1, 2);
    fields->addWidget(MakeLabel(tr("&Password:"), password_, this), 5, 0);
    fields->addWidget(password_, 5, 1);
    fields->addWidget(MakeLabel(tr("&Remote Path:"), remotePath_, this), 6, 0);
    fields->addWidget(remotePath_, 6, 1, 1, 3);
    fields->addWidget(hint, 7, 1, 1, 3);
    // The profile's own local folder is carried but not offered: the upload
    // always sends the album it was started for.
    localPathLabel_ = MakeLabel(tr("local Path:"), localPath_, this);
    fields->addWidget(localPathLabel_, 8, 0);
    fields->addWidget(localPath_, 8, 1, 1, 2);
    fields->addWidget(browse_, 8, 3);
    // Hidden, yet Site() still reads localPath_, so a loaded local path is saved back unchanged.
    localPathLabel_->hide();
    localPath_->hide();
    browse_->hide();
    fields->addWidget(MakeLabel(tr("&Description:"), description_, this), 9, 0, Qt::AlignTop);
    fields->addWidget(description_, 9, 1, 1, 3);
    // The description row takes the spare height.
    fields->setRowStretch(9, 1);

    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addSpacing(8);
    top->addLayout(fields, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(wizard_);
    bottom->addStretch(1);
    bottom->addWidget(connect_);
    bottom->addWidget(cancel_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
}

void SiteManagerDialog::ConnectControls() {
    // FillList and SelectRow block this signal and call ShowSelectedRow themselves, so each
    // selection shows its profile once.
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowSelectedRow(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { ConnectIfPossible(); });
    // The banner repeats the profile name as it is typed.
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& name) {
        banner_->setText(name);
        MarkModified();
    });
    connect(host_, &QLineEdit::textChanged, this, [this] { MarkModified(); });
    connect(port_, &QLineEdit::textChanged, this, [this] { MarkModified(); });
    connect(password_, &QLineEdit::textChanged, this, [this] { MarkModified(); });
    connect(remotePath_, &QLineEdit::textChanged, this, [this] { MarkModified(); });
    connect(localPath_, &QLineEdit::textChanged, this, [this] { MarkModified(); });
    connect(description_, &QPlainTextEdit::textChanged, this, [this] { MarkModified(); });
    connect(pasv_, &QCheckBox::toggled, this, [this] { MarkModified(); });
    connect(login_, &QLineEdit::textChanged, this, &SiteManagerDialog::LoginEdited);
    connect(anonymous_, &QCheckBox::toggled, this, &SiteManagerDialog::AnonymousToggled);
    connect(add_, &QPushButton::clicked, this, &SiteManagerDialog::AddProfile);
    connect(save_, &QPushButton::clicked, this, &SiteManagerDialog::SaveProfile);
    connect(remove_, &QPushButton::clicked, this, &SiteManagerDialog::RemoveProfile);
    connect(browse_, &QPushButton::clicked, this, &SiteManagerDialog::Browse);
    connect(wizard_, &QPushButton::clicked, this, &SiteManagerDialog::RunWizard);
    connect(connect_, &QPushButton::clicked, this, &SiteManagerDialog::ConnectIfPossible);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void SiteManagerDialog::SetTabOrder() {
    // Each control is chained to the next; the hidden local path and Browse receive no focus while
    // hidden.
    QWidget* const order[] = {list_,      add_,    save_,        remove_,    name_,     host_,
                              port_,      pasv_,   login_,       anonymous_, password_, remotePath_,
                              localPath_, browse_, description_, wizard_,    connect_,  cancel_};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

CFtpSite SiteManagerDialog::Site() const {
    // Copying shown_ first keeps the fields that have no control, such as retries, retry delay and
    // Reserved, as they were loaded.
    CFtpSite site = shown_;
    site.ProfileName = name_->text().toStdString();
    site.Host = host_->text().toStdString();
    site.Port = port_->text().toInt();
    site.UsePasv = pasv_->isChecked() ? 1 : 0;
    site.Login = login_->text().toStdString();
    site.Password = password_->text().toStdString();
    site.RemotePath = remotePath_->text().toStdString();
    site.LocalPath = localPath_->text().toStdString();
    site.Description = description_->toPlainText().toStdString();
    return site;
}

int SiteManagerDialog::SelectedRow() const {
    QListWidgetItem* item = list_->currentItem();
    // A current item that is not selected counts as no selection, giving -1.
    return item && item->isSelected() ? list_->row(item) : -1;
}

std::optional<size_t> SiteManagerDialog::SelectedIndex() const {
    const int row = SelectedRow();
    if (row < 0) return std::nullopt;
    // The row's user data is the profile's index in sites_, not its row.
    return list_->item(row)->data(Qt::UserRole).value<qulonglong>();
}

void SiteManagerDialog::AddWizardProfile(const CFtpSite& site, bool connectNow) {
    sites_.Add(site);
    SaveList(); // may bring in profiles saved elsewhere: find the new one again
    FillList(sites_.IndexOf(site));
    // The new profile has just been selected and shown, so a caller reading Site() after accept
    // gets it.
    if (connectNow) accept();
}

void SiteManagerDialog::FillList(std::optional<size_t> selectIndex) {
    // Clearing and refilling would otherwise fire currentRowChanged against a half-built list.
    QSignalBlocker quiet(list_);
    list_->clear();
    int selectRow = -1;
    for (const FtpSiteRow& row : sites_.SortedRows()) {
        auto* item = new QListWidgetItem(Text(row.Name), list_);
        item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(row.Index));
        // The item was just appended, so its row is count - 1.
        if (selectIndex && row.Index == *selectIndex) selectRow = list_->count() - 1;
    }
    quiet.unblock();
    if (selectRow >= 0) SelectRow(selectRow);
}

void SiteManagerDialog::SelectRow(int row) {
    if (row >= 0 && row < list_->count()) {
        QSignalBlocker quiet(list_);
        // Signals are blocked here so ShowSelectedRow below runs exactly once; it also runs for an
        // out-of-range row, where it only updates the buttons.
        list_->setCurrentRow(row);
    }
    ShowSelectedRow();
}

void SiteManagerDialog::ShowSelectedRow() {
    const std::optional<size_t> index = SelectedIndex();
    if (index) {
        ShowSite(sites_.Sites()[*index]);
        // Remembers the sorted position, which the next dialog passes to SelectRow.
        profile_.SetLastSelectedSite(SelectedRow());
    }
    UpdateButtons();
}

void SiteManagerDialog::ShowSite(const CFtpSite& site) {
    // showing_ makes MarkModified and LoginEdited ignore the text changes made below.
    showing_ = true;
    shown_ = site;
    name_->setText(Text(site.ProfileName));
    host_->setText(Text(site.Host));
    port_->setText(QString::number(site.Port));
    pasv_->setChecked(site.UsePasv != 0);
    login_->setText(Text(site.Login));
    password_->setText(Text(site.Password));
    remotePath_->setText(Text(site.RemotePath));
    localPath_->setText(Text(site.LocalPath));
    description_->setPlainText(Text(site.Description));
    const bool anonymous = IsAnonymous(login_->text());
    {
        // Blocked so AnonymousToggled does not replace the loaded login and password with the
        // anonymous login and email address.
        QSignalBlocker quiet(anonymous_);
        anonymous_->setChecked(anonymous);
    }
    // An anonymous password is the email address, shown in clear.
    ShowPasswordMasked(!anonymous);
    showing_ = false;
}

void SiteManagerDialog::ShowPasswordMasked(bool masked) {
    password_->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

void SiteManagerDialog::MarkModified() {
    if (showing_) return;
    modified_ = true;
    UpdateButtons();
}

void SiteManagerDialog::UpdateButtons() {
    const bool selected = SelectedRow() >= 0;
    // Save needs both an edit and a selected row; Remove needs only the row, and Connect only a
    // host, whether or not anything is selected.
    save_->setEnabled(modified_ && selected);
    remove_->setEnabled(selected);
    connect_->setEnabled(!host_->text().isEmpty());
}

void SiteManagerDialog::SaveList() {
    // A list that cannot be written stays in the dialog; nothing is shown.
    sites_.Save();
    // Cleared whether or not the write succeeded.
    modified_ = false;
    UpdateButtons();
}

void SiteManagerDialog::LoginEdited(const QString& login) {
    if (showing_) return;
    MarkModified();
    // Typing the anonymous login by hand leaves the box as it is.
    if (IsAnonymous(login)) return;
    ShowPasswordMasked(true);
    QSignalBlocker quiet(anonymous_); // the typed login stays as typed
    anonymous_->setChecked(false);
}

void SiteManagerDialog::AnonymousToggled(bool anonymous) {
    if (anonymous) {
        // This fires LoginEdited, which marks the profile modified and, seeing the anonymous
        // login, leaves the box ticked.
        login_->setText(QLatin1String(kAnonymousLogin));
        password_->setText(Text(profile_.EmailAddress()));
        ShowPasswordMasked(false);
        return;
    }
    // Unticking restores the selected profile's stored login and password; with no selection the
    // anonymous values stay in the fields.
    const std::optional<size_t> index = SelectedIndex();
    if (index) {
        const CFtpSite& site = sites_.Sites()[*index];
        login_->setText(Text(site.Login));
        password_->setText(Text(site.Password));
    }
    ShowPasswordMasked(true);
}

void SiteManagerDialog::AddProfile() {
    const std::string name = name_->text().toStdString();
    // An empty name adds nothing and puts the focus on the name.
    if (name.empty()) {
        name_->setFocus();
        return;
    }
    // A name already in the list is cleared so the user types another.
    if (sites_.ContainsName(name)) {
        name_->clear();
        name_->setFocus();
        return;
    }
    CFtpSite site = Site();
    // A new profile starts with Reserved at 0; SaveProfile instead keeps the stored one.
    site.Reserved = 0;
    sites_.Add(site);
    SaveList();
    // Reselects the new profile by its index, so it is shown whatever its sorted row.
    FillList(sites_.IndexOf(site));
}

void SiteManagerDialog::SaveProfile() {
    if (name_->text().isEmpty()) {
        name_->setFocus();
        return;
    }
    const std::optional<size_t> index = SelectedIndex();
    if (!index) return;
    CFtpSite site = Site();
    // Reserved has no control, so the stored value overrides the one copied from shown_.
    site.Reserved = sites_.Sites()[*index].Reserved;
    sites_.Overwrite(*index, site);
    SaveList();
    FillList(sites_.IndexOf(site));
}

void SiteManagerDialog::RemoveProfile() {
    const std::optional<size_t> index = SelectedIndex();
    if (!index) return;
    sites_.Remove(*index);
    SaveList();
    // The list is rebuilt with no selection, so the removed profile's row cannot stay current.
    FillList(std::nullopt);
    if (list_->count() == 0) {
        // Nothing left to show: the fields of the removed profile go too.
        ShowSite(FreshSite());
        UpdateButtons();
        return;
    }
    // Otherwise the first sorted row is selected and shown, which also updates the buttons.
    SelectRow(0);
}

void SiteManagerDialog::Browse() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Select a directory:"), localPath_->text());
    // A cancelled folder dialog returns an empty string and leaves the path unchanged.
    if (!folder.isEmpty()) localPath_->setText(folder);
}

void SiteManagerDialog::RunWizard() {
    // The wizard takes its defaults, such as the email address, from the same settings profile.
    ConnectionWizard wizard(profile_, prompt_, this);
    if (wizard.exec() != QDialog::Accepted) return;
    AddWizardProfile(wizard.Site(), wizard.ConnectNow());
}

void SiteManagerDialog::ConnectIfPossible() {
    // The same rule that enables Connect; a double-click on a row also arrives here.
    if (host_->text().isEmpty()) return;
    accept();
}

} // namespace kestor
