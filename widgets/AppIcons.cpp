/*
 * Loads named SVG icons from the program folder and caches each result by name, so repeat lookups
 * skip the disk.
 */
#include "widgets/AppIcons.h"

#include "platform/ProgramFolders.h"

#include <QFileInfo>
#include <QHash>

namespace kestor {

QIcon AppIcon(const QString& name) {
    static QHash<QString, QIcon> cache;
    auto found = cache.constFind(name);
    if (found != cache.constEnd()) return *found;
    const QString path = QString::fromStdString(ProgramFolder()) + "icons/" + name + ".svg";
    QIcon icon = QFileInfo::exists(path) ? QIcon(path) : QIcon();
    // Missing files are cached as empty icons.
    cache.insert(name, icon);
    return icon;
}

} // namespace kestor
