#pragma once
// What the View Album and the album history dialogs do with a generated album
// beyond the core's work: open it in the desktop's browser or file manager,
// upload it, beep, and ask the user. Each is a function object so that the
// main window can wire the upload dialogs and tests can stand in for the
// desktop and for the user.

#include "widgets/MessagePrompt.h"

#include <QUrl>

#include <functional>
#include <string>

namespace kestor {

// Uploads the album folder (ending with "/") to a web server: the FTP Site
// Manager, then the transfer dialog, with their own messages.
using UploadAction = std::function<void(const std::string& albumFolder)>;

// Hands a file or folder URL to the desktop (xdg-open); true when it took it.
using OpenUrl = std::function<bool(const QUrl& url)>;

struct AlbumActions {
    // Empty while no upload is wired: the upload command is then disabled.
    UploadAction Upload;
    MessagePrompt Prompt = ModalMessagePrompt();
    OpenUrl Open = DesktopOpenUrl();
    std::function<void()> Beep = DesktopBeep();

    static OpenUrl DesktopOpenUrl();
    static std::function<void()> DesktopBeep();
};

} // namespace kestor
