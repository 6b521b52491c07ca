/*
 * Loads the named artwork once, fixes the widget to the given size and paints the icon over the
 * whole widget.
 */
#include "shell/WizardPicture.h"

#include "widgets/AppIcons.h"

#include <QPainter>

namespace kestor {

WizardPicture::WizardPicture(const QString& name, const QSize& size, QWidget* parent)
    : QWidget(parent), icon_(AppIcon(name)), size_(size) {
    setFixedSize(size);
}

void WizardPicture::paintEvent(QPaintEvent*) {
    // Missing artwork: nothing is painted.
    if (icon_.isNull()) return;
    QPainter painter(this);
    icon_.paint(&painter, rect());
}

} // namespace kestor
