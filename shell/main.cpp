// Kestor, the desktop program: loads the settings and the album history, shows
// the main window, and saves both when the window has gone.

#include "album/AlbumHistory.h"
#include "engine/KesConfig.h"
#include "imaging/ImagingRuntime.h"
#include "settings/ConfigStore.h"
#include "shell/MainFrame.h"
#include "widgets/AppIcons.h"

#include "KestorVersion.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <iostream>

using namespace kestor;

int main(int argc, char* argv[]) {
    // A damaged photo would make the image library print a page of decoder
    // warnings on the terminal; the views show a placeholder instead.
    ::setenv("VIPS_WARNING", "0", 0);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kestor");
    QApplication::setApplicationVersion(KESTOR_VERSION);
    QApplication::setOrganizationName("Brackenly");
    QApplication::setDesktopFileName(KESTOR_APP_ID);
    QApplication::setWindowIcon(AppIcon("kestor"));

    if (!StartImaging()) {
        QMessageBox::critical(nullptr, "Brackenly Web Album",
                              "The image library could not be started.");
        return 1;
    }

    CKesConfig config;
    // Without templates the program still starts; the settings say none is installed.
    LoadConfig(config).Ignore();
    AlbumHistory history;
    history.LoadHistory();

    int result = 0;
    {
        MainFrame frame(config, history);
        // Without a window manager (a bare X server) "maximised" means
        // nothing: take the screen's free area first.
        if (QScreen* screen = QApplication::primaryScreen())
            frame.setGeometry(screen->availableGeometry());
        frame.showMaximized();
        if (!history.DamageNotice().empty()) {
            // The damaged history was set aside and what could be read kept:
            // say so once, over the window.
            const QString notice = QString::fromStdString(history.DamageNotice());
            QTimer::singleShot(0, &frame, [&frame, notice] {
                QMessageBox::warning(&frame, "Brackenly Web Album", notice);
            });
        }
        result = app.exec();
    }

    if (!history.SaveHistory())
        std::cerr << "Kestor: could not write the album history " << history.Path() << "\n";
    if (!SaveConfig(config)) std::cerr << "Kestor: could not save the settings\n";
    StopImaging();
    return result;
}
