#pragma once
// "FTP - Site Manager": lists the saved FTP site profiles by name, edits them
// (Add, Save, Remove, the Connection Wizard) and ends with Connect, after
// which the caller reads the profile to upload to from Site().
//
// The list is read from "sites.dat" when the dialog opens and written after
// every Add, Save, Remove and wizard Finish; Connect hands on the fields as
// they stand, saved or not.

#include "publish/FtpSite.h"
#include "publish/FtpSiteList.h"
#include "settings/SettingsProfile.h"
#include "widgets/MessagePrompt.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kestor {

class SiteManagerDialog : public QDialog {
    Q_OBJECT

public:
    // Reads "sites.dat" and the profile file of the configuration folder.
    // `prompt` shows the Connection Wizard's messages.
    explicit SiteManagerDialog(QWidget* parent = nullptr,
                               MessagePrompt prompt = ModalMessagePrompt());

    // The profile the fields describe now, with the carried values (retries,
    // retry delay) of the profile shown last.
    CFtpSite Site() const;

    const FtpSiteList& Sites() const { return sites_; }
    // The selected row of the sorted list, -1 when none is.
    int SelectedRow() const;
    // Fields were edited since the profile was shown or the list saved.
    bool IsModified() const { return modified_; }

    // What a finished Connection Wizard does: appends the profile, selects
    // and shows it, saves the list, and ends the dialog with Connect when
    // `connectNow` is set.
    void AddWizardProfile(const CFtpSite& site, bool connectNow);

private:
    void BuildControls();
    void ConnectControls();
    void SetTabOrder();

    // The profile index of the selected row.
    std::optional<size_t> SelectedIndex() const;
    // Rebuilds the sorted rows; selects and shows the row of `selectIndex`.
    void FillList(std::optional<size_t> selectIndex);
    // Selects `row` when there is one and shows the selection.
    void SelectRow(int row);
    void ShowSelectedRow();
    void ShowSite(const CFtpSite& site);
    void ShowPasswordMasked(bool masked);
    void MarkModified();
    void UpdateButtons();
    void SaveList();

    void LoginEdited(const QString& login);
    void AnonymousToggled(bool anonymous);
    void AddProfile();
    void SaveProfile();
    void RemoveProfile();
    void Browse();
    void RunWizard();
    void ConnectIfPossible();

    MessagePrompt prompt_;
    SettingsProfile profile_;
    FtpSiteList sites_;
    // The values without controls, from the profile shown last.
    CFtpSite shown_;
    bool modified_ = false;
    bool showing_ = false; // fields are being filled, not edited

    QListWidget* list_ = nullptr;
    QLabel* banner_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* port_ = nullptr;
    QCheckBox* pasv_ = nullptr;
    QLineEdit* login_ = nullptr;
    QCheckBox* anonymous_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* remotePath_ = nullptr;
    QLabel* localPathLabel_ = nullptr;
    QLineEdit* localPath_ = nullptr;
    QPushButton* browse_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QPushButton* add_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* remove_ = nullptr;
    QPushButton* connect_ = nullptr;
    QPushButton* wizard_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace kestor
