/*
 * Holds the template preview as a QImage converted once from a decoded Picture and paints it
 * scaled into the frame's contents rectangle; every change goes through Show, which stores the
 * image and schedules a repaint.
 */
#include "settings/ui/ImagePreviewStatic.h"

#include "imaging/PictureIo.h"
#include "widgets/PictureImage.h"

#include <QPainter>

#include <utility>

namespace kestor {

namespace {

// The shipped previews are 200 x 150; the control asks for that much room.
constexpr int kPreviewWidth = 200;
constexpr int kPreviewHeight = 150;

} // namespace

ImagePreviewStatic::ImagePreviewStatic(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    // Fixed both ways, so layouts give the control exactly its size hint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

bool ImagePreviewStatic::SetPictureFromFile(const std::string& path) {
    Picture picture;
    if (!LoadPicture(path, picture).IsOk()) {
        Clear();
        return false;
    }
    AssignPicture(std::move(picture));
    // An invalid picture converts to a null image, so this can be false even after a successful
    // load.
    return HasPicture();
}

void ImagePreviewStatic::AssignPicture(Picture picture) {
    // The decoded picture is let go as soon as it is converted.
    Show(ToQImage(picture));
}

void ImagePreviewStatic::Clear() {
    Show(QImage());
}

QSize ImagePreviewStatic::sizeHint() const {
    // With a frame width of 1 the hint is 202 x 152.
    const int frame = 2 * frameWidth();
    return QSize(kPreviewWidth + frame, kPreviewHeight + frame);
}

void ImagePreviewStatic::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(contentsRect(), image_);
}

void ImagePreviewStatic::Show(QImage image) {
    image_ = std::move(image);
    update();
}

} // namespace kestor
