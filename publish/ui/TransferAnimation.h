#pragma once
// The picture that moves while an upload runs: an open folder on the left
// sends pages in an arc to a server on the right, over and over.

#include <QTimer>
#include <QWidget>

namespace kestor {

class TransferAnimation : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFrameCount = 24;
    static constexpr int kFrameInterval = 60; // milliseconds

    explicit TransferAnimation(QWidget* parent = nullptr);

    // Plays the loop from its first frame.
    void Start();
    // Holds the current frame.
    void Stop();
    bool IsPlaying() const { return timer_.isActive(); }
    int Frame() const { return frame_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Advance();
    void PaintFolder(QPainter& painter, const QRectF& box) const;
    void PaintServer(QPainter& painter, const QRectF& box) const;
    void PaintPage(QPainter& painter, const QPointF& centre, qreal turn) const;

    QTimer timer_;
    int frame_ = 0;
};

} // namespace kestor
