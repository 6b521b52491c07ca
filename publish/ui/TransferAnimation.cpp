/*
 * Paints a looping upload picture: each timer tick advances frame_ and repaints, and each paint
 * draws the server, then three pages spread along an arc, then the folder over them. Stop only
 * halts the timer, so the last frame stays on screen; the server lights read the timer state while
 * painting and go dark at the next repaint.
 */
#include "publish/ui/TransferAnimation.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kestor {

namespace {

constexpr int kPagesInFlight = 3;

// The point at `t` (0..1) on the arc from `from` up over the middle to `to`.
QPointF PointOnArc(const QPointF& from, const QPointF& to, qreal height, qreal t) {
    // A quadratic Bézier whose control point sits `height` above the higher end, so the curve
    // itself peaks only half as high: from (0,50) to (100,50) with height 20 the control point is
    // (50,30), and t=0.5 gives (50,40).
    const QPointF top((from.x() + to.x()) / 2, std::min(from.y(), to.y()) - height);
    const qreal u = 1 - t;
    return u * u * from + 2 * u * t * top + t * t * to;
}

} // namespace

TransferAnimation::TransferAnimation(QWidget* parent) : QWidget(parent) {
    setAccessibleName(tr("Upload animation"));
    setMinimumSize(240, 64);
    timer_.setInterval(kFrameInterval);
    connect(&timer_, &QTimer::timeout, this, &TransferAnimation::Advance);
}

void TransferAnimation::Start() {
    frame_ = 0;
    timer_.start();
    update();
}

void TransferAnimation::Stop() {
    timer_.stop();
}

QSize TransferAnimation::sizeHint() const {
    return QSize(320, 72);
}

void TransferAnimation::Advance() {
    frame_ = (frame_ + 1) % kFrameCount;
    update();
}

void TransferAnimation::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Folder and server are squares of one side, at most 56 pixels, set 8 pixels in from each edge
    // and 4 above the bottom; at 72 pixels high the side is min(64, 56) = 56.
    const qreal side = std::min<qreal>(height() - 8, 56);
    const QRectF folder(8, height() - side - 4, side, side);
    const QRectF server(width() - side - 8, height() - side - 4, side, side);
    PaintServer(painter, server);

    const QPointF from(folder.center().x(), folder.top() + side * 0.35);
    const QPointF to(server.left() + side * 0.3, server.top() + side * 0.35);
    for (int page = 0; page < kPagesInFlight; ++page) {
        // The three pages are a third of the loop apart: at frame 0 they sit at t = 0, 1/3 and
        // 2/3, and each frame moves them 1/24 further, wrapping at 1.
        const qreal t = std::fmod(qreal(frame_) / kFrameCount + qreal(page) / kPagesInFlight, 1.0);
        // Pages fade at the ends: opacity is 0 at t=0 and t=1 and is full once sin(πt) ≥ 0.4,
        // roughly between t=0.13 and t=0.87.
        painter.setOpacity(std::min<qreal>(1.0, std::sin(t * M_PI) * 2.5));
        PaintPage(painter, PointOnArc(from, to, height() * 0.35, t), t);
    }
    painter.setOpacity(1.0);
    // The folder is drawn last, so pages seem to come out of it.
    PaintFolder(painter, folder);
}

void TransferAnimation::PaintFolder(QPainter& painter, const QRectF& box) const {
    const qreal w = box.width(), h = box.height();
    QPainterPath back;
    back.moveTo(box.left(), box.top() + h * 0.25);
    back.lineTo(box.left() + w * 0.35, box.top() + h * 0.25);
    back.lineTo(box.left() + w * 0.45, box.top() + h * 0.15);
    back.lineTo(box.right(), box.top() + h * 0.15);
    back.lineTo(box.right(), box.bottom());
    back.lineTo(box.left(), box.bottom());
    back.closeSubpath();
    painter.setPen(QPen(QColor(150, 105, 20), 1.5));
    painter.setBrush(QColor(215, 165, 50));
    painter.drawPath(back);
    // The open front flap leans forward.
    QPolygonF front({QPointF(box.left() + w * 0.08, box.top() + h * 0.45),
                     QPointF(box.right() + w * 0.06, box.top() + h * 0.45),
                     QPointF(box.right(), box.bottom()), QPointF(box.left(), box.bottom())});
    painter.setBrush(QColor(245, 200, 85));
    painter.drawPolygon(front);
}

void TransferAnimation::PaintServer(QPainter& painter, const QRectF& box) const {
    const qreal w = box.width(), h = box.height();
    const QRectF tower(box.left() + w * 0.2, box.top(), w * 0.6, h);
    painter.setPen(QPen(QColor(40, 55, 80), 1.5));
    painter.setBrush(QColor(110, 130, 160));
    painter.drawRoundedRect(tower, 3, 3);
    for (int bay = 0; bay < 3; ++bay) {
        const QRectF slot(tower.left() + 4, tower.top() + 5 + bay * h * 0.18, tower.width() - 8,
                          h * 0.12);
        painter.setBrush(QColor(70, 85, 110));
        painter.drawRect(slot);
        // The activity light blinks with the pages that arrive.
        const bool lit = (frame_ / 3 + bay) % 3 == 0 && timer_.isActive();
        painter.setBrush(lit ? QColor(120, 240, 120) : QColor(40, 90, 40));
        painter.drawEllipse(QPointF(slot.right() - 4, slot.center().y()), 2, 2);
    }
}

void TransferAnimation::PaintPage(QPainter& painter, const QPointF& centre, qreal turn) const {
    const qreal w = 14, h = 18;
    painter.save();
    painter.translate(centre);
    // Tilts the page from -20 degrees at the folder to +20 at the server; save and restore keep
    // this transform off later drawing.
    painter.rotate(-20 + 40 * turn);
    painter.setPen(QPen(QColor(80, 80, 80), 1));
    painter.setBrush(Qt::white);
    painter.drawRect(QRectF(-w / 2, -h / 2, w, h));
    painter.setPen(QPen(QColor(120, 150, 200), 1));
    for (int line = 0; line < 4; ++line) {
        const qreal y = -h / 2 + 4 + line * 3.5;
        painter.drawLine(QPointF(-w / 2 + 3, y), QPointF(w / 2 - 3, y));
    }
    painter.restore();
}

} // namespace kestor
