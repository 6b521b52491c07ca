/*
 * Supplies the desktop defaults for AlbumActions: URLs go to QDesktopServices::openUrl, and beeps
 * go to QApplication::beep.
 */
#include "publish/ui/AlbumActions.h"

#include <QApplication>
#include <QDesktopServices>

namespace kestor {

OpenUrl AlbumActions::DesktopOpenUrl() {
    return [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

std::function<void()> AlbumActions::DesktopBeep() {
    return [] { QApplication::beep(); };
}

} // namespace kestor
