/*
 * Shows one picture at a time over the whole screen. Open records the mode, measures the screen in
 * logical and device pixels and loads the first picture before showing the window, so the first
 * paint already has it. Each later load begins with FreePicture, converts a picture to at most
 * screen pixels and fits it with Relayout. In Folder and Album modes the timer calls Advance,
 * which walks the entries with nextIndex_ until it wraps to 0. Closing stops the timer and drops
 * every image.
 */
#include "viewing/SlideShowWindow.h"

#include "album/KestorDoc.h"
#include "imaging/PictureIo.h"
#include "viewing/DisplayImage.h"
#include "viewing/FittedRect.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>

#include <cmath>
#include <utility>

namespace kestor {

namespace {

const char* const kExitHint = "press 'ESC' to exit";
const QColor kExitHintColour(0, 200, 0);

MessageRequest EndOfShowMessage() {
    return {QMessageBox::Warning, "Brackenly Web Album", "End of slide show", QMessageBox::Ok,
            QMessageBox::Ok};
}

// Uses the screen of the parent (the main window) when there is one; the fixed 1024 by 768 is used
// only when no screen can be found at all.
QRect ScreenGeometryOf(const QWidget& widget) {
    const QWidget* anchor = widget.parentWidget() ? widget.parentWidget() : &widget;
    const QScreen* screen = anchor->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

} // namespace

SlideShowWindow::SlideShowWindow(CKestorDoc& doc, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), doc_(doc),
      prompt_(ModalMessagePrompt()) {
    // The whole window is painted each time: no background erase to flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setWindowTitle(QString());
    setAccessibleName(QString::fromLatin1(kExitHint));
    // Strong focus lets keyPressEvent receive Esc, Return and Enter.
    setFocusPolicy(Qt::StrongFocus);
    timer_.setInterval(kAdvanceIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &SlideShowWindow::Advance);
}

bool SlideShowWindow::OpenCurrentPicture() {
    return Open(Mode::CurrentPicture);
}

bool SlideShowWindow::OpenFolder() {
    return Open(Mode::Folder);
}

bool SlideShowWindow::OpenPaths(std::vector<std::string> paths) {
    // Checked before paths_ is replaced, so a running album show keeps its list.
    if (IsOpen()) return false;
    paths_ = std::move(paths);
    return Open(Mode::Album);
}

bool SlideShowWindow::Open(Mode mode) {
    if (IsOpen()) return false;
    mode_ = mode;
    const QRect screen = screenOverride_.isEmpty() ? ScreenGeometryOf(*this) : screenOverride_;
    const qreal ratio = devicePixelRatioF();
    screenSize_ = screen.size();
    // Device pixels are rounded: a 1920 by 1080 screen at ratio 1.5 gives 2880 by 1620.
    screenPixels_ = QSize(static_cast<int>(std::lround(screen.width() * ratio)),
                          static_cast<int>(std::lround(screen.height() * ratio)));
    nextIndex_ = 0;
    LoadNextPicture();

    setGeometry(screen);
    // A test geometry shows a normal window at that rectangle instead of going full screen.
    if (screenOverride_.isEmpty())
        showFullScreen();
    else
        show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
    return true;
}

void SlideShowWindow::LoadNextPicture() {
    // Freed first, so a load that fails leaves only the background rather than the previous
    // picture.
    FreePicture();
    if (mode_ == Mode::CurrentPicture)
        LoadCurrentPicture();
    else
        LoadNextEntry();
}

void SlideShowWindow::LoadCurrentPicture() {
    const Picture picture = doc_.GetPicture();
    if (!picture.IsValid()) return;
    ShowPicture(DisplayImage(picture, screenPixels_), QSize(picture.Width(), picture.Height()),
                QString::fromStdString(doc_.CurrentFileName()));
}

// The entries are read as they stand now, so a list that changed since the
// last tick is walked as it is.
void SlideShowWindow::LoadNextEntry() {
    const int count = EntryCount();
    // Entries that fail to load or convert are skipped until one shows or the list runs out; with
    // entries 0 undecodable and 1 fine, one call leaves nextIndex_ at 2.
    while (!HasPicture() && nextIndex_ < count) {
        // The timer starts only when walking from the first entry with at least two entries; a
        // single picture stays on show with no ticks.
        if (nextIndex_ == 0 && count >= 2) timer_.start();
        Picture picture;
        if (LoadPicture(EntryPath(nextIndex_), picture).IsOk()) {
            // A picture the screen image cannot be made of counts as undecodable.
            ShowPicture(DisplayImage(picture, screenPixels_),
                        QSize(picture.Width(), picture.Height()), EntryName(nextIndex_));
        }
        ++nextIndex_;
    }
    // The wrap to 0 is how Advance learns the list is done; an empty list also ends at 0.
    if (nextIndex_ >= count) nextIndex_ = 0;
}

int SlideShowWindow::EntryCount() const {
    if (mode_ == Mode::Folder) return static_cast<int>(doc_.FileNames().size());
    if (mode_ == Mode::Album) return static_cast<int>(paths_.size());
    return 0;
}

std::string SlideShowWindow::EntryPath(int index) const {
    if (mode_ == Mode::Folder) return doc_.PathOf(index);
    // Indices come only from LoadNextEntry, below EntryCount.
    return paths_[static_cast<size_t>(index)];
}

QString SlideShowWindow::EntryName(int index) const {
    if (mode_ == Mode::Folder)
        return QString::fromStdString(doc_.FileNames()[static_cast<size_t>(index)]);
    return QString::fromStdString(paths_[static_cast<size_t>(index)]);
}

void SlideShowWindow::ShowPicture(const QImage& image, const QSize& pictureSize,
                                  const QString& name) {
    // A null image leaves HasPicture false, so LoadNextEntry moves on to the next entry.
    if (image.isNull()) return;
    source_ = image;
    pictureSize_ = pictureSize;
    pictureName_ = name;
    setAccessibleDescription(name);
    Relayout();
}

void SlideShowWindow::FreePicture() {
    source_ = QImage();
    scaled_ = QImage();
    pictureSize_ = QSize();
    pictureRect_ = QRect();
    pictureName_.clear();
    setAccessibleDescription(QString());
}

void SlideShowWindow::Relayout() {
    if (source_.isNull()) return;
    // Fitted to the logical screen size and then scaled at the device ratio, so painting copies
    // pixels one to one.
    pictureRect_ = FittedRect(pictureSize_, screenSize_);
    scaled_ = ScaledForDisplay(source_, pictureRect_.size(), devicePixelRatioF());
}

void SlideShowWindow::Advance() {
    // A closed window or a single current picture ignores stray ticks.
    if (!IsOpen() || mode_ == Mode::CurrentPicture) return;
    LoadNextPicture();
    // repaint rather than update, so the new picture is on screen before the modal end message
    // blocks.
    repaint();
    // With three entries, the tick that loads entry 2 wraps nextIndex_ to 0, so the message comes
    // on the same tick that shows the last picture, which stays up.
    if (nextIndex_ != 0) return;
    timer_.stop();
    prompt_(this, EndOfShowMessage());
}

void SlideShowWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        close();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void SlideShowWindow::closeEvent(QCloseEvent* event) {
    // Stopping the timer first keeps a tick from loading a picture into the closing window.
    timer_.stop();
    FreePicture();
    QWidget::closeEvent(event);
    Q_EMIT Closed();
}

void SlideShowWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (scaled_.isNull()) return;
    painter.drawImage(pictureRect_, scaled_);
    // The exit hint is drawn only over a picture, not over a bare background.
    PaintExitHint(painter);
}

void SlideShowWindow::PaintExitHint(QPainter& painter) {
    const QString hint = QString::fromLatin1(kExitHint);
    const QFontMetrics metrics(font());
    // A black box exactly the size of the text, at the window's top-left corner.
    const QRect textRect(0, 0, metrics.horizontalAdvance(hint), metrics.height());
    painter.fillRect(textRect, Qt::black);
    painter.setPen(kExitHintColour);
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, hint);
}

} // namespace kestor
