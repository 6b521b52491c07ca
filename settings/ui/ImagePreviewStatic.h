#pragma once
// A picture stretched over the whole control, proportions not kept: the
// template preview of the album settings. It holds at most one picture,
// converted once for painting; an empty control paints nothing but its frame.

#include "imaging/Picture.h"

#include <QFrame>
#include <QImage>

#include <string>

namespace kestor {

class ImagePreviewStatic : public QFrame {
    Q_OBJECT
public:
    explicit ImagePreviewStatic(QWidget* parent = nullptr);

    // Decodes the file; a file that cannot be read leaves the control empty.
    // True when a picture is shown.
    bool SetPictureFromFile(const std::string& path);
    // Takes over `picture` (an invalid one empties the control).
    void AssignPicture(Picture picture);
    void Clear();

    bool HasPicture() const { return !image_.isNull(); }
    // The picture as held, for tests: its own size, not the control's.
    const QImage& Image() const { return image_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Show(QImage image);

    QImage image_;
};

} // namespace kestor
