#pragma once
// FitRect for the views: a picture of `picture` pixels fitted into `box`,
// proportions kept, centred, as a QRect relative to the box.

#include <QRect>
#include <QSize>

namespace kestor {

QRect FittedRect(const QSize& picture, const QSize& box);

} // namespace kestor
