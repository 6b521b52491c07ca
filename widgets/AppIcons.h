#pragma once
// The program's own artwork, shipped as SVG in the program folder's "icons/".

#include <QIcon>
#include <QString>

namespace kestor {

// The icon "<name>.svg"; an empty icon when the file is missing.
QIcon AppIcon(const QString& name);

} // namespace kestor
