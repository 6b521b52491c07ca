/*
 * Runs one album upload from site choice to result message, with a file-level flag that turns away
 * a second start while the first one's dialogs are open. TransferSettingsFor builds the transfer's
 * settings from the chosen site.
 */
#include "publish/ui/UploadAlbum.h"

#include "platform/PathText.h"
#include "platform/ProgramFolders.h"
#include "publish/ui/FtpTransferDialog.h"
#include "publish/ui/SiteManagerDialog.h"

#include <QObject>

namespace kestor {

namespace {

// One upload at a time: the buttons that start it may be clicked again while
// its dialogs run their own event loops.
bool uploadRunning = false;

// Sets the flag on construction and clears it on destruction, so every return from UploadAlbum
// releases it; copying is disabled so no copy can clear it early.
class RunningFlag {
public:
    RunningFlag() { uploadRunning = true; }
    ~RunningFlag() { uploadRunning = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
};

void Tell(QWidget* parent, const MessagePrompt& prompt, QMessageBox::Icon icon,
          const QString& text) {
    MessageRequest request;
    request.Icon = icon;
    request.Title = QObject::tr("Brackenly Web Album");
    request.Text = text;
    prompt(parent, request);
}

} // namespace

FtpTransferSettings TransferSettingsFor(const CFtpSite& site, const std::string& albumFolder) {
    FtpTransferSettings settings = TransferSettingsOf(site);
    // The trailing "*" selects everything in the album folder.
    settings.LocalSource = EnsureTrailingSeparator(albumFolder) + "*";
    settings.RecordFolder = ConfigFolder() + "uploads/";
    return settings;
}

bool UploadAlbum(QWidget* parent, const std::string& albumFolder, const MessagePrompt& prompt) {
    if (uploadRunning) return false;
    RunningFlag running;

    CFtpSite site;
    {
        SiteManagerDialog manager(parent, prompt);
        if (manager.exec() != QDialog::Accepted) return false;
        site = manager.Site();
    }
    if (site.Host.empty()) {
        Tell(parent, prompt, QMessageBox::Warning, QObject::tr("Invalide host address"));
        return false;
    }
    FtpTransferDialog transfer(TransferSettingsFor(site, albumFolder), prompt, parent,
                               FtpTransferStart::OnConfirm);
    if (transfer.exec() != QDialog::Accepted) return false;
    Tell(parent, prompt, QMessageBox::Information,
         QObject::tr("Files has been uploaded successfully"));
    return true;
}

} // namespace kestor
