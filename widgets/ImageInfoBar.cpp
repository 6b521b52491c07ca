/*
 * Wraps the image information pane in a dock bar, fixing its object name and reusing its title as
 * accessible name.
 */
#include "widgets/ImageInfoBar.h"

#include "widgets/ImageInfoPane.h"

namespace kestor {

ImageInfoBar::ImageInfoBar(QWidget* parent)
    : QDockWidget(tr("Image Info Bar"), parent), pane_(new ImageInfoPane(this)) {
    setObjectName(QStringLiteral("ImageInfoBar"));
    setAccessibleName(windowTitle());
    setWidget(pane_);
}

} // namespace kestor
