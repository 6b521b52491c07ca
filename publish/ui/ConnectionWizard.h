#pragma once
// "Connection Wizard": makes a new FTP site profile in five pages (name, host,
// user name and password, remote folder, finish). The Site Manager runs it and
// appends Site() when it ends with Finish.

#include "publish/FtpSite.h"
#include "settings/SettingsProfile.h"
#include "widgets/MessagePrompt.h"

#include <QWizard>

class QCheckBox;
class QLineEdit;
class QWizardPage;

namespace kestor {

class ConnectionWizard : public QWizard {
    Q_OBJECT

public:
    enum PageId { kNamePage, kHostPage, kLoginPage, kRemoteFolderPage, kFinishPage };

    // Reads the defaults of a new profile from `profile`; `prompt` shows the
    // messages of the name and host pages.
    ConnectionWizard(const SettingsProfile& profile, MessagePrompt prompt,
                     QWidget* parent = nullptr);

    // The profile as the pages describe it.
    CFtpSite Site() const;
    // "Connect now" is ticked.
    bool ConnectNow() const;

    // Next on the name and host pages refuses an empty field with a message.
    bool validateCurrentPage() override;

private:
    QWizardPage* MakeNamePage();
    QWizardPage* MakeHostPage();
    QWizardPage* MakeLoginPage();
    QWizardPage* MakeRemoteFolderPage();
    QWizardPage* MakeFinishPage();
    bool RequireText(QLineEdit* field, const QString& message);
    void AnonymousToggled(bool anonymous);

    MessagePrompt prompt_;
    std::string emailAddress_;
    std::string defaultLocalPath_;
    int usePasv_ = 0;
    int retries_ = 3;
    int retryDelay_ = 10;

    QLineEdit* name_ = nullptr;
    QLineEdit* host_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QCheckBox* anonymous_ = nullptr;
    QLineEdit* remoteFolder_ = nullptr;
    QCheckBox* connectNow_ = nullptr;
};

} // namespace kestor
