#pragma once
// Pictures made ready to paint. A photo is converted once when it comes on
// show and kept no larger than the screen, so a 12-megapixel photo does not
// sit in the view at full size; each layout then scales that copy once to the
// exact device pixels it is drawn at, so painting only copies pixels.

#include "imaging/Picture.h"

#include <QImage>
#include <QSize>

class QWidget;

namespace kestor {

// The largest image worth keeping for `widget`: its screen in device pixels.
QSize ScreenPixels(const QWidget& widget);

// `picture` as a QImage no larger than `limit` (proportions kept); a null
// image when the picture is invalid or cannot be converted.
QImage DisplayImage(const Picture& picture, const QSize& limit);

// `image` scaled smoothly to `logical` size at `devicePixelRatio`, tagged with
// that ratio, so drawing it into a rectangle of `logical` size is 1:1 on screen.
QImage ScaledForDisplay(const QImage& image, const QSize& logical, qreal devicePixelRatio);

} // namespace kestor
