/*
 * Adapts FitRect to Qt types: a picture size and a box in, a centred QRect that keeps the
 * picture's proportions out.
 */
#include "viewing/FittedRect.h"

#include "imaging/FitRect.h"

namespace kestor {

QRect FittedRect(const QSize& picture, const QSize& box) {
    // A zero or negative size on either side never reaches FitRect; it gives a null rectangle.
    if (picture.isEmpty() || box.isEmpty()) return QRect();
    const FitResult fit = FitRect(picture.width(), picture.height(), box.width(), box.height());
    return QRect(fit.Left, fit.Top, fit.Width(), fit.Height());
}

} // namespace kestor
