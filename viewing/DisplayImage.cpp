/*
 * Prepares pictures for drawing on screen. DisplayImage converts a Picture and shrinks it, keeping
 * its shape, to fit a limit such as ScreenPixels gives, never enlarging it. ScaledForDisplay
 * stretches an image to a logical size in device pixels and tags it with the pixel ratio.
 */
#include "viewing/DisplayImage.h"

#include "widgets/PictureImage.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>

namespace kestor {

namespace {

// Rounds to nearest: 1366 x 1.25 = 1707.5 gives 1708.
QSize DevicePixels(const QSize& logical, qreal ratio) {
    return QSize(static_cast<int>(std::lround(logical.width() * ratio)),
                 static_cast<int>(std::lround(logical.height() * ratio)));
}

} // namespace

QSize ScreenPixels(const QWidget& widget) {
    const QScreen* screen = widget.screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    // With no screen at all, a 4096 x 4096 limit is returned rather than an empty size.
    if (!screen) return QSize(4096, 4096);
    return DevicePixels(screen->size(), screen->devicePixelRatio());
}

QImage DisplayImage(const Picture& picture, const QSize& limit) {
    QImage image = ToQImage(picture);
    // An empty limit means no scaling at all.
    if (image.isNull() || limit.isEmpty()) return image;
    if (image.width() <= limit.width() && image.height() <= limit.height()) return image;
    return image.scaled(limit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage ScaledForDisplay(const QImage& image, const QSize& logical, qreal devicePixelRatio) {
    if (image.isNull() || logical.isEmpty()) return QImage();
    // IgnoreAspectRatio: the logical size passed in sets the shape.
    QImage scaled = image.scaled(DevicePixels(logical, devicePixelRatio), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(devicePixelRatio);
    return scaled;
}

} // namespace kestor
