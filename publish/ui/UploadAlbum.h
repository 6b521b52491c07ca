#pragma once
// "Upload to Web" and "Publish album": the FTP Site Manager picks the site,
// Connect runs the transfer dialog, the end is reported in a message box.

#include "publish/FtpSite.h"
#include "publish/FtpTransferSettings.h"
#include "widgets/MessagePrompt.h"

#include <string>

class QWidget;

namespace kestor {

// Uploads every file below `albumFolder` to the site the user connects to.
// True when every file arrived. A second call while one is running (a double
// click on the button) returns false at once and shows nothing.
bool UploadAlbum(QWidget* parent, const std::string& albumFolder,
                 const MessagePrompt& prompt = ModalMessagePrompt());

// The transfer settings for `site` and the album: the login and password
// only when the login is not empty, every file of the folder, and the record
// of earlier uploads in the configuration folder, so that only changed files
// are sent.
FtpTransferSettings TransferSettingsFor(const CFtpSite& site, const std::string& albumFolder);

} // namespace kestor
