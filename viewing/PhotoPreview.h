#pragma once
// The photo preview's view (CPhotoPreView): the document's current picture
// fitted into the view, proportions kept and centred, on a dark blue ground.
// The picture is not owned here; the view keeps a copy ready to paint and
// fetches it again whenever it is told the picture changed.

#include <QImage>
#include <QRect>
#include <QWidget>

namespace kestor {

class CKestorDoc;

class PhotoPreview : public QWidget {
    Q_OBJECT
public:
    explicit PhotoPreview(CKestorDoc& doc, QWidget* parent = nullptr);

    // Where the picture is drawn; empty without a picture.
    QRect DisplayRect() const { return displayRect_; }

    QSize sizeHint() const override { return QSize(400, 300); }

public Q_SLOTS:
    // The document's picture was replaced or turned: fetch it, re-lay out and
    // repaint.
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Relayout();

    CKestorDoc& doc_;
    QSize pictureSize_; // the picture's own pixel size
    QImage source_;     // the picture, no larger than the screen
    QImage scaled_;     // source_ at the display rectangle's device pixels
    QRect displayRect_;
};

} // namespace kestor
