#include "viewing/PhotoPreview.h"

#include "album/KestorDoc.h"
#include "viewing/DisplayImage.h"
#include "viewing/FittedRect.h"

#include <QPainter>

namespace kestor {

namespace {

const QColor kBackground(0, 0, 50);

} // namespace

PhotoPreview::PhotoPreview(CKestorDoc& doc, QWidget* parent) : QWidget(parent), doc_(doc) {
    // Every pixel is painted each time: no background erase to flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(tr("Image Preview Canvas"));
    PictureChanged();
}

void PhotoPreview::PictureChanged() {
    const Picture picture = doc_.GetPicture();
    pictureSize_ = picture.IsValid() ? QSize(picture.Width(), picture.Height()) : QSize();
    source_ = DisplayImage(picture, ScreenPixels(*this));
    setAccessibleDescription(source_.isNull() ? QString()
                                              : QString::fromStdString(doc_.CurrentFileName()));
    Relayout();
    update();
}

void PhotoPreview::Relayout() {
    if (source_.isNull()) {
        displayRect_ = QRect();
        scaled_ = QImage();
        return;
    }
    displayRect_ = FittedRect(pictureSize_, size());
    scaled_ = ScaledForDisplay(source_, displayRect_.size(), devicePixelRatioF());
}

void PhotoPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Relayout();
}

void PhotoPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    // The document may have dropped its picture (another folder) without a
    // word to the view: then only the background shows.
    if (scaled_.isNull() || !doc_.HasPicture()) return;
    painter.drawImage(displayRect_, scaled_);
}

} // namespace kestor
